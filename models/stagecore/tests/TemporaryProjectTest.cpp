/*
 * Builds a project with one file of each kind plus a linked library project, saves it, renames its
 * directory and loads it again while another directory is current. What was built stays in memory
 * and serves as the expected result for what is loaded. File names are compared as stored text and
 * as resolved paths, which shows that files of the project follow the move while the library is
 * still found through an environment variable. A last part edits one document in the moved project
 * and loads everything once more.
 */
#include "StagecoreFixture.h"

#include "ApplicationDocument.h"
#include "WidgetDocument.h"

#include "ProjectFileLink.h"
#include "ProjectFileResource.h"
#include "ProjectFolder.h"

#include "ContainerObject.h"
#include "LogicDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace {

// A whole project on disk: created, saved, moved to another directory and
// opened again from another current directory.
class TemporaryProject : public StagecoreFixture
{
protected:
    void SetUp() override
    {
        StagecoreFixture::SetUp();
        // The current directory and the environment belong to the whole process, so both are
        // recorded here before the test changes them.
        m_SavedCurrent = QDir::currentPath();
        // qgetenv returns an empty array for an unset variable as well as for an empty one, so
        // whether it was set is kept separately.
        m_HadLibraries = qEnvironmentVariableIsSet("KRO30_LIBRARIES");
        m_SavedLibraries = qgetenv("KRO30_LIBRARIES");
        QDir().mkpath(path("libs/Lib"));
        // Set before any project exists, because file names below this directory are stored in
        // terms of the variable.
        qputenv("KRO30_LIBRARIES", path("libs").toUtf8());
    }

    void TearDown() override
    {
        // The test leaves the current directory inside the temporary one, which is removed when
        // the fixture is destroyed. Leaving it first matters on platforms that refuse to delete a
        // current directory.
        QDir::setCurrent(m_SavedCurrent);
        if (m_HadLibraries)
            qputenv("KRO30_LIBRARIES", m_SavedLibraries);
        else
            qunsetenv("KRO30_LIBRARIES");
    }

    // Builds the project in memory only; its file appears once the caller saves the link.
    QSharedPointer<ProjectFileLink> newProject(const QString& file)
    {
        QSharedPointer<ProjectFileLink> link
            = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
        link->setFileName(file);
        link->setObject(m_Library->createObject("_ProjectRoot"));
        return link;
    }

    // Puts a link in the folder that matches the file's directory, attaches the document and
    // writes it at once. The document is then remembered under the link's stored name, such as
    // Screens/Button.widget, the same text the reloaded link is looked up by later.
    QSharedPointer<ProjectFileLink> addDocument(
        const QSharedPointer<ProjectFolder>& root, const QString& file, const QSharedPointer<BaseObject>& document)
    {
        QSharedPointer<ProjectFolder> folder = root->buildFolder(QFileInfo(file).absolutePath());
        QSharedPointer<ProjectFileLink> link
            = m_Library->createObject("_ProjectFileLink").dynamicCast<ProjectFileLink>();
        link->setFileName(folder, file);
        folder->add(link);
        link->setObject(document);
        EXPECT_TRUE(link->save()) << file.toStdString();
        m_Documents.insert(link->getProperty("fileName").toString(), document);
        return link;
    }

    // Serves logic and actor documents alike. The cast is unchecked, so the document must derive
    // from LogicDocument.
    QSharedPointer<BaseObject> node(
        const QSharedPointer<BaseObject>& document, const QString& type, const QString& name, int y)
    {
        QSharedPointer<BaseObject> object = m_Library->createObject(type);
        object->setName(name);
        object->setY(y);
        document.staticCast<LogicDocument>()->getNodeContainer()->add(object);
        return object;
    }

    QSharedPointer<BaseObject> widget(
        const QSharedPointer<ContainerObject>& parent, const QString& type, const QString& name)
    {
        QSharedPointer<BaseObject> object = m_Library->createObjectEx(type, "_Widget");
        object->setName(name);
        parent->add(object);
        return object;
    }

    // Every file proxy of a project tree, without entering linked projects.
    static QList<QSharedPointer<ProjectFile>> filesOf(const QSharedPointer<ProjectFolder>& folder)
    {
        // A linked project is a file link in its parent folder, so it is listed as one file and
        // its contents are not visited. That is why Lib.kro is among the results but Gauge.widget
        // is not.
        QList<QSharedPointer<ProjectFile>> files;
        for (const QSharedPointer<BaseObject>& child : folder->getChildren()) {
            if (QSharedPointer<ProjectFolder> sub = child.dynamicCast<ProjectFolder>())
                files += filesOf(sub);
            else if (QSharedPointer<ProjectFile> file = child.dynamicCast<ProjectFile>())
                files << file;
        }
        return files;
    }

    // The documents as first built, keyed by the stored file name of their link.
    QMap<QString, QSharedPointer<BaseObject>> m_Documents;

private:
    QString m_SavedCurrent;
    QByteArray m_SavedLibraries;
    bool m_HadLibraries = false;
};

