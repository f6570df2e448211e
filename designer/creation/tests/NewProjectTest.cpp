/*
 * Runs DlgNewProject and ProjectCreator against real files under the fixture's path() and checks
 * both what the user is asked and what lands on disk. Dialog tests go through open(), which fills
 * the lists and sets the location, then click OK or call a dialog method. Results come back by
 * three routes: the requests recorded in ScriptedPrompts, the file names that projectCreated
 * appends to `created`, and saved documents read again with load(). The target tables and the
 * settings are shared with the dialog by pointer, so user presets are stored in the settings
 * before open(). The last test skips the dialog and lets ProjectCreator fill a project put
 * together by hand.
 */
#include "CreationFixture.h"

#include <DlgAddPlatform.h>
#include <NewObject.h>
#include <DlgNewProject.h>
#include <ProjectCreator.h>
#include <TargetPresetStore.h>

#include <ApplicationDocument.h>
#include <Connection.h>
#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <ScriptedPrompts.h>
#include <SettingsTarget.h>
#include <WidgetDocument.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

namespace {

// Target.config as the tests want it: two definitions naming library
// targets, two presets, one of them ticked by default.
SettingsTarget testTargets()
{
    // Each entry goes into the ordered list and into the index by name, so both views of the
    // tables agree.
    SettingsTarget targets;
    auto definition = [&targets](const QString& name, int set, int require, const QStringList& libraryTargets) {
        TargetDefinitionEntry entry;
        entry.Name = name;
        entry.Set = set;
        entry.Require = require;
        entry.Targets = libraryTargets;
        targets.definitions.append(entry);
        targets.definitionsByName.insert(name, entry);
    };
    // The library target names differ on purpose of telling apart which definition a project
    // target took its library target from: CHIP_A leads to "Default", CHIP_B to "Other".
    definition("CHIP_A", 1, 0, {"Default"});
    definition("CHIP_B", 1, 0, {"Other"});
    // WIDE names no library target, so a preset holding CHIP_A and WIDE can take one from CHIP_A
    // alone.
    definition("WIDE", 2, 1, {});
    auto preset = [&targets](const QString& name, bool isDefault, const QStringList& definitions) {
        TargetPresetEntry entry;
        entry.Name = name;
        entry.Default = isDefault;
        entry.Definitions = definitions;
        targets.presets.append(entry);
        targets.presetsByName.insert(name, entry);
    };
    // Board is the preset that a freshly opened dialog shows ticked. Desk starts unticked, and its
    // name is used again by user presets below to test shadowing.
    preset("Board", true, {"CHIP_A", "WIDE"});
    preset("Desk", false, {"CHIP_B"});
    return targets;
}

// Builds a preset in the map form that TargetPresetStore::store() takes. The definition names are
// not checked here, and one test passes a name that testTargets() does not define.
QVariantMap userPreset(const QString& name, const QStringList& definitions)
{
    return {{"Name", name}, {"Description", "mine"}, {"Definitions", definitions}};
}

class NewProjectTest : public CreationFixture
{
protected:
    NewProjectTest()
        : targets(testTargets())
        , settings(path("settings.ini"), QSettings::IniFormat)
    {
        // Library links are written with %KRO30_LIBRARIES% left unexpanded, so the variable must
        // be in the environment for them to lead to a file. It holds for the whole process, not
        // just for this fixture.
        qputenv("KRO30_LIBRARIES", LOOMWRIGHT_LIBRARIES);
        dialog = std::make_unique<DlgNewProject>(library.get(), &targets, &settings);
        // Collects every reported project file, so a test can tell "no project made" (empty list)
        // from "made once" (one entry).
        dialog->projectCreated = [this](const QString& file) { created.append(file); };
    }

    // Opens the dialog (its run is answered at once) with `location`.
    void open(const QString& location)
    {
        // The rejection is queued first because newProject() runs the dialog and would otherwise
        // wait for an answer. The widgets stay usable after it returns. The location is typed last
        // since newProject() puts its own default into the field.
        ScriptedPrompts prompts;
        prompts.result(QDialog::Rejected);
        dialog->newProject();
        dialog->locationField()->setText(location);
    }

