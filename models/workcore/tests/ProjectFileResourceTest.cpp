/*
 * Checks that a file resource keeps its object through closing, reopening and a round trip through
 * the project file, and that saving reports its outcome through signals. An open resource shows
 * its object through getObject(); once closed, the same object is reachable through
 * getHiddenObject() instead. The save test plugs in a callback whose result decides between a
 * change signal and a logged error.
 */
#include "WorkcoreFixture.h"

#include "ProjectFileLink.h"
#include "ProjectFileResource.h"
#include "ProjectFileSignals.h"
#include "ProjectFolder.h"

#include <QDir>

namespace {

class ProjectFileResources : public WorkcoreFixture
{
protected:
    void SetUp() override
    {
        WorkcoreFixture::SetUp();
        QDir().mkpath(path("proj"));
        m_Project = newProject(path("proj/Demo.kro"));
        m_Root = rootOf(m_Project);
    }

    QSharedPointer<ProjectFileLink> m_Project;
    QSharedPointer<ProjectFolder> m_Root;
};

TEST_F(ProjectFileResources, ObjectIsKeptOpenOrClosed)
{
    QSharedPointer<BaseObject> object = newDocument("source");
    // addResource() opens the resource before setting the object, which is why it starts out open.
    QSharedPointer<ProjectFileResource> resource = addResource(m_Root, "main.c", object);
    EXPECT_TRUE(resource->isOpened());
    EXPECT_EQ(resource->getObject(), object);

    resource->open();
    EXPECT_EQ(resource->getObject(), object);

    resource->close();
    EXPECT_FALSE(resource->isOpened());
    EXPECT_FALSE(resource->getObject());
    EXPECT_EQ(resource->getHiddenObject(), object);
    // The type name still comes from the hidden object while the resource is closed.
    EXPECT_EQ(resource->getObjectTypeName(), "TestDocument");

    resource->open();
    EXPECT_EQ(resource->getObject(), object);
}

TEST_F(ProjectFileResources, ClosedResourceIsStoredInTheProjectFile)
{
    QSharedPointer<BaseObject> object = newDocument("source");
    QSharedPointer<ProjectFileResource> resource = addResource(m_Root, "main.c", object);
    resource->close();
    ASSERT_TRUE(m_Project->save());

    // A second link reads the project from disk, so the object found below it is a new instance
    // and has to be compared by content, not by pointer.
    QSharedPointer<ProjectFileLink> project = openProject(path("proj/Demo.kro"));
    QSharedPointer<ProjectFileResource> loaded
        = rootOf(project)->findChild("main.c").dynamicCast<ProjectFileResource>();
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->isOpened());
    EXPECT_FALSE(loaded->getObject());
    ASSERT_TRUE(loaded->getHiddenObject());
    EXPECT_TRUE(loaded->getHiddenObject()->equalsRecurse(object, true));
    EXPECT_EQ(loaded->getFileName(), path("proj/main.c"));

    // Saved again while open, the object is still written once.
    loaded->open();
    ASSERT_TRUE(project->save());
    QSharedPointer<ProjectFileLink> again = openProject(path("proj/Demo.kro"));
    QSharedPointer<ProjectFileResource> reloaded
        = rootOf(again)->findChild("main.c").dynamicCast<ProjectFileResource>();
    ASSERT_TRUE(reloaded && reloaded->getHiddenObject());
    EXPECT_TRUE(reloaded->getHiddenObject()->equalsRecurse(object, true));
}

TEST_F(ProjectFileResources, SaveAnnouncesOnlySuccess)
{
    QSharedPointer<ProjectFileResource> resource = addResource(m_Root, "main.c", newDocument("source"));
    int changed = 0;
    QObject::connect(resource->getSignals(), &ProjectFileSignals::fileChanged, [&changed] { ++changed; });
    int errors = 0;
    QObject::connect(resource->getSignals(), &BaseObjectSignals::log,
        [&errors](QWeakPointer<BaseObject>, ErrorType type, const QString&) { errors += type == ErrorTypeError; });

    // Without a save function the call fails and announces no change. The error count of 1 checked
    // further down covers this call and the next failing one together.
    EXPECT_FALSE(resource->save());
    EXPECT_EQ(changed, 0);

    bool result = false;
    int calls = 0;
    // The lambda captures by reference, so flipping result later turns the same callback from
    // failing to succeeding.
    resource->m_SaveFunction = [&] {
        ++calls;
        return result;
    };
    EXPECT_FALSE(resource->save());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(errors, 1);

    result = true;
    EXPECT_TRUE(resource->save());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(errors, 1);
}

} // namespace
