/*
 * Runs the project browser's commands on a real project in a folder on disk, with the answers to
 * dialogs scripted in advance. Menu tests build the context menu for a selection, compare it as a
 * list of texts and trigger entries found by their text. Folder and template tests compare up to
 * three places that must agree: the disk, the project tree and the saved project file. Answers
 * have to be queued before the command that asks for them, and the recorded requests then show
 * what was asked and which messages appeared.
 */
#include "CreationFixture.h"

#include <ProjectBrowserCommands.h>

#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <ProblemLog.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <ScriptedPrompts.h>
#include <SourceManager.h>
#include <SourceSink.h>

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

#include <memory>

namespace {

// Drops whatever the source manager reports, because the test using it looks only at menu entries
// and opened folders.
class NullSink : public SourceSink
{
public:
    void updateSourceFiles(const QStringList&, const QStringList&) override { }
    void setDataPath(const QString&) override { }
    void stopAndEmpty() override { }
};

// Resources are recognised, never converted: no converter program runs.
class QuietSourceManager : public SourceManager
{
public:
    using SourceManager::SourceManager;

protected:
    void updateResource(const QSharedPointer<ProjectFile>&, const ConverterEntry&) override { }
};

// Stands in for the desktop's file manager. QDesktopServices calls the slot by its name, so the
// class needs Q_OBJECT and the slot must keep the name given to setUrlHandler.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    QStringList folders;

public slots:
    void open(const QUrl& url) { folders.append(url.toLocalFile()); }
};

// The entries of a menu: texts, "-" for separators, a sub-menu as its
// title followed by its entries in brackets.
QStringList entries(const QMenu* menu)
{
    // A sub-menu takes one element of the list however deep it goes: New holding Logic and a menu
    // More with Inner becomes "New[Logic,More[Inner]]".
    QStringList list;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            list.append(QStringLiteral("-"));
        else if (action->menu())
            list.append(action->text() + QStringLiteral("[") + entries(action->menu()).join(QLatin1Char(',')) + "]");
        else
            list.append(action->text());
    }
    return list;
}