    static QStringList itemTexts(QListWidget* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
        return texts;
    }

    // Gives null when no row has exactly this text, so a caller that is not sure of the row has to
    // test the result.
    QListWidgetItem* target(const QString& name) const
    {
        const QList<QListWidgetItem*> items = dialog->targetList()->findItems(name, Qt::MatchExactly);
        return items.isEmpty() ? nullptr : items.first();
    }

    // Reads the saved file again, so the checks see what was written and not the objects the
    // creator worked with.
    QSharedPointer<BaseObject> load(const QString& file) const
    {
        return BaseObject::internaliseFile(library.get(), file, QSharedPointer<BaseObject>());
    }

    // The dialog keeps working with the addresses of these two, so they are declared before it:
    // members are built in this order and destroyed in reverse, which keeps both alive as long as
    // the dialog.
    SettingsTarget targets;
    QSettings settings;
    std::unique_ptr<DlgNewProject> dialog;
    QStringList created;
};

TEST_F(NewProjectTest, DefaultLocationsAreNumbered)
{
    // The first candidate carries no number. Once NewProject exists as a folder and NewProject2 as
    // a file, both names count as taken and the next one is NewProject3.
    EXPECT_EQ(DlgNewProject::defaultLocation(path("")), path("NewProject"));
    QDir().mkpath(path("NewProject"));
    writeText(path("NewProject2"), "a file counts too");
    EXPECT_EQ(DlgNewProject::defaultLocation(path("")), path("NewProject3"));

    // Without a project the working folder is the start; with one, the
    // folder holding the project's folder.
    const QString previous = QDir::currentPath();
    // The working folder belongs to the whole process, so the old one is kept and put back after
    // the checks. Demo holds no NewProject, hence the name without a number.
    QDir::setCurrent(path("Demo"));
    open(QString());
    ScriptedPrompts prompts;
    prompts.result(QDialog::Rejected);
    dialog->newProject();
    EXPECT_EQ(dialog->locationField()->text(), path("Demo/NewProject"));
    // With the project file inside Demo, the search starts one level above Demo, where NewProject
    // and NewProject2 are already taken.
    dialog->currentProject = [this] { return project->getFileName(); };
    prompts.result(QDialog::Rejected);
    dialog->newProject();
    EXPECT_EQ(dialog->locationField()->text(), path("NewProject3"));
    QDir::setCurrent(previous);

    // A cancelled question about unsaved work opens nothing.
    dialog->confirmSaveAll = [] { return false; };
    // Earlier dialog runs are already recorded in `prompts`, so the count before the call is the
    // baseline. No answer is queued, because no dialog may appear.
    const int asked = prompts.asked().size();
    dialog->newProject();
    EXPECT_EQ(prompts.asked().size(), asked);
}

TEST_F(NewProjectTest, ListsShowPresetsUserPresetsAndRequiredLibraries)
{
    TargetPresetStore store(&settings);
    // The first preset has the name of a built-in one and the second has a new name, which covers
    // both replacing a row and adding one.
    store.store(userPreset("Desk", {"CHIP_A"}));
    store.store(userPreset("Mine", {"CHIP_B"}));
    open(path("P"));

    // Desk appears once: the user's preset takes the place of the built-in one and does not add a
    // second row.
    EXPECT_EQ(itemTexts(dialog->targetList()), QStringList({"Board", "Desk", "Mine"}));
    struct Expect
    {
        const char* name;
        bool checked;
        bool bold;
    };
    // Bold marks rows that come from a user preset, which is why Desk is bold here. Only Board is
    // ticked, as the one default preset.
    for (const Expect& e : {Expect{"Board", true, false}, Expect{"Desk", false, true}, Expect{"Mine", false, true}}) {
        QListWidgetItem* item = target(e.name);
        ASSERT_TRUE(item) << e.name;
        EXPECT_EQ(item->checkState() == Qt::Checked, e.checked) << e.name;
        EXPECT_EQ(item->font().bold(), e.bold) << e.name;
    }

    QListWidget* libraries = dialog->libraryList();
    EXPECT_EQ(itemTexts(libraries),
        QStringList({"VX_Ixa_Hal (Required)", "VX_Kro_Framework (Required)", "VX_Kro_Widgets (Required)"}));
    // Leaving out the user-checkable flag stops clicks but not setCheckState(), so the dialog has
    // to restore the tick itself. It must do so before the call returns, as no events are
    // processed before the check.
    for (int row = 0; row < libraries->count(); ++row) {
        QListWidgetItem* item = libraries->item(row);
        EXPECT_TRUE(item->font().italic());
        EXPECT_FALSE(item->flags() & Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        EXPECT_EQ(item->checkState(), Qt::Checked) << "required libraries stay ticked";
    }
}

TEST_F(NewProjectTest, RefusalsKeepTheDialogAndWriteNoProject)
{
    // Taken holds a project file named after its folder, Busy holds only some other file, and
    // AFile is a plain file where a folder is needed.
    writeText(path("Taken/Taken.kro"), "<x/>");
    writeText(path("Busy/App.main"), "mine");
    writeText(path("AFile"), "not a folder");
    struct Case
    {
        QString location;
        bool untickAll;
        const char* title;
        const char* text;
    };
    // A null text means that only the title and the icon are compared. The location "Empty" is
    // valid in itself; that case is refused because no target is ticked.
    const Case cases[] = {
        {"", false, "Invalid location", nullptr},
        {"   ", false, "Invalid location", nullptr},
        {path("Parent/.hidden"), false, "Invalid location", nullptr},
        {path("AFile"), false, "Invalid location", nullptr},
        {path("Taken"), false, "Project file already exists", "An project with the selected name already exists"},
        {path("Busy"), false, "Project folder in use", nullptr},
        {path("Empty"), true, "Invalid configuration", "At least one build target must be selected"},
    };
    for (const Case& c : cases) {
        open(c.location);
        if (c.untickAll) {
            for (int row = 0; row < dialog->targetList()->count(); ++row)
                dialog->targetList()->item(row)->setCheckState(Qt::Unchecked);
        }
        // Made after open(), so its record starts empty and the single entry expected below can
        // only come from the OK click.
        ScriptedPrompts prompts;
        prompts.button(QMessageBox::Ok);
        dialog->okButton()->click();
        // This has to be an assertion that stops the test, since the next lines read entry 0.
        ASSERT_EQ(prompts.asked().size(), 1) << c.location.toStdString();
        EXPECT_EQ(prompts.asked()[0].title, c.title);
        EXPECT_EQ(prompts.asked()[0].icon, QMessageBox::Critical);
        if (c.text) {
            EXPECT_EQ(prompts.asked()[0].text, c.text);
        }
        // The text is compared unchanged, so even the three blanks must still be in the field
        // after the refusal.
        EXPECT_EQ(dialog->locationField()->text(), c.location) << "the dialog keeps what was typed";
    }
    EXPECT_TRUE(created.isEmpty());
    EXPECT_EQ(readAll(path("Busy/App.main")), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(path("Busy/Busy.kro")));
    // The folder made for the location stays, holding nothing.
    EXPECT_TRUE(QFileInfo(path("Empty")).isDir());
    EXPECT_TRUE(QDir(path("Empty")).isEmpty());
}

TEST_F(NewProjectTest, BrowseStartsAtTheLocationsFolderAndTakesTheChosenOne)
{
    open(path("Here/NewProject"));
    ScriptedPrompts prompts;
    // The trailing slash is there to show that it is dropped: "Chosen/" ends up in the field as
    // "Chosen".
    prompts.path(path("Chosen/"));
    dialog->browseProjectLocation();
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].kind, PromptRequest::ExistingDirectory);
    // The chooser starts in the parent of the typed location, not in the location itself, which
    // need not exist yet.
    EXPECT_EQ(prompts.asked()[0].directory, path("Here"));
    EXPECT_EQ(dialog->locationField()->text(), path("Chosen"));
    // Cancel keeps the location.
    dialog->browseProjectLocation();
    EXPECT_EQ(dialog->locationField()->text(), path("Chosen"));
}

