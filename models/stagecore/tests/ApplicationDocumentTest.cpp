/*
 * Opens an application saved in an old format inside a small project on disk and checks that its
 * screens end up in a separate page document, linked next to the application in the project root.
 * SetUp copies the old file and builds the project in memory; openApplication then adds a link and
 * opens it, which triggers the conversion. The tests differ in what already exists when that
 * happens: nothing, an unrelated file with the wanted name, a saved page, or a page link whose
 * file was never written. Two further cases cover an application without a project and one that is
 * already current.
 */
#include "StagecoreFixture.h"

#include "ApplicationDocument.h"
#include "WidgetDocument.h"

#include "ProjectFileLink.h"
#include "ProjectFolder.h"

#include "Connection.h"
#include "ContainerObject.h"
#include "MetaObject.h"

#include <QDir>
#include <QFile>
#include <QUndoStack>

namespace {

class ApplicationDocuments : public StagecoreFixture
{
protected:
    void SetUp() override
    {
        // m_Library is null until the base SetUp has run, so this has to come before the
        // createObject calls.
        StagecoreFixture::SetUp();
        QDir().mkpath(path("proj"));
        m_Project = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
        m_Project->setFileName(path("proj/Demo.kro"));
        m_Project->setObject(m_Library->createObject("_ProjectRoot"));
        // The root link keeps owning the project object; m_Root is the same object seen as a
        // folder, so links added here belong to m_Project.
        m_Root = m_Project->getObject().dynamicCast<ProjectFolder>();
        // Each test gets its own copy of the old application, so saving over it cannot affect
        // another test.
        writeFile(path("proj/App.app"), readFile(fixturePath("app-30100.xml")));
    }

    // Adds the link to the project root before opening it, because an application loaded without a
    // project is left unconverted. Calling close and open on the returned link repeats the load
    // from disk.
    QSharedPointer<ProjectFileLink> openApplication()
    {
        QSharedPointer<ProjectFileLink> link
            = m_Library->createObject("_ProjectFileLink").dynamicCast<ProjectFileLink>();
        link->setFileName(m_Root, path("proj/App.app"));
        m_Root->add(link);
        link->open();
        return link;
    }

    QList<QSharedPointer<ProjectFileLink>> pageLinks() const
    {
        QList<QSharedPointer<ProjectFileLink>> links;
        for (const QSharedPointer<BaseObject>& child : m_Root->getChildren()) {
            // The prefix matches both AppScreen.page and a numbered AppScreen2.page but not
            // App.app, so the size of the list shows whether a conversion added a second page.
            if (child->getName().startsWith("AppScreen"))
                links << child.dynamicCast<ProjectFileLink>();
        }
        return links;
    }

    static QSharedPointer<BaseObject> object(const QSharedPointer<BaseObject>& root, int uuid)
    {
        return byUuid(root, fixtureUuid(uuid));
    }

    // Checks what remains of the application: one screen that refers to the page by type, with no
    // nodes or connections left behind. pageType is the page's file name without its suffix, so
    // AppScreen2.page is expected as AppScreen2. A failed ASSERT here leaves only this helper, and
    // the calling test goes on.
    static void expectConvertedApplication(const QSharedPointer<BaseObject>& application, const QString& pageType)
    {
        QSharedPointer<ContainerObject> pages = container(application, "_PageContainer");
        ASSERT_TRUE(pages);
        // The size is checked first because begin() of an empty container must not be dereferenced
        // below.
        ASSERT_EQ(pages->getChildren().size(), 1);
        QSharedPointer<BaseObject> screen = *pages->getChildren().begin();
        EXPECT_EQ(screen->getTypeName(), pageType);
        EXPECT_EQ(screen->getName(), "App Screen");
        EXPECT_EQ(screen->getX(), 300);
        EXPECT_EQ(screen->getProperty("_allocation").toString(), "Static");
        EXPECT_TRUE(container(application, "_NodeContainer")->getChildren().isEmpty());
        EXPECT_TRUE(container(application, "_ConnectionContainer")->getChildren().isEmpty());
    }