TEST_F(TemporaryProject, SurvivesBeingMoved)
{
    // A library project below the library root.
    QSharedPointer<ProjectFileLink> library = newProject(path("libs/Lib/Lib.kro"));
    // Kept until the end, when the copy loaded through the moved project is compared with it.
    QSharedPointer<BaseObject> gauge = m_Library->createObject("_WidgetDocument");
    widget(gauge.staticCast<WidgetDocument>()->getWidgetContainer(), "Vx_Kro_Button", "Needle");
    addDocument(library->getObject().dynamicCast<ProjectFolder>(), path("libs/Lib/Gauge.widget"), gauge);
    ASSERT_TRUE(library->save());
    // The map is meant for files of the main project, so the library's document is dropped from
    // it.
    m_Documents.clear();

    const QString projectDir = path("work/projA");
    QDir().mkpath(projectDir);
    QSharedPointer<ProjectFileLink> project = newProject(projectDir + "/Demo.kro");
    QSharedPointer<ProjectFolder> root = project->getObject().dynamicCast<ProjectFolder>();
    // The targets are declared before the node below stores a value for Debug.
    root->setProperty("_targets", QVariantList({"Default", "Debug"}));
    QDir().mkpath(projectDir + "/Logic");
    QDir().mkpath(projectDir + "/Screens/Pages");
    QDir().mkpath(projectDir + "/Sources");

    QSharedPointer<BaseObject> logic = m_Library->createObject("_LogicDocument");
    QSharedPointer<BaseObject> speed = node(logic, "_LogicBlockInput", "speed", 10);
    speed->setProperty("default", "5");
    // The property now holds 5 in general and 9 for Debug, so the later comparison also covers a
    // value that depends on the target.
    speed->setPropertyTarget("default", "9", "Debug");
    addDocument(root, projectDir + "/Logic/Main.logic", logic);

    QSharedPointer<BaseObject> actor = m_Library->createObject("_ActorDocument");
    node(actor, "_LogicBlockSlot", "tick", 0);
    addDocument(root, projectDir + "/Logic/Timer.actor", actor);

    QSharedPointer<WidgetDocument> button = m_Library->createObject("_WidgetDocument").dynamicCast<WidgetDocument>();
    button->getWidgetContainer()->setProperty("width", 120);
    // A depth other than zero gives the comparison after reloading a `_z` value to preserve.
    widget(button->getWidgetContainer(), "Vx_Kro_Button", "Face")->setProperty("_z", 2);
    addDocument(root, projectDir + "/Screens/Button.widget", button);

    QSharedPointer<WidgetDocument> home = m_Library->createObject("_PageDocument").dynamicCast<WidgetDocument>();
    home->setProperty("purpose", "Page");
    QSharedPointer<BaseObject> layout = widget(home->getWidgetContainer(), "Vx_Kro_Layout_Fixed", "Layout");
    // Nesting a button in a layout makes the page two levels deep, so the reload has to restore
    // children of widgets too.
    widget(layout.staticCast<ContainerObject>(), "Vx_Kro_Button", "Start");
    addDocument(root, projectDir + "/Screens/Pages/Home.page", home);

    QSharedPointer<BaseObject> application = m_Library->createObject("_ApplicationDocument");
    // The screen's type is Home, the name of the page file without its suffix.
    widget(container(application, "_PageContainer"), "Home", "Home Screen");
    addDocument(root, projectDir + "/App.app", application);

    QSharedPointer<BaseObject> source = m_Library->createObject("TestSourceFile");
    source->setProperty("encoding", "UTF-8");
    QSharedPointer<ProjectFileResource> resource
        = m_Library->createObject("_ProjectFileResource").dynamicCast<ProjectFileResource>();
    QSharedPointer<ProjectFolder> sources = root->buildFolder(projectDir + "/Sources");
    resource->setFileName(sources, projectDir + "/Sources/main.c");
    sources->add(resource);
    // The source object is attached while the resource is open and the resource is then closed.
    // The object describes the file and is not its contents.
    resource->open();
    resource->setObject(source);
    resource->close();
    // Plain C text is written here, so the encoding cannot be read back from main.c and has to
    // come from the saved project.
    writeFile(projectDir + "/Sources/main.c", "int main(void) { return 0; }\n");

    QSharedPointer<ProjectFileLink> libraryLink
        = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
    libraryLink->setFileName(root, path("libs/Lib/Lib.kro"));
    root->add(libraryLink);
    libraryLink->open();
    ASSERT_TRUE(project->save());

    // Keyed by bare file name, which works because no two files in this project share one.
    QMap<QString, QString> stored;
    for (const QSharedPointer<ProjectFile>& file : filesOf(root))
        stored.insert(file->getName(), file->getProperty("fileName").toString());
    // Files below the project are stored relative to it, so work/projA/Screens/Button.widget
    // becomes Screens/Button.widget. The library lies outside but below the variable's directory,
    // so that part of its path is replaced by the variable.
    const QMap<QString, QString> expectedNames = {
        {"App.app", "App.app"},
        {"Button.widget", "Screens/Button.widget"},
        {"Home.page", "Screens/Pages/Home.page"},
        {"Lib.kro", "%KRO30_LIBRARIES%/Lib/Lib.kro"},
        {"Main.logic", "Logic/Main.logic"},
        {"Timer.actor", "Logic/Timer.actor"},
        {"main.c", "Sources/main.c"},
    };
    EXPECT_EQ(stored, expectedNames);

    // Move the project and open it from somewhere else.
    QDir().mkpath(path("moved"));
    // The target's parent directory has to exist for the rename. Afterwards the old path is gone,
    // so any absolute path left in a file would no longer resolve.
    ASSERT_TRUE(QDir().rename(projectDir, path("moved/projB")));
    // Neither the project nor its parent, so a relative name wrongly resolved against the current
    // directory would miss its file.
    QDir::setCurrent(path("libs"));
    const QString movedDir = path("moved/projB");

    QSharedPointer<ProjectFileLink> reopened
        = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
    reopened->setFileName(movedDir + "/Demo.kro");
    reopened->open();
    QSharedPointer<ProjectFolder> movedRoot = reopened->getObject().dynamicCast<ProjectFolder>();
    ASSERT_TRUE(movedRoot);
    EXPECT_EQ(movedRoot->getProperty("_targets").toList(), QVariantList({"Default", "Debug"}));

    const QList<QSharedPointer<ProjectFile>> files = filesOf(movedRoot);
    // The loop checks only files that are present; the count makes sure that none was lost or
    // added.
    EXPECT_EQ(files.size(), expectedNames.size());
    for (const QSharedPointer<ProjectFile>& file : files) {
        SCOPED_TRACE(file->getName().toStdString());
        const QString text = file->getProperty("fileName").toString();
        EXPECT_EQ(text, expectedNames.value(file->getName()));
        EXPECT_EQ(file->getRelativeFileName(), text);
        EXPECT_TRUE(QFileInfo::exists(file->getFileName())) << file->getFileName().toStdString();
        if (file->getName() == "Lib.kro") {
            // The library did not move, so its resolved path is the same as before.
            EXPECT_EQ(file->getFileName(), path("libs/Lib/Lib.kro"));
            // Read without a call to open: loading the project has to load the linked library as
            // well.
            QSharedPointer<ProjectFolder> libraryRoot = file->getObject().dynamicCast<ProjectFolder>();
            ASSERT_TRUE(libraryRoot);
            QSharedPointer<ProjectFile> gaugeLink = libraryRoot->findChild("Gauge.widget").dynamicCast<ProjectFile>();
            ASSERT_TRUE(gaugeLink);
            EXPECT_EQ(gaugeLink->getFileName(), path("libs/Lib/Gauge.widget"));
            gaugeLink->open();
            ASSERT_TRUE(gaugeLink->getObject());
            EXPECT_TRUE(gaugeLink->getObject()->equalsRecurse(gauge, true));
            continue;
        }
        EXPECT_TRUE(file->getFileName().startsWith(movedDir + "/"));
        if (file->getName() == "main.c") {
            // The resource is deliberately left closed, and the source object must be available
            // even so.
            ASSERT_TRUE(file->getHiddenObject());
            EXPECT_TRUE(file->getHiddenObject()->equalsRecurse(source, true));
            continue;
        }
        file->open();
        QSharedPointer<BaseObject> document = file->getObject();
        ASSERT_TRUE(document);
        // Found by the stored name, which is the same before and after the move.
        EXPECT_TRUE(document->equalsRecurse(m_Documents.value(text), true));
    }

    // An edit saved in the moved project is there when it opens again, and
    // no stored name changed on the way.
    QSharedPointer<ProjectFileLink> mainLink = movedRoot->findChild("Logic")
                                                   .dynamicCast<ProjectFolder>()
                                                   ->findChild("Main.logic")
                                                   .dynamicCast<ProjectFileLink>();
    // The loop above has already opened this link, so its document is loaded.
    ASSERT_TRUE(mainLink && mainLink->getObject());
    // The reloaded node is a new object, so it is found by the uuid it shares with the original.
    QSharedPointer<BaseObject> movedSpeed = byUuid(mainLink->getObject(), speed->getUuid().toString());
    ASSERT_TRUE(movedSpeed);
    // This makes the document differ from the one in m_Documents, so the edit must come after the
    // comparison loop.
    movedSpeed->setProperty("default", "7");
    ASSERT_TRUE(mainLink->save());
    ASSERT_TRUE(reopened->save());
    // Without closing, the check would only see the edited object in memory and not the saved
    // file.
    mainLink->close();
    mainLink->open();
    EXPECT_EQ(byUuid(mainLink->getObject(), speed->getUuid().toString())->getProperty("default").toString(), "7");

    // A third, separate load of the project file shows what the save after the move wrote,
    // independently of the trees still in memory.
    QSharedPointer<ProjectFileLink> again = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
    again->setFileName(movedDir + "/Demo.kro");
    again->open();
    QMap<QString, QString> storedAgain;
    for (const QSharedPointer<ProjectFile>& file : filesOf(again->getObject().dynamicCast<ProjectFolder>()))
        storedAgain.insert(file->getName(), file->getProperty("fileName").toString());
    EXPECT_EQ(storedAgain, expectedNames);
}

} // namespace
