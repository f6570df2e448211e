/*
 * Checks the folder tree of a project: mapping directories to folders, finding the project from
 * inside the tree, ordering children and keeping the current build target valid. The tests start
 * from an unsaved project whose root folder hangs below a project link. Folders reach the project
 * directory through that link, so a folder without it throws. Target names are listed on the root
 * folder while the current target is held by the link, so the target tests set one and watch the
 * other. Load tests save first and then open a second link on the same file, setting its target
 * before open().
 */
#include "WorkcoreFixture.h"

#include "MessageCapture.h"

#include "ProjectFileLink.h"
#include "ProjectFolder.h"

#include "BaseObjectSignals.h"
#include "ProjectFileSignals.h"
#include "ContainerObject.h"
#include "MetaLibrary.h"

#include <QDir>

#include <stdexcept>

namespace {

class ProjectFolders : public WorkcoreFixture
{
protected:
    void SetUp() override
    {
        WorkcoreFixture::SetUp();
        QDir().mkpath(path("proj"));
        m_Project = newProject(path("proj/Demo.kro"));
        m_Root = rootOf(m_Project);
    }

    // The new folder has no parent, so it belongs to no project until a test adds it somewhere.
    QSharedPointer<ProjectFolder> newFolder()
    {
        return m_Library->createObject("_ProjectFolder").dynamicCast<ProjectFolder>();
    }