    QSharedPointer<ProjectFileLink> m_Project;
    QSharedPointer<ProjectFolder> m_Root;
};

TEST_F(ApplicationDocuments, OldApplicationBecomesAPageDocument)
{
    QSharedPointer<ProjectFileLink> appLink = openApplication();
    QSharedPointer<ApplicationDocument> application = appLink->getObject().dynamicCast<ApplicationDocument>();
    ASSERT_TRUE(application);
    expectConvertedApplication(application, "AppScreen");

    const QList<QSharedPointer<ProjectFileLink>> links = pageLinks();
    ASSERT_EQ(links.size(), 1);
    QSharedPointer<ProjectFileLink> pageLink = links.first();
    EXPECT_EQ(pageLink->getName(), "AppScreen.page");
    EXPECT_TRUE(pageLink->isOpened());
    // Nothing is written before the user saves; the page shows as unsaved.
    EXPECT_FALSE(QFile::exists(path("proj/AppScreen.page")));
    EXPECT_FALSE(pageLink->getUndoStack()->isClean());

    QSharedPointer<WidgetDocument> page = pageLink->getObject().dynamicCast<WidgetDocument>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->getProperty("purpose").toString(), "Page");
    EXPECT_TRUE(page->getProperty("_upgrade").toBool());
    // childNames sorts by name, so this proves which widgets are at the top level but not their
    // depth order. Main is missing because it now sits inside Switch Page.
    EXPECT_EQ(childNames(page->getWidgetContainer()), QStringList({"Settings", "Switch Page"}));
    QSharedPointer<BaseObject> main = object(page, 320);
    QSharedPointer<BaseObject> settings = object(page, 321);
    ASSERT_TRUE(main && settings);
    EXPECT_EQ(main->getParent()->getName(), "Switch Page");
    EXPECT_EQ(main->getParent()->getTypeName(), "Vx_Kro_Layout_Switch");
    EXPECT_FALSE(main->getProperty("_widgetActive").toBool());
    EXPECT_EQ(main->getProperty("_allocation").toString(), "Lazy Persistent");
    EXPECT_FALSE(settings->getProperty("_widgetActive").toBool());
    EXPECT_EQ(settings->getProperty("_allocation").toString(), "Lazy");
    EXPECT_EQ(childNames(page->getNodeContainer()), QStringList({"start", "visible"}));

    // Both connections keep their uuids while their targets change: 330 ends at _switch in the
    // unconverted application and at _activate here.
    QSharedPointer<Connection> toSwitch = object(page, 330).dynamicCast<Connection>();
    QSharedPointer<Connection> toActive = object(page, 331).dynamicCast<Connection>();
    ASSERT_TRUE(toSwitch && toActive);
    EXPECT_EQ(toSwitch->getTargetConnector(), "_activate");
    EXPECT_EQ(toSwitch->getConnectionType(), Connection::SignalSlot);
    EXPECT_EQ(toActive->getTargetConnector(), "_widgetActive");
    EXPECT_EQ(toActive->getConnectionType(), Connection::OutputVariable);

    // Both halves of the conversion must survive a save and load unchanged, otherwise opening them
    // would keep altering the files.
    EXPECT_TRUE(isFixedPoint(application));
    EXPECT_TRUE(isFixedPoint(page));

    // Once both are saved the application opens without converting again.
    ASSERT_TRUE(pageLink->save());
    ASSERT_TRUE(appLink->save());
    EXPECT_TRUE(pageLink->getUndoStack()->isClean());
    // Closing drops the loaded object, so the next open has to read what was just saved.
    appLink->close();
    appLink->open();
    expectConvertedApplication(appLink->getObject(), "AppScreen");
    EXPECT_EQ(pageLinks().size(), 1);
}

// With AppScreen.page already taken by a file the project does not know, the page is named
// AppScreen2.page. The screen inside the application has to follow that name, or it would refer to
// the wrong file.
TEST_F(ApplicationDocuments, NeverOverwritesAnUnrelatedFile)
{
    const QByteArray unrelated = "<unrelated/>\n";
    writeFile(path("proj/AppScreen.page"), unrelated);
    openApplication();

    const QList<QSharedPointer<ProjectFileLink>> links = pageLinks();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first()->getName(), "AppScreen2.page");
    ASSERT_TRUE(links.first()->save());
    EXPECT_TRUE(QFile::exists(path("proj/AppScreen2.page")));
    // Compared after the page was saved, since that is the moment a wrong name would have replaced
    // these bytes.
    EXPECT_EQ(readFile(path("proj/AppScreen.page")), unrelated);
    expectConvertedApplication(m_Root->findChild("App.app").dynamicCast<ProjectFileLink>()->getObject(), "AppScreen2");
}