TEST_F(NewProjectTest, ProjectFileIsNamedAfterTheLocationAndDeepFoldersAreMade)
{
    open(path("deep/er/demo.app"));
    dialog->okButton()->click();
    // The folder keeps its full name demo.app, while the project file takes only the part before
    // the dot and becomes demo.kro.
    ASSERT_EQ(created, QStringList({path("deep/er/demo.app/demo.kro")}));
    EXPECT_TRUE(QFileInfo::exists(created.first()));
}

TEST_F(NewProjectTest, StarterProjectOnDisk)
{
    // A user preset shadowing "Desk" supplies its definitions.
    TargetPresetStore(&settings).store(userPreset("Desk", {"CHIP_A", "UNKNOWN"}));
    open(path("Fresh"));
    // Board is ticked by default, so ticking Desk gives the new project two targets.
    target("Desk")->setCheckState(Qt::Checked);
    ScriptedPrompts prompts;
    dialog->okButton()->click();
    // A successful run asks nothing, so any recorded prompt means an unexpected question or error.
    EXPECT_EQ(prompts.asked().size(), 0);
    ASSERT_EQ(created, QStringList({path("Fresh/Fresh.kro")}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->findChild<QDialog*>("PleaseWait")) << "the wait box is gone";

    // A new link opens the project from its file, so the checks below do not depend on objects
    // left over from the creation.
    auto link = library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
    link->setFileName(created.first());
    link->open();
    auto root = link->getObject().dynamicCast<ProjectFolder>();
    ASSERT_TRUE(root);
    // With several targets ticked, the first in list order becomes the current one.
    EXPECT_EQ(link->getProperty("_target").toString(), "Board");
    EXPECT_EQ(root->getProperty("_targets").toStringList(), QStringList({"Board", "Desk"}));
    EXPECT_EQ(root->getPropertyTarget("definitions", "Board").toStringList(), QStringList({"CHIP_A", "WIDE"}));
    // UNKNOWN has no entry in the definitions, yet it is carried into the project as the preset
    // gives it.
    EXPECT_EQ(root->getPropertyTarget("definitions", "Desk").toStringList(), QStringList({"CHIP_A", "UNKNOWN"}));
    EXPECT_EQ(childNames(root),
        QStringList({"App.main", "AppScreen.page", "DefaultTheme.theme", "FirstPage.page", "VX_Ixa_Hal.kro",
            "VX_Kro_Framework.kro", "VX_Kro_Widgets.kro"}));
    for (const char* name : {"VX_Ixa_Hal", "VX_Kro_Framework", "VX_Kro_Widgets"}) {
        auto library = root->findChild(QString(name) + ".kro").dynamicCast<ProjectFileLink>();
        ASSERT_TRUE(library) << name;
        EXPECT_EQ(library->getTypeName(), "_ProjectRootLink");
        // arg() fills both %1 places at once and leaves %KRO30_LIBRARIES% alone, because no digit
        // follows its percent signs. VX_Ixa_Hal gives %KRO30_LIBRARIES%/VX_Ixa_Hal/VX_Ixa_Hal.kro.
        EXPECT_EQ(library->getProperty("fileName").toString(), QString("%KRO30_LIBRARIES%/%1/%1.kro").arg(name));
        // Both project targets ask for CHIP_A, whose library target is "Default".
        EXPECT_EQ(library->getPropertyTarget("_target", "Board").toString(), "Default") << name;
        // This also proves the shadowing: the built-in Desk holds CHIP_B, whose library target is
        // "Other", so "Default" can only come from the user's preset.
        EXPECT_EQ(library->getPropertyTarget("_target", "Desk").toString(), "Default") << name;
    }

    // The first page: a fixed layout holding the label.
    auto firstPage = load(path("Fresh/FirstPage.page")).dynamicCast<WidgetDocument>();
    ASSERT_TRUE(firstPage);
    EXPECT_EQ(firstPage->getProperty("purpose").toString(), "Page");
    // The size is asserted before begin() is dereferenced, which would be invalid on an empty
    // container. The same guard comes before the other first-child reads below.
    ASSERT_EQ(firstPage->getWidgetContainer()->getChildren().size(), 1);
    auto fixed = (*firstPage->getWidgetContainer()->getChildren().begin()).dynamicCast<ContainerObject>();
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->getTypeName(), "Vx_Kro_Layout_Fixed");
    EXPECT_EQ(fixed->getName(), "Fixed Position");
    ASSERT_EQ(fixed->getChildren().size(), 1);
    QSharedPointer<BaseObject> label = *fixed->getChildren().begin();
    EXPECT_EQ(label->getTypeName(), "Vx_Kro_Label");
    EXPECT_EQ(label->getName(), "KRO Label");
    EXPECT_EQ(label->getProperty("Text").toString(), "KRO");
    EXPECT_EQ(label->getProperty("X").toInt(), 6);
    EXPECT_EQ(label->getProperty("Y").toInt(), 0);
    EXPECT_EQ(label->getProperty("Font").toInt(), 31);

    // The application screen: a switch layout holding the first page.
    auto screen = load(path("Fresh/AppScreen.page")).dynamicCast<WidgetDocument>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->getProperty("purpose").toString(), "Page");
    ASSERT_EQ(screen->getWidgetContainer()->getChildren().size(), 1);
    auto switcher = (*screen->getWidgetContainer()->getChildren().begin()).dynamicCast<ContainerObject>();
    ASSERT_TRUE(switcher);
    EXPECT_EQ(switcher->getTypeName(), "Vx_Kro_Layout_Switch");
    EXPECT_EQ(switcher->getName(), "Switch Page");
    ASSERT_EQ(switcher->getChildren().size(), 1);
    QSharedPointer<BaseObject> mainPage = *switcher->getChildren().begin();
    // The child's type name is the base name of FirstPage.page, so the page made by the project is
    // used here as a widget type.
    EXPECT_EQ(mainPage->getTypeName(), "FirstPage");
    EXPECT_EQ(mainPage->getName(), "Main Page");
    EXPECT_EQ(mainPage->getX(), 300);

    EXPECT_TRUE(load(path("Fresh/DefaultTheme.theme")));

    // The application logic.
    auto app = load(path("Fresh/App.main")).dynamicCast<ApplicationDocument>();
    ASSERT_TRUE(app);
    // QMap keeps its keys sorted, so the name lists compared below do not depend on the order in
    // which the objects were saved.
    QMap<QString, QSharedPointer<BaseObject>> nodes;
    for (const QSharedPointer<BaseObject>& node : app->getNodeContainer()->getChildren())
        nodes.insert(node->getName(), node);
    EXPECT_EQ(nodes.keys(), QStringList({"End", "Idle", "Render", "Set Default Theme", "Start", "Update"}));
    // The four slots are stacked 50 units apart in this order; for Start only the type is checked.
    const std::pair<const char*, int> slotY[] = {{"Update", 50}, {"Render", 100}, {"Idle", 150}, {"End", 200}};
    for (const auto& place : slotY) {
        EXPECT_EQ(nodes[place.first]->getTypeName(), "_LogicBlockSlot") << place.first;
        EXPECT_EQ(nodes[place.first]->getY(), place.second) << place.first;
    }
    EXPECT_EQ(nodes["Start"]->getTypeName(), "_LogicBlockSlot");
    QSharedPointer<BaseObject> setTheme = nodes["Set Default Theme"];
    EXPECT_EQ(setTheme->getTypeName(), "Vx_Kro_Theme_SetCurrent");
    EXPECT_EQ(setTheme->getX(), 300);
    EXPECT_EQ(setTheme->getY(), 100);
    // The theme is referred to by name and not by object, which is why the reference can exist
    // without the theme.
    EXPECT_EQ(setTheme->getProperty("theme").toString(), "DefaultTheme");
    EXPECT_FALSE(setTheme->getUuid().isNull());

    auto pages = app->findChildByType("_PageContainer").dynamicCast<ContainerObject>();
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->getChildren().size(), 1);
    QSharedPointer<BaseObject> appScreen = *pages->getChildren().begin();
    EXPECT_EQ(appScreen->getTypeName(), "AppScreen");
    EXPECT_EQ(appScreen->getName(), "App Screen");
    EXPECT_EQ(appScreen->getX(), 300);
    EXPECT_EQ(appScreen->getProperty("_allocation").toString(), "Static");

    QMap<QString, QSharedPointer<Connection>> connections;
    // Connections are found by their name, made of the source node's name and the target's, as in
    // "Start Set Default Theme". A child that is not a connection would be stored as null and stop
    // the test below.
    for (const QSharedPointer<BaseObject>& object : app->getConnectionContainer()->getChildren())
        connections.insert(object->getName(), object.dynamicCast<Connection>());
    EXPECT_EQ(connections.keys(), QStringList({"Render Set Default Theme", "Start Set Default Theme"}));
    // Both slots lead to the same theme node, so one node serves the start and each render signal.
    for (const char* source : {"Render", "Start"}) {
        QSharedPointer<Connection> connection = connections.value(QString(source) + " Set Default Theme");
        ASSERT_TRUE(connection) << source;
        EXPECT_EQ(connection->getConnectionType(), Connection::SignalSlot);
        // Two null ids would compare equal, so the id is shown to be set before it is matched with
        // the connection's end.
        EXPECT_FALSE(nodes[source]->getUuid().isNull());
        EXPECT_EQ(connection->getSourceObject(), nodes[source]->getUuid());
        EXPECT_EQ(connection->getSourceConnector(), "signal");
        EXPECT_EQ(connection->getTargetObject(), setTheme->getUuid());
        EXPECT_EQ(connection->getTargetConnector(), "_call");
    }
}