// Searches depth first and returns the first match, or null when there is none. A sub-menu's own
// title is compared before its contents.
QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction* inner = entry(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

class ProjectBrowserCommandsTest : public CreationFixture
{
protected:
    ProjectBrowserCommandsTest()
        : commands(library.get(), nullptr)
    {
        commands.setProject(project);
        newMenu.setTitle("New");
        newMenu.addAction("Logic");
        newMenu.addMenu("More")->addAction("Inner");
        add.setText("Add");
        // Handed over in the body because commands is declared before newMenu and add, so neither
        // exists yet when commands is constructed.
        commands.setMenus(&newMenu, &add);
    }

    QStringList menuFor(const QList<QSharedPointer<BaseObject>>& selection)
    {
        // One menu serves every selection, so the former entries are cleared first. Clearing
        // deletes the actions the menu owns, so a pointer from an earlier build must not be kept;
        // actions owned by newMenu or the fixture survive.
        menu.clear();
        commands.buildMenu(&menu, selection);
        return entries(&menu);
    }

    // Makes a document in the project and on disk: "Widgets/Button.logic" ends up as
    // Demo/Widgets/Button.logic, in the tree folder built for that path. The link has its file
    // name, folder and object before it is saved.
    QSharedPointer<ProjectFileLink> linkDocument(const QString& relative)
    {
        auto document = library->createObject("_LogicDocument");
        auto link = library->createObject("_ProjectFileLink").dynamicCast<ProjectFileLink>();
        const QString file = path("Demo/" + relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QSharedPointer<ProjectFolder> folder = root()->buildFolder(QFileInfo(file).absolutePath());
        link->setFileName(folder, file);
        folder->add(link);
        link->setObject(document);
        // EXPECT, not ASSERT: a fatal assertion returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(link->save());
        return link;
    }

    // Handling one event can queue another, so a single pass may not be enough; five passes keep
    // the wait bounded.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    ProjectBrowserCommands commands;
    QMenu newMenu;
    QAction add{nullptr};
    QMenu menu;
};

TEST_F(ProjectBrowserCommandsTest, ContextMenuEntriesFollowTheSelection)
{
    auto widgets = root()->subFolder("Widgets");
    auto logic = linkDocument("Main.logic");
    const QString newWithFolder = "New[Folder,Logic,More[Inner]]";
    const QString newPlain = "New[Logic,More[Inner]]";
    struct Case
    {
        const char* what;
        QList<QSharedPointer<BaseObject>> selection;
        QStringList expected;
    };
    // Folder is offered only when the selection is exactly one folder or the project itself, and
    // Remove only for one sub-folder, never for the project. A document together with a folder
    // leaves nothing but a separator, while two folders still get the plain New menu.
    const Case cases[] = {
        {"the project's own entry", {project}, {newWithFolder, "Add", "-", "-"}},
        {"a sub-folder", {widgets}, {newWithFolder, "Add", "-", "Remove", "-"}},
        {"one document", {logic}, {newPlain, "Add", "-", "-"}},
        {"empty space", {}, {newPlain, "Add", "-"}},
        {"a file and a folder", {logic, widgets}, {"-"}},
        {"two folders", {widgets, root()->subFolder("Pages")}, {newPlain, "Add", "-"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuFor(c.selection), c.expected) << c.what;

    // The copied New menu runs the very same actions.
    menuFor({logic});
    EXPECT_EQ(entry(&menu, "Logic"), newMenu.actions().first());
    EXPECT_EQ(entry(&menu, "Add"), &add);

    // Hiding the folder type takes Folder out of the New menu but leaves Remove for folders that
    // already exist.
    commands.setHiddenTypes({"_ProjectFolder"});
    EXPECT_EQ(menuFor({widgets}), (QStringList{newPlain, "Add", "-", "Remove", "-"}));
}

TEST_F(ProjectBrowserCommandsTest, BrowseEntriesForGeneratedSourcesAndConvertedResources)
{
    ProblemLog problems;
    NullSink sink;
    // Declared after the log and the sink it points to, so it is destroyed before them.
    QuietSourceManager sources(library.get(), &problems, &sink, &converters);
    commands.sourceManager = [&sources] { return static_cast<SourceManager*>(&sources); };
    auto logic = linkDocument("Main.logic");
    writeText(path("Demo/Splash.png"), "png");
    auto bitmap = library->createObject("_ProjectFileResource").dynamicCast<ProjectFileResource>();
    bitmap->setFileName(root(), path("Demo/Splash.png"));
    root()->add(bitmap);
    bitmap->setObject(library->createObject("_BitmapResource"));
    sources.setProject(project);
    // Lets work queued by setting the project run before the menus are built from its results.
    settle();

    // mid(2) skips New and Add, which the selection test already covers.
    EXPECT_EQ(menuFor({logic}).mid(2), (QStringList{"-", "Browse to Generated Sources", "-"}));
    EXPECT_EQ(menuFor({bitmap}).mid(2), (QStringList{"-", "Browse to Converted Resources", "-"}));

    OpenedUrls opened;
    // Sends file URLs to the recorder, so no window opens. The handler is removed again before the
    // recorder goes out of scope.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    menuFor({logic});
    entry(&menu, "Browse to Generated Sources")->trigger();
    menuFor({bitmap});
    entry(&menu, "Browse to Converted Resources")->trigger();
    QDesktopServices::unsetUrlHandler("file");
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(opened.folders.size(), 2);
    // cleanPath drops a trailing slash, so the comparison does not depend on whether the URL had
    // one.
    EXPECT_EQ(QDir::cleanPath(opened.folders[0]), path("Demo/Generated/Default/Demo"));
    EXPECT_EQ(QDir::cleanPath(opened.folders[1]), path("Demo/Build/Default/Data"));
    EXPECT_TRUE(QFileInfo(opened.folders[1]).isDir()) << "made when missing";
    // Takes the project away from the manager while the manager, its sink and its log are all
    // still alive.
    sources.setProject({});
}

TEST_F(ProjectBrowserCommandsTest, NewFolderMakesTheFolderOnDiskAndInTheProject)
{
    QDir().mkpath(path("Demo/OnDisk"));
    {
        ScriptedPrompts prompts;
        // Four rounds: a new name, a name whose directory is already on disk, an accepted empty
        // name and a cancelled dialog. Only the first two give a folder, and four requests in
        // total mean that no round brought up a message.
        prompts.text("Pages").text("OnDisk").text("", true).text("Ignored", false);
        for (int i = 0; i < 4; ++i) {
            menuFor({project});
            entry(&menu, "Folder")->trigger();
        }
        EXPECT_EQ(prompts.asked().size(), 4);
        EXPECT_EQ(prompts.asked().first().title, "New Folder");
        EXPECT_EQ(prompts.asked().first().text, "Create a new folder");
    }
    EXPECT_TRUE(QFileInfo(path("Demo/Pages")).isDir());
    EXPECT_EQ(childNames(root()), (QStringList{"OnDisk", "Pages"}));
    EXPECT_TRUE(readAll(project->getFileName()).contains("Pages")) << "the project file is saved";

    // Inside a sub-folder, by the weak folder the entry holds.
    auto pages = root()->subFolder("Pages");
    // The first script has ended with its block, so this one answers alone and starts with an
    // empty list of requests.
    ScriptedPrompts prompts;
    prompts.text("Small");
    commands.newFolder(pages);
    EXPECT_TRUE(QFileInfo(path("Demo/Pages/Small")).isDir());
    EXPECT_EQ(childNames(pages), QStringList{"Small"});
}

TEST_F(ProjectBrowserCommandsTest, NamesThatLeaveTheFolderAreRefusedAndFailuresNameThePath)
{
    auto widgets = root()->subFolder("Widgets");
    QDir().mkpath(path("Demo/Widgets"));
    writeText(path("Demo/Widgets/Taken"), "a file, not a folder");
    const QString base = widgets->getFolderPath();
    struct Case
    {
        const char* name;
        QString text;
    };
    const QString rule = "cannot name a folder: a folder name may not be \".\" or \"..\" nor hold \"/\" or \"\\\".";
    // The first six names break the naming rule, and the backslash is refused whatever the
    // platform. "Taken" passes the rule but fails on disk, where a file already has that name, so
    // its message gives the full path instead.
    const Case cases[] = {
        {"/", "'/' " + rule},
        {"..", "'..' " + rule},
        {".", "'.' " + rule},
        {"a/b", "'a/b' " + rule},
        {"../Escape", "'../Escape' " + rule},
        {"a\\b", "'a\\b' " + rule},
        {"Taken", "Unable to make directory '" + base + "Taken/'."},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        prompts.text(c.name);
        commands.newFolder(widgets);
        // The first request asks for the name, the second is the message. Fatal, since the second
        // is read next.
        ASSERT_EQ(prompts.asked().size(), 2) << c.name;
        EXPECT_EQ(prompts.asked()[1].title, "Failed to make folder") << c.name;
        EXPECT_EQ(prompts.asked()[1].text, c.text) << c.name;
    }
    EXPECT_TRUE(childNames(widgets).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("Demo/Escape")));
    // A refused "a/b" must not leave its first part behind either.
    EXPECT_FALSE(QFileInfo::exists(path("Demo/Widgets/a")));
    // The expected text for "Taken" is put together from base without a separator, so it relies on
    // this slash.
    EXPECT_TRUE(base.endsWith('/'));
}

TEST_F(ProjectBrowserCommandsTest, RemoveTakesOnlyEmptyFoldersAndLeavesForeignFilesOnDisk)
{
    auto widgets = root()->subFolder("Widgets");
    auto pages = root()->subFolder("Pages");
    auto kept = root()->subFolder("Kept");
    for (const char* folder : {"Demo/Widgets", "Demo/Pages", "Demo/Kept"})
        QDir().mkpath(path(folder));
    // Kept is empty as far as the project knows but not on disk: it must leave the project while
    // its directory and this file stay.
    writeText(path("Demo/Kept/notes.txt"), "not in the project");
    // Gives Widgets a child in the project, which is what makes its removal fail.
    linkDocument("Widgets/Button.logic");

    ScriptedPrompts prompts;
    menuFor({widgets});
    entry(&menu, "Remove")->trigger();
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].title, "Failed to remove folder");
    EXPECT_EQ(prompts.asked()[0].text, "Folder 'Widgets' is not empty");

    commands.removeFolder(pages);
    commands.removeFolder(kept);
    EXPECT_EQ(childNames(root()), QStringList{"Widgets"});
    EXPECT_FALSE(QFileInfo::exists(path("Demo/Pages")));
    EXPECT_TRUE(QFileInfo::exists(path("Demo/Kept/notes.txt")));
    EXPECT_FALSE(readAll(project->getFileName()).contains("Pages"));

    // An entry whose folder has gone does nothing.
    QWeakPointer<ProjectFolder> gone;
    {
        // The tree and this pointer hold the folder. Once it is removed and the block ends, the
        // weak pointer is null.
        auto temporary = QSharedPointer<ProjectFolder>(root()->subFolder("Temporary"));
        gone = temporary;
        root()->remove(temporary);
    }
    commands.removeFolder(gone);
    commands.newFolder(gone);
    // Still the one message about Widgets: the two successful removals and both calls with the
    // vanished folder asked and reported nothing.
    EXPECT_EQ(prompts.asked().size(), 1);
}

// Adds a pair of template files and points KRO30_TEMPLATES at them for the life of each test; the
// destructor unsets it, so later tests in the same process do not see it.
class SourceTemplateTest : public ProjectBrowserCommandsTest
{
protected:
    SourceTemplateTest()
    {
        // Ends in a slash because file names are appended to it directly.
        templates = path("Templates") + "/";
        qputenv("KRO30_TEMPLATES", templates.toUtf8());
        entry.Name = "Driver";
        entry.DisplayName = "Display Driver";
        writeText(templates + "Driver.c", "#include \"$(BaseName).h\"\nvoid $(BaseName)_Init(void) {}\n");
        // The lower-case $(basename) is there to show that placeholders are matched by case: it
        // has to come out unchanged.
        writeText(templates + "Driver.h", "void $(BaseName)_Init(void); /* $(basename) */\n");
        QDir().mkpath(path("Demo/Widgets"));
    }
    ~SourceTemplateTest() override { qunsetenv("KRO30_TEMPLATES"); }

    // Leaves out requests such as the save dialog, so an empty list means that the command had
    // nothing to report.
    QStringList messages(const ScriptedPrompts& prompts) const
    {
        QStringList texts;
        for (const PromptRequest& request : prompts.asked()) {
            if (request.kind == PromptRequest::Message)
                texts.append(request.text);
        }
        return texts;
    }

    QString templates;
    // Hides the free function entry() inside this class and its tests, where the plain name means
    // this template.
    TemplateEntry entry;
};

TEST_F(SourceTemplateTest, BothFilesAreExpandedWrittenAndAddedToTheChosenFolder)
{
    ScriptedPrompts prompts;
    // Only the source is chosen; the header's name follows from it, so Button.c also gives
    // Button.h.
    prompts.path(path("Demo/Widgets/Button.c"));
    commands.newFromTemplate(entry);
    ASSERT_FALSE(prompts.asked().isEmpty());
    EXPECT_EQ(prompts.asked()[0].title, "New Display Driver");
    EXPECT_EQ(prompts.asked()[0].filter, "C source file (*.c)");
    EXPECT_TRUE(messages(prompts).isEmpty()) << messages(prompts).join('\n').toStdString();

    EXPECT_EQ(readAll(path("Demo/Widgets/Button.c")), "#include \"Button.h\"\nvoid Button_Init(void) {}\n");
    EXPECT_EQ(readAll(path("Demo/Widgets/Button.h")), "void Button_Init(void); /* $(basename) */\n");
    // Looked up, not made here: the constructor created the directory on disk only, so the folder
    // in the tree must come from the command.
    auto widgets = root()->findChild("Widgets").dynamicCast<ProjectFolder>();
    ASSERT_TRUE(widgets);
    EXPECT_EQ(childNames(widgets), (QStringList{"Button.c", "Button.h"}));
    EXPECT_EQ(storedFileNames(), (QStringList{"Widgets/Button.c", "Widgets/Button.h"}));
}

// Each case spoils one condition, records the folder's state, runs the command and expects one
// message with everything else unchanged. The fixture is then restored, because the cases share
// it.
TEST_F(SourceTemplateTest, FailuresWriteNothingAndAddNothing)
{
    QString chosen;
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        QString message;
    };
    const Case cases[] = {
        {"missing source template", [&] { QFile::remove(templates + "Driver.c"); }, "Cannot access template source"},
        {"missing header template", [&] { QFile::remove(templates + "Driver.h"); }, "Cannot access template header"},
        {"header on disk", [&] { writeText(path("Demo/Widgets/Button.h"), "mine"); },
            "The file '" + path("Demo/Widgets/Button.h") + "' already exists; a template only makes new files."},
        {"source on disk", [&] { writeText(path("Demo/Widgets/Button.c"), "mine"); },
            "The file '" + path("Demo/Widgets/Button.c") + "' already exists; a template only makes new files."},
        {"header in the project only",
            [&] {
                // Registers the header in the tree without writing a file, so a check of the disk
                // alone would miss it.
                auto header = library->createObject("_ProjectFileResource").dynamicCast<ProjectFileResource>();
                auto widgets = root()->subFolder("Widgets");
                header->setFileName(widgets, path("Demo/Widgets/Button.h"));
                widgets->add(header);
            },
            "The file '" + path("Demo/Widgets/Button.h") + "' already exists; a template only makes new files."},
        {"a header chosen", [&] { chosen = path("Demo/Widgets/Button.h"); },
            "A template makes a C source and its header: choose the name of the source (\".c\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset before arrange, since the last case picks a different name there.
        chosen = path("Demo/Widgets/Button.c");
        const QByteArray projectBefore = readAll(project->getFileName());
        c.arrange();
        // Taken after arrange, which itself writes a file in some cases. The names show that
        // nothing was added, the contents that nothing was overwritten.
        const QStringList arranged
            = QDir(path("Demo/Widgets")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        QMap<QString, QByteArray> contents;
        for (const QString& name : arranged)
            contents[name] = readAll(path("Demo/Widgets/" + name));
        {
            ScriptedPrompts prompts;
            prompts.path(chosen);
            commands.newFromTemplate(entry);
            EXPECT_EQ(messages(prompts), QStringList{c.message});
            EXPECT_EQ(prompts.asked().last().title, "KRO");
        }
        EXPECT_EQ(QDir(path("Demo/Widgets")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), arranged)
            << "nothing written";
        for (const QString& name : arranged)
            EXPECT_EQ(readAll(path("Demo/Widgets/" + name)), contents[name]) << "untouched: " << name.toStdString();
        EXPECT_EQ(readAll(project->getFileName()), projectBefore);
        EXPECT_TRUE(storedFileNames().isEmpty());

        // Back to the start for the next case.
        QDir(path("Demo/Widgets")).removeRecursively();
        QDir().mkpath(path("Demo/Widgets"));
        // values() gives a separate list, so children can be removed during the loop.
        for (const QSharedPointer<BaseObject>& child : root()->getChildren().values())
            root()->remove(child);
        // Two cases delete a template. Any text will do from here on, because no case gets as far
        // as expanding it.
        writeText(templates + "Driver.c", "c");
        writeText(templates + "Driver.h", "h");
    }
}

TEST_F(SourceTemplateTest, AFileThatCannotBeWrittenIsReportedAndNothingIsAdded)
{
    // A file where the folder should be: the source cannot be written.
    writeText(path("Demo/Blocked"), "a file");
    ScriptedPrompts prompts;
    prompts.path(path("Demo/Blocked/Button.c"));
    commands.newFromTemplate(entry);
    // Exactly one message: after the source fails, the header brings no second one.
    EXPECT_EQ(messages(prompts), QStringList{"Cannot write template source"});
    EXPECT_EQ(readAll(path("Demo/Blocked")), "a file");
    EXPECT_TRUE(storedFileNames().isEmpty());
}

TEST_F(SourceTemplateTest, WithoutAProjectOrWhenCancelledNothingHappens)
{
    ScriptedPrompts prompts;
    // No answer is queued, so the save dialog counts as cancelled. Without a project the command
    // stops earlier and does not even ask, which keeps the count at one.
    commands.newFromTemplate(entry);
    EXPECT_EQ(prompts.asked().size(), 1) << "the save dialog, cancelled";
    commands.setProject({});
    commands.newFromTemplate(entry);
    EXPECT_EQ(prompts.asked().size(), 1);
    EXPECT_TRUE(QDir(path("Demo/Widgets")).entryList(QDir::Files).isEmpty());
}

} // namespace

#include "ProjectBrowserCommandsTest.moc"