    QSharedPointer<ProjectFileLink> m_Project;
    QSharedPointer<ProjectFolder> m_Root;
};

TEST_F(ProjectFolders, BuildFolderMapsDirectoriesToFolders)
{
    // The project directory itself maps to the existing root folder, with or without a trailing
    // slash.
    EXPECT_EQ(m_Root->buildFolder(path("proj")), m_Root);
    EXPECT_EQ(m_Root->buildFolder(path("proj") + "/"), m_Root);

    // Neither directory has a folder yet, so the missing "a" is made on the way to "b". The root
    // gains one child, not two.
    QSharedPointer<ProjectFolder> b = m_Root->buildFolder(path("proj/a/b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getName(), "b");
    QSharedPointer<ProjectFolder> a = b->getParent().dynamicCast<ProjectFolder>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getName(), "a");
    EXPECT_EQ(a->getParent(), m_Root);
    EXPECT_EQ(m_Root->getChildren().size(), 1);

    // The same directory, however written, yields the same folders.
    EXPECT_EQ(m_Root->buildFolder(path("proj/a/b")), b);
    // An absolute path is matched from the project directory even when the call starts at a
    // subfolder, and backslashes count as separators.
    EXPECT_EQ(a->buildFolder(path("proj") + "\\a\\b"), b);
    EXPECT_EQ(m_Root->buildFolder("a/./b/"), b);
    EXPECT_EQ(m_Root->getChildren().size(), 1);

    EXPECT_EQ(b->getFolderPath(), path("proj/a/b") + "/");
    EXPECT_EQ(m_Root->getFolderPath(), path("proj") + "/");
    // The working directory is that of the project file, however deep the folder lies;
    // getFolderPath() gives the folder's own place.
    EXPECT_EQ(b->getWorkingDirectory(), path("proj"));

    // Outside the project nothing is made.
    EXPECT_FALSE(m_Root->buildFolder(path("")));
    EXPECT_FALSE(m_Root->buildFolder(path("other/x")));
    EXPECT_FALSE(m_Root->buildFolder("/"));
    EXPECT_EQ(m_Root->getChildren().size(), 1);

    // A directory whose name merely begins with two dots lies inside.
    QSharedPointer<ProjectFolder> dotted = m_Root->buildFolder(path("proj/..data"));
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->getName(), "..data");
}

TEST_F(ProjectFolders, FoldersOutsideAProjectThrow)
{
    QSharedPointer<ProjectFolder> detached = newFolder();
    EXPECT_EQ(detached->getFolderPath(), "=");
    // The message is compared as well as the type, because two different texts tell apart what is
    // missing at the root.
    try {
        detached->getWorkingDirectory();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Project folder outside project, no ProjectFile in root");
    }
    try {
        detached->buildFolder(path("proj/a"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Project folder outside project, no ProjectFile in root");
    }
    QSharedPointer<ProjectFileLink> link = m_Library->createObject("_ProjectFileLink").dynamicCast<ProjectFileLink>();
    detached->add(link);
    // Naming a link that already sits in a folder needs the project's directory, so the exception
    // from the detached folder reaches the caller.
    EXPECT_THROW(link->setFileName("x.page"), std::runtime_error);

    // A folder inside a document that is no project root.
    QSharedPointer<BaseObject> document = newDocument("doc");
    addLink(m_Root, "doc.test", document);
    QSharedPointer<ProjectFolder> inner = newFolder();
    // The folder now sits in a document held by a link of the project, so a project file is found,
    // but its object is a plain container and not a folder. That gives the second message.
    document.staticCast<ContainerObject>()->add(inner);
    try {
        inner->buildFolder(path("proj/a"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Project folder outside project, no ProjectFolder in root");
    }
}

TEST_F(ProjectFolders, SubFolderIgnoresFilesOfTheSameName)
{
    addLink(m_Root, "Screens");
    // The link named "Screens" is passed over and a folder is made beside it, which leaves two
    // children. Asking again finds that folder, while "screens" in lower case yields another.
    QSharedPointer<ProjectFolder> screens = m_Root->subFolder("Screens");
    EXPECT_EQ(screens->getTypeName(), "_ProjectFolder");
    EXPECT_EQ(m_Root->getChildren().size(), 2);
    EXPECT_EQ(m_Root->subFolder("Screens"), screens);
    EXPECT_NE(m_Root->subFolder("screens"), screens);
}

TEST_F(ProjectFolders, ChildrenSortProjectsThenFoldersThenFiles)
{
    // Entries are added out of order on purpose. The kind outranks the name, so "zlib.kro" comes
    // first once its type marks it as a project, and case is ignored among names, so "a" precedes
    // "B".
    QSharedPointer<ProjectFileLink> library = addLink(m_Root, "zlib.kro");
    library->setProperty("type", "_ProjectRoot");
    addLink(m_Root, "c.logic")->setProperty("type", "_LogicDocument");
    addLink(m_Root, "A.page")->setProperty("type", "_WidgetDocument");
    m_Root->subFolder("B");
    m_Root->subFolder("a");

    QStringList names;
    for (const QSharedPointer<BaseObject>& child : m_Root->recursive(true, false))
        names << child->getName();
    EXPECT_EQ(names, QStringList({"zlib.kro", "a", "B", "A.page", "c.logic"}));
}

// Entries of one kind, name and uuid keep the order they arrived in, so a
// project that holds such entries saves the same way every time.
TEST_F(ProjectFolders, EntriesAlikeInKindNameAndUuidKeepTheOrderTheyArrived)
{
    QList<QSharedPointer<BaseObject>> added;
    for (int i = 0; i < 6; ++i) {
        QSharedPointer<ProjectFileLink> link = addLink(m_Root, "same.logic");
        // A null uuid on every link removes the last difference the sort could use, which leaves
        // arrival order to decide.
        link->setUuid(QUuid());
        added << link;
    }
    QList<QSharedPointer<BaseObject>> order;
    for (const QSharedPointer<BaseObject>& child : m_Root->recursive(true, false))
        order << child;
    // The lists hold pointers, so this compares the identity of the entries; their names are equal
    // and would prove nothing.
    EXPECT_EQ(order, added);
}

TEST_F(ProjectFolders, TargetCheckOnLoad)
{
    m_Root->setProperty("_targets", QVariantList({"Alpha", "Beta"}));
    m_Root->setPropertyTarget("_toolchain", "alpha-tools", "Alpha");
    ASSERT_TRUE(m_Project->save());

    {
        QSharedPointer<ProjectFileLink> link
            = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
        link->setFileName(path("proj/Demo.kro"));
        // The target must be set before open(), since the check against the loaded list happens
        // while opening. "Gamma" is not among "Alpha" and "Beta", so the first entry takes over
        // and its toolchain value becomes the visible one.
        link->setProperty("_target", "Gamma");
        MessageCapture capture;
        link->open();
        EXPECT_EQ(link->getProperty("_target").toString(), "Alpha");
        EXPECT_EQ(rootOf(link)->getProperty("_toolchain").toString(), "alpha-tools");
        EXPECT_EQ(capture.linesContaining("Switch post internalise from unknown target 'Gamma' to 'Alpha'").size(), 1);
    }

    // With an empty list there is nothing to check against, so the unknown target is kept.
    m_Root->setProperty("_targets", QVariantList());
    ASSERT_TRUE(m_Project->save());
    QSharedPointer<ProjectFileLink> link = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
    link->setFileName(path("proj/Demo.kro"));
    link->setProperty("_target", "Gamma");
    link->open();
    EXPECT_EQ(link->getProperty("_target").toString(), "Gamma");
}

TEST_F(ProjectFolders, TargetCheckOnEdits)
{
    MessageCapture capture;
    // The current target "Default" is in the new list, so it stays although "Debug" comes first,
    // and no switch is reported.
    m_Root->setProperty("_targets", QVariantList({"Debug", "Default"}));
    EXPECT_EQ(m_Project->getProperty("_target").toString(), "Default");
    EXPECT_TRUE(capture.linesContaining("Switch from unknown target").isEmpty());

    // The value is filed under "Release" while "Default" is current. It shows through
    // getProperty() once the next edit drops "Default" and the first entry, "Release", becomes
    // current.
    m_Root->setPropertyTarget("_toolchain", "release-tools", "Release");
    m_Root->setProperty("_targets", QVariantList({"Release", "Debug"}));
    EXPECT_EQ(m_Project->getProperty("_target").toString(), "Release");
    EXPECT_EQ(m_Root->getProperty("_toolchain").toString(), "release-tools");
    EXPECT_EQ(capture.linesContaining("Switch from unknown target 'Default' to 'Release'").size(), 1);
}

TEST_F(ProjectFolders, TargetsWhoseNamesCannotNameFoldersAreLeftOutOnLoad)
{
    // stored is the list written to the project file and current the target set on the link before
    // opening. usable and target are what remains after loading, and refused is the number of
    // names reported as left out.
    struct Case
    {
        QVariantList stored;
        QString current;
        QVariantList usable;
        QString target;
        int refused;
    };
    // In the first case "../../escaped" and "a/b" are refused, which makes two reports. The
    // current target is one of them, so it moves to "Good", the one name left.
    const Case cases[] = {
        {{"../../escaped", "Good", "a/b"}, "../../escaped", {"Good"}, "Good", 2},
        {{"Good", ".."}, "Good", {"Good"}, "Good", 1},
        // With none left, the project has the default target.
        {{"../x", ""}, "../x", {"Default"}, "Default", 2},
    };
    for (const Case& c : cases) {
        // The unusable names must reach the file unfiltered, because the test is about what
        // loading does with them.
        m_Root->setProperty("_targets", c.stored);
        ASSERT_TRUE(m_Project->save());
        QSharedPointer<ProjectFileLink> link
            = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
        link->setFileName(path("proj/Demo.kro"));
        link->setProperty("_target", c.current);
        QStringList logged;
        // Connected before open(), since the reports are sent during loading.
        QObject::connect(link->getSignals(), &BaseObjectSignals::log,
            [&logged](QWeakPointer<BaseObject>, ErrorType, const QString& message) { logged << message; });
        MessageCapture capture;
        link->open();
        EXPECT_EQ(rootOf(link)->getProperty("_targets").toList(), c.usable) << c.current.toStdString();
        EXPECT_EQ(link->getProperty("_target").toString(), c.target);
        EXPECT_EQ(logged.size(), c.refused);
        for (const QString& message : qAsConst(logged))
            EXPECT_TRUE(message.contains("Build target left out")) << message.toStdString();
        // A refused name shows up both in the log signal and in the captured message output, so
        // the two counts have to agree.
        EXPECT_EQ(capture.linesContaining("build target").size(), logged.size());
    }
}

TEST_F(ProjectFolders, EditedTargetNamesThatCannotNameFoldersAreReportedAndNeverBecomeCurrent)
{
    QStringList logged;
    QObject::connect(m_Project->getSignals(), &BaseObjectSignals::log,
        [&logged](QWeakPointer<BaseObject>, ErrorType, const QString& message) { logged << message; });
    MessageCapture capture;
    // "Default" is missing from the new list, so a switch is due. "../up" comes first but is
    // passed over, and "Release" becomes current. The report arrives at the project link although
    // the edit was made on the root folder.
    m_Root->setProperty("_targets", QVariantList({"../up", "Release"}));
    EXPECT_EQ(m_Project->getProperty("_target").toString(), "Release");
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains("../up"));
}

} // namespace