TEST_F(NewProjectTest, WithoutTheWidgetLibraryNoThemeIsMadeButTheLogicStillNamesIt)
{
    QDir().mkpath(path("Bare"));
    auto link = library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
    // fillNewProject() gets no path. The file name on the link is what places the new files in
    // Bare, so it is set before the root is attached and filled.
    link->setFileName(path("Bare/Bare.kro"));
    auto bareRoot = library->createObject("_ProjectRoot").dynamicCast<ProjectFolder>();
    link->setObject(bareRoot);
    // Only the framework is linked. A null project folder is refused with false.
    ASSERT_TRUE(ProjectCreator::addLibraryLink(library.get(), bareRoot, "VX_Kro_Framework"));
    EXPECT_FALSE(ProjectCreator::addLibraryLink(library.get(), nullptr, "VX_Kro_Framework"));

    ProjectCreator(library.get(), &targets, &settings).fillNewProject(bareRoot);
    EXPECT_FALSE(QFileInfo::exists(path("Bare/DefaultTheme.theme")));
    EXPECT_EQ(
        childNames(bareRoot), QStringList({"App.main", "AppScreen.page", "FirstPage.page", "VX_Kro_Framework.kro"}));
    auto firstPage = load(path("Bare/FirstPage.page")).dynamicCast<WidgetDocument>();
    ASSERT_TRUE(firstPage);
    ASSERT_EQ(firstPage->getWidgetContainer()->getChildren().size(), 1);
    auto fixed = (*firstPage->getWidgetContainer()->getChildren().begin()).dynamicCast<ContainerObject>();
    ASSERT_TRUE(fixed);
    EXPECT_TRUE(fixed->getChildren().isEmpty()) << "no label without the widget library";
    auto app = load(path("Bare/App.main")).dynamicCast<ApplicationDocument>();
    ASSERT_TRUE(app);
    // Searching by type also shows that the node is made exactly once, even though the library
    // that its type name points to is not linked.
    const QList<QSharedPointer<BaseObject>> setTheme = findObjectsOfType(app, "Vx_Kro_Theme_SetCurrent");
    ASSERT_EQ(setTheme.size(), 1);
    EXPECT_EQ(setTheme.first()->getProperty("theme").toString(), "DefaultTheme");
}

} // namespace