// The page is saved and still linked, but the application on disk is still the old one. Converting
// it again must refer to the existing page instead of creating AppScreen2.page.
TEST_F(ApplicationDocuments, SecondOpenUsesTheEarlierPage)
{
    QSharedPointer<ProjectFileLink> first = openApplication();
    QSharedPointer<ProjectFileLink> pageLink = pageLinks().value(0);
    ASSERT_TRUE(pageLink);
    ASSERT_TRUE(pageLink->save());
    pageLink->close();
    const QByteArray saved = readFile(path("proj/AppScreen.page"));

    // The application was not saved, so it converts again.
    first->close();
    first->open();
    EXPECT_EQ(pageLinks().size(), 1);
    // Comparing pointers shows that the very same link is kept, not an equal replacement.
    EXPECT_EQ(pageLinks().value(0), pageLink);
    // The page stays closed: the second conversion neither loads it nor gives it new contents.
    EXPECT_FALSE(pageLink->getObject());
    EXPECT_EQ(readFile(path("proj/AppScreen.page")), saved);
    expectConvertedApplication(first->getObject(), "AppScreen");
}

// Unlike the saved page above, this link has no file behind it, so its name is reused but the
// contents must be produced again.
TEST_F(ApplicationDocuments, PageEntryWithoutAFileGetsThePage)
{
    QSharedPointer<ProjectFileLink> first = openApplication();
    QSharedPointer<ProjectFileLink> pageLink = pageLinks().value(0);
    ASSERT_TRUE(pageLink);
    // The project was kept but the page never written.
    pageLink->close();
    ASSERT_FALSE(QFile::exists(path("proj/AppScreen.page")));

    first->close();
    first->open();
    EXPECT_EQ(pageLinks().size(), 1);
    // Read through the old link on purpose: the new page has to be placed in that link, without a
    // second one being added.
    QSharedPointer<WidgetDocument> page = pageLink->getObject().dynamicCast<WidgetDocument>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(object(page, 320));
    EXPECT_TRUE(object(page, 330));
}

// With no project there is nowhere to put a page, so both screens stay in the application and
// connection 330 keeps its old target.
TEST_F(ApplicationDocuments, OutsideAProjectNothingIsConverted)
{
    QSharedPointer<BaseObject> application = loadFixture("app-30100.xml");
    ASSERT_TRUE(application.dynamicCast<ApplicationDocument>());
    EXPECT_EQ(childNames(container(application, "_PageContainer")), QStringList({"Main", "Settings"}));
    EXPECT_EQ(object(application, 330).dynamicCast<Connection>()->getTargetConnector(), "_switch");

    QStringList visited;
    application.staticCast<ApplicationDocument>()->iterateNodes(
        [&](QSharedPointer<BaseObject> node) { visited << node->getName(); });
    // This list is not sorted, so it fixes the visiting order: the nodes come first, then the
    // screens with Settings before Main, the reverse of the sorted names above.
    EXPECT_EQ(visited, QStringList({"start", "visible", "Settings", "Main"}));
}

TEST_F(ApplicationDocuments, CurrentApplicationOnlyGainsAPageContainer)
{
    // Replaces the old application written by SetUp, so it must happen before the link is opened.
    // The text has no page container, which is the one thing opening should add.
    writeFile(path("proj/App.app"),
        "<?xml version=\"1.0\"?>\n<_ApplicationDocument _version=\"40001\">\n"
        "    <_NodeContainer/>\n    <_ConnectionContainer/>\n</_ApplicationDocument>\n");
    QSharedPointer<ProjectFileLink> link = openApplication();
    QSharedPointer<BaseObject> application = link->getObject();
    ASSERT_TRUE(application);
    QSharedPointer<ContainerObject> pages = container(application, "_PageContainer");
    ASSERT_TRUE(pages);
    EXPECT_TRUE(pages->getChildren().isEmpty());
    EXPECT_TRUE(pageLinks().isEmpty());

    // These two checks read the catalogue, not the document that was opened.
    EXPECT_TRUE(m_Library->get("_ApplicationDocument")->properties.value("simulation").defaultValue.toBool());
    EXPECT_EQ(m_Library->get("_PageContainer")->displayName, "User Interface");
}

} // namespace
