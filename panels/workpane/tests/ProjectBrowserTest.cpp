/*
 * Drives the project tree through a small project on disk, checking each action by the files, the
 * saved project text, the tree items and the dialogs that result. The fixture builds one widget
 * file, one logic file and a subfolder, and counts saves by listening to the project link.
 * ScriptedPrompts must be filled before an action that asks something, since its queued answers
 * stand in for the user. The drop fixture adds a shown and expanded window, because drops are
 * aimed at item positions. The recurring rule is that a refused action leaves name, disk and
 * project as they were.
 */
#include "ProjectBrowser.h"

#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "ScriptedPrompts.h"
#include "ViewEvents.h"

#include "ProjectFileLink.h"
#include "ProjectFileSignals.h"
#include "ProjectFolder.h"
#include "WidgetDocument.h"

#include "BaseObject.h"
#include "ContainerObject.h"
#include "MetaLibrary.h"
#include "MetaObject.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// Receives the folders the browser opens in place of the file manager.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls its handler by method name through the meta-object system, so this
    // has to stay a slot taking one QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

namespace {

using Objects = QList<QSharedPointer<BaseObject>>;

// Gives the whole file as UTF-8 text, or a null string when it cannot be opened.
QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Members are built in declaration order, and both documents and browser take the library from
// catalogue, so catalogue has to stay first. Each test gets a fresh instance, which is why the
// save counter starts at 0 every time.
struct ProjectBrowserTest : ::testing::Test
{
    PanelCatalogue catalogue;
    PanelDocuments documents{catalogue.library()};
    ProjectBrowser browser{catalogue.library(), nullptr};
    QSharedPointer<ProjectFileLink> screen;
    QSharedPointer<ProjectFileLink> logic;
    QSharedPointer<ProjectFolder> sub;
    int projectSaves = 0;

    void SetUp() override
    {
        screen = link(documents.widget(QStringLiteral("Screen.kro")));
        logic = link(documents.logic(QStringLiteral("Logic.kro")));
        // The subfolder is needed twice: as a node of the project here, and as a real directory
        // made by the next line for files to move into.
        sub = documents.projectRoot()->subFolder(QStringLiteral("Sub"));
        QDir().mkpath(documents.path(QStringLiteral("Sub")));
        ASSERT_TRUE(documents.saveAll());
        // The links start closed, as in a project just opened.
        screen->close();
        logic->close();
        browser.setRoot(documents.projectLink());
        // Connected after saveAll, so the fixture's own save is not counted and a test can expect
        // exact numbers.
        QObject::connect(
            documents.projectLink()->getSignals(), &ProjectFileSignals::fileChanged, [this]() { ++projectSaves; });
    }

    // A document reaches its file entry through its root proxy. The cast gives null when that
    // proxy is not a ProjectFileLink.
    static QSharedPointer<ProjectFileLink> link(const QSharedPointer<BaseObject>& document)
    {
        return document->getRootProxy().dynamicCast<ProjectFileLink>();
    }

    // The texts of the menu's entries; hidden ones in brackets.
    QStringList menuFor(const Objects& selection)
    {
        QMenu menu;
        browser.buildMenu(&menu, selection);
        QStringList texts;
        for (QAction* action : menu.actions()) {
            // Separators have no text to compare and would only put empty strings into the
            // expected lists.
            if (action->isSeparator())
                continue;
            texts << (action->isVisible() ? action->text() : QLatin1Char('[') + action->text() + QLatin1Char(']'));
        }
        return texts;
    }

    // Reads from disk on each call, so it shows what was really saved and not what the objects
    // hold in memory.
    QString projectText() const { return readAll(documents.projectFile()); }
};

TEST_F(ProjectBrowserTest, TheContextMenuFollowsTheSelection)
{
    // The hook's entry marks where outside entries go: after Open and Close, ahead of Show in
    // Explorer. It also appears for selections that get no file entries.
    browser.menuHook = [](QMenu* menu, const Objects&) { menu->addAction(QStringLiteral("Hooked")); };
    // A ProjectFile that is not a ProjectFileLink. Having one in the selection hides Duplicate but
    // leaves the other file entries visible.
    auto resource
        = catalogue.library()->createObject(QStringLiteral("_ProjectFileResource")).dynamicCast<ProjectFile>();
    ASSERT_TRUE(resource);
    documents.projectRoot()->add(resource);
    // With logic opened and screen closed, a selection of both shows that one opened file is
    // enough for Close to appear.
    logic->open();
    ASSERT_TRUE(logic->isOpened());

    const QString open = QStringLiteral("&Open"), close = QStringLiteral("&Close"), hook = QStringLiteral("Hooked"),
                  show = QStringLiteral("Show in Explorer"), duplicate = QStringLiteral("Duplicate"),
                  rename = QStringLiteral("Rename"), remove = QStringLiteral("Remove");
    struct Case
    {
        const char* what;
        Objects selection;
        QStringList entries;
    };
    // An empty selection gets the same entries as a closed file. A single folder among the files
    // takes all file entries away, and the project's own link keeps only Show in Explorer beside
    // the hook.
    const QList<Case> cases = {
        {"empty selection", {}, {open, hook, show, duplicate, rename, remove}},
        {"one non-file", {sub}, {hook}},
        {"the project's link", {documents.projectLink()}, {hook, show}},
        {"a closed file", {screen}, {open, hook, show, duplicate, rename, remove}},
        {"an opened file", {screen, logic}, {open, close, hook, show, duplicate, rename, remove}},
        {"a file that is no link", {screen, resource},
            {open, hook, show, QStringLiteral("[Duplicate]"), rename, remove}},
        {"files and a folder", {screen, sub}, {hook}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuFor(c.selection), c.entries) << c.what;

    // Without a root even the hook adds nothing, so the list is empty although a file is selected.
    browser.setRoot(nullptr);
    EXPECT_EQ(menuFor({screen}), QStringList()) << "no root, no entries";
}

TEST_F(ProjectBrowserTest, OpenCloseAndDoubleClickActOnFiles)
{
    QList<QSharedPointer<BaseObject>> shown;
    // The test both listens to this signal and emits it. An object emitted below therefore lands
    // in shown as well, next to what the browser announces in response.
    QObject::connect(&browser, &ObjectBrowser::objectDoubleClicked,
        [&](QSharedPointer<BaseObject> object) { shown.append(object); });
    QList<QSharedPointer<ProjectFile>> closed;
    browser.closeHandler = [&](QSharedPointer<ProjectFile> file) { closed.append(file); };

    // Opening a closed file is silent. The second call finds it opened and announces its document
    // through objectDoubleClicked, which is how an editor gets shown.
    browser.openFiles({screen});
    ASSERT_TRUE(screen->isOpened());
    ASSERT_TRUE(screen->getObject());
    EXPECT_TRUE(shown.isEmpty());
    browser.openFiles({screen});
    EXPECT_EQ(shown, Objects{screen->getObject()}) << "an opened file shows its editor";

    // At this point screen is opened and logic is still closed, so the handler hears of screen
    // alone.
    browser.closeFiles({screen, logic});
    EXPECT_EQ(closed, QList<QSharedPointer<ProjectFile>>{screen}) << "only opened files are closed";

    // A double-click opens a closed file and expands its item once the
    // document's objects are in the tree.
    shown.clear();
    emit browser.objectDoubleClicked(logic);
    EXPECT_TRUE(logic->isOpened());
    // The item is expanded from the event loop and not within the emit, so pending events have to
    // run before the tree is looked at.
    QCoreApplication::processEvents();
    ASSERT_NE(browser.itemOf(logic.data()), nullptr);
    EXPECT_TRUE(browser.itemOf(logic.data())->isExpanded());
    EXPECT_GT(browser.itemOf(logic.data())->childCount(), 0);
    emit browser.objectDoubleClicked(logic);
    // Tested with contains because shown also holds the link that the test emitted itself.
    EXPECT_TRUE(shown.contains(logic->getObject()));
}

TEST_F(ProjectBrowserTest, ShowInExplorerOpensEachFolderOnce)
{
    auto nested = link(documents.logic(QStringLiteral("Sub/Nested.kro")));
    OpenedUrls opened;
    // The handler is registered for the whole process and points at a local object, so it has to
    // be unset before opened goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    // Three files in two folders: screen and logic share the project's folder, nested lies in Sub.
    // Two URLs are expected, and a repeated folder would make the list comparison fail.
    browser.showInExplorer({screen, logic, nested});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QStringList folders;
    for (const QUrl& url : opened.urls)
        folders << url.toLocalFile();
    // Sorting makes the comparison independent of the order in which the folders were opened.
    folders.sort();
    EXPECT_EQ(folders,
        (QStringList{QFileInfo(documents.projectFile()).absolutePath(), documents.path(QStringLiteral("Sub"))}));
}

TEST_F(ProjectBrowserTest, RenameChecksTheNameWithTheExactMessages)
{
    auto extra = QSharedPointer<MetaObject>::create();
    // Only Gauge_0 is registered, yet Gauge.kro is refused below, so the type check also covers a
    // name that matches a type apart from this suffix.
    catalogue.library()->add(QStringLiteral("test"), QStringLiteral("Gauge_0"), extra);
    // Creates an empty file on disk that the project does not know. The temporary QFile closes it
    // at the end of the statement.
    QFile(documents.path(QStringLiteral("Other.kro"))).open(QIODevice::WriteOnly);
    auto ghost = catalogue.library()->createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFile>();
    ghost->setName(QStringLiteral("Ghost.kro"));
    // The reverse of Other.kro: an entry in the project with no file behind it. The two clashes
    // are told apart by their message texts.
    documents.projectRoot()->add(ghost);

    const QString ruleTitle = QStringLiteral("Rename File fails");
    const QString ruleText = QStringLiteral("Name can only contains alphanumeric, '_' and space characters(a max 30 "
                                            "characters and numeric only allowed from 2nd characters onwards).");
    struct Case
    {
        QString typed;
        QString title; // empty: the rename goes through
        QString text;
    };
    const QString typeTitle = QStringLiteral("Object name already exists");
    const QString typeText = QStringLiteral("An object type with the selected name already exists");
    const QString existsTitle = QStringLiteral("File already exists");
    // The length limit counts the part before the extension: 31 letters go through, 32 are
    // refused. The type clash depends on the extension, as TestAllKinds.kro is refused while
    // TestAllKinds.c passes. Refused names come first, so they are all tried on a file still
    // called Screen.kro; each accepted name then becomes the starting point of the next case.
    const QList<Case> cases = {
        {QStringLiteral("TestAllKinds.kro"), typeTitle, typeText},
        {QStringLiteral("Gauge.kro"), typeTitle, typeText},
        {QStringLiteral("Other.kro"), existsTitle, QStringLiteral("A file with the selected name already exists")},
        {QStringLiteral("Ghost.kro"), existsTitle,
            QStringLiteral("A file with the selected name already exists in the project folder")},
        {QString(32, QLatin1Char('a')) + QStringLiteral(".kro"), ruleTitle, ruleText},
        {QStringLiteral("1abc.kro"), ruleTitle, ruleText},
        {QStringLiteral("a-b.kro"), ruleTitle, ruleText},
        {QStringLiteral("../../Escaped.kro"), ruleTitle, ruleText},
        {QStringLiteral("Sub/Inside.kro"), ruleTitle, ruleText},
        {QStringLiteral("Back\\slash.kro"), ruleTitle, ruleText},
        {QStringLiteral("Dots..kro"), ruleTitle, ruleText},
        // The whole name counts, its extension too: no control characters,
        // wildcards or list separators anywhere.
        {QStringLiteral("Line.k\nro"), ruleTitle, ruleText},
        {QStringLiteral("Tab\t.kro"), ruleTitle, ruleText},
        {QStringLiteral("Star.*"), ruleTitle, ruleText},
        {QStringLiteral("Semi.k;ro"), ruleTitle, ruleText},
        {QStringLiteral("Trailing.kro "), ruleTitle, ruleText},
        {QStringLiteral("Empty."), ruleTitle, ruleText},
        {QStringLiteral("TestAllKinds.c"), QString(), QString()},
        {QString(31, QLatin1Char('b')) + QStringLiteral(".kro"), QString(), QString()},
        {QStringLiteral("  Inner space .kro"), QString(), QString()},
        {QStringLiteral("Two_parts.kro.bak2"), QString(), QString()},
    };
    for (const Case& c : cases) {
        // Read anew in each round, because an accepted case has changed the file's name.
        const QString before = screen->getFileName();
        ScriptedPrompts prompts;
        // The text answers the name dialog. Cancel answers the message box if one follows and
        // stays unused when the rename goes through.
        prompts.text(c.typed).button(QMessageBox::Cancel);
        browser.renameFiles({screen});
        if (c.title.isEmpty()) {
            EXPECT_EQ(prompts.asked().size(), 1) << qPrintable(c.typed);
            EXPECT_EQ(screen->getName(), c.typed);
            EXPECT_TRUE(QFileInfo::exists(screen->getFileName())) << qPrintable(c.typed);
            EXPECT_FALSE(QFileInfo::exists(before));
            // The saved project may hold the name escaped or as typed; either form counts.
            EXPECT_TRUE(projectText().contains(c.typed.toHtmlEscaped()) || projectText().contains(c.typed));
            continue;
        }
        // Entry 0 is the name dialog and entry 1 the message box about the refusal.
        ASSERT_EQ(prompts.asked().size(), 2) << qPrintable(c.typed);
        const PromptRequest& box = prompts.asked().at(1);
        EXPECT_EQ(box.title, c.title) << qPrintable(c.typed);
        EXPECT_EQ(box.text, c.text) << qPrintable(c.typed);
        // A name that breaks the rule is only reported, with Ok as the single button. A name
        // already taken offers Retry, so the user can type another one.
        if (c.title == ruleTitle) {
            EXPECT_EQ(box.icon, QMessageBox::Warning);
            EXPECT_EQ(box.buttons, QMessageBox::Ok);
        } else {
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_EQ(box.buttons, QMessageBox::Retry | QMessageBox::Cancel);
            EXPECT_EQ(box.defaultButton, QMessageBox::Retry);
        }
        EXPECT_EQ(screen->getFileName(), before) << qPrintable(c.typed);
        EXPECT_TRUE(QFileInfo::exists(before));
    }
    EXPECT_FALSE(QFileInfo::exists(documents.path(QStringLiteral("../Escaped.kro"))));
}

TEST_F(ProjectBrowserTest, RetryAsksAgainAndCancelGoesOnWithTheNextFile)
{
    ScriptedPrompts prompts;
    // The first three answers belong to screen: Logic.kro is taken, Retry asks again, Main.kro
    // works. The last two belong to logic, for which Main.kro is now taken, and Cancel ends its
    // turn.
    prompts.text(QStringLiteral("Logic.kro"))
        .button(QMessageBox::Retry)
        .text(QStringLiteral("Main.kro"))
        .text(QStringLiteral("Main.kro"))
        .button(QMessageBox::Cancel);
    browser.renameFiles({screen, logic});
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.unanswered(), 0);
    EXPECT_EQ(screen->getName(), QStringLiteral("Main.kro"));
    EXPECT_EQ(logic->getName(), QStringLiteral("Logic.kro"));
    // Request 0 is the first dialog, 1 the clash message and 2 the dialog after Retry. It starts
    // from the file's present name, not from the refused Logic.kro.
    EXPECT_EQ(prompts.asked().at(2).value, QStringLiteral("Screen.kro")) << "Retry asks with the current name";
    // Two files were handled but one was renamed, and the project was saved once.
    EXPECT_EQ(projectSaves, 1);

    // Cancelling the dialog skips the file silently.
    ScriptedPrompts cancelled;
    // The false stands for a dismissed dialog. No message box follows and the save count stays at
    // 1.
    cancelled.text(QString(), false);
    browser.renameFiles({logic});
    EXPECT_EQ(cancelled.asked().size(), 1);
    EXPECT_EQ(projectSaves, 1);
}

TEST_F(ProjectBrowserTest, TheRenameHookHearsTheRealNameWhenTheDiskRefuses)
{
    QList<QStringList> heard;
    browser.renameHook = [&](const QString& from, const QString& to) { heard.append({from, to}); };
    // With the file gone from disk the name still passes the checks, but the rename itself fails.
    ASSERT_TRUE(QFile::remove(screen->getFileName()));
    const QString before = screen->getFileName();

    ScriptedPrompts prompts;
    prompts.text(QStringLiteral("Main.kro")).button(QMessageBox::Cancel);
    browser.renameFiles({screen});
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked().at(1).title, QStringLiteral("Failed to rename file"));
    EXPECT_TRUE(prompts.asked().at(1).text.startsWith(QStringLiteral("Could not rename the file\n")));
    EXPECT_GT(prompts.asked().at(1).text.size(), QStringLiteral("Could not rename the file\n").size())
        << "the reason is shown";
    // The hook is called before the disk is touched. After the failure it is called again with the
    // names swapped, so a listener that followed the first call can return to the old name.
    EXPECT_EQ(heard,
        (QList<QStringList>{{QStringLiteral("Screen.kro"), QStringLiteral("Main.kro")},
            {QStringLiteral("Main.kro"), QStringLiteral("Screen.kro")}}));
    EXPECT_EQ(screen->getFileName(), before);
    EXPECT_EQ(projectSaves, 0);

    // A rename that works is announced once, before it happens.
    heard.clear();
    ScriptedPrompts again;
    again.text(QStringLiteral("Main.kro"));
    // Main.kro is free for logic because the failed rename left screen under its old name.
    browser.renameFiles({logic});
    EXPECT_EQ(heard, (QList<QStringList>{{QStringLiteral("Logic.kro"), QStringLiteral("Main.kro")}}));
    EXPECT_EQ(logic->getName(), QStringLiteral("Main.kro"));
}

TEST_F(ProjectBrowserTest, DuplicateCopiesUnderTheNameRule)
{
    ScriptedPrompts prompts;
    // The first two answers are for screen, whose copy is refused by the name rule and given up
    // after Ok. The third is for logic, so three requests are expected in all.
    prompts.text(QStringLiteral("../Outside.kro")).button(QMessageBox::Ok).text(QStringLiteral("Copy.kro"));
    browser.duplicateFiles({screen, logic});
    ASSERT_EQ(prompts.asked().size(), 3);
    EXPECT_EQ(prompts.asked().at(1).title, QStringLiteral("Duplicate File fails"));
    EXPECT_FALSE(QFileInfo::exists(documents.path(QStringLiteral("../Outside.kro"))));

    auto copy = documents.projectRoot()->findChild(QStringLiteral("Copy.kro")).dynamicCast<ProjectFileLink>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getFileName(), documents.path(QStringLiteral("Copy.kro")));
    // The copy has to match logic, the second file. A refusal for the first one must not shift
    // which file is copied.
    EXPECT_EQ(readAll(copy->getFileName()), readAll(logic->getFileName()));
    EXPECT_EQ(copy->getObjectTypeName(), QStringLiteral("_LogicDocument"));
    EXPECT_FALSE(copy->isOpened());
    EXPECT_NE(browser.itemOf(copy.data()), nullptr);
    // One of the two copies was made, and that gives one save.
    EXPECT_EQ(projectSaves, 1);
    EXPECT_TRUE(projectText().contains(QStringLiteral("Copy.kro")));

    // The name checks hold for copies too.
    ScriptedPrompts taken;
    // Copy.kro now exists through the step above, so asking for the same name again meets the
    // clash message.
    taken.text(QStringLiteral("Copy.kro")).button(QMessageBox::Cancel);
    browser.duplicateFiles({logic});
    EXPECT_EQ(taken.asked().at(1).title, QStringLiteral("File already exists"));
}

TEST_F(ProjectBrowserTest, RemoveAsksAndLeavesTheFilesOnDisk)
{
    {
        // The inner scope ends this set of prompts before the next one is created.
        ScriptedPrompts prompts;
        prompts.button(QMessageBox::No);
        browser.removeFiles({screen});
        EXPECT_EQ(prompts.asked().at(0).title, QStringLiteral("Remove files"));
        EXPECT_EQ(prompts.asked().at(0).text, QStringLiteral("Are you sure you want to remove the selected files?"));
        EXPECT_EQ(prompts.asked().at(0).defaultButton, QMessageBox::Yes);
        // After No the link still has its parent, so it is still part of the project.
        EXPECT_TRUE(screen->getParent());
    }
    ScriptedPrompts prompts;
    prompts.button(QMessageBox::Yes);
    // Taken while the link still belongs to the project; after the removal it has no parent.
    const QString path = screen->getFileName();
    browser.removeFiles({screen, logic});
    EXPECT_FALSE(screen->getParent());
    EXPECT_FALSE(logic->getParent());
    EXPECT_EQ(browser.itemOf(screen.data()), nullptr);
    EXPECT_TRUE(QFileInfo::exists(path));
    // Two files are removed together, with a single save for both.
    EXPECT_EQ(projectSaves, 1);
    EXPECT_FALSE(projectText().contains(QStringLiteral("Screen.kro")));
}

struct ProjectBrowserDropTest : ProjectBrowserTest
{
    // A drop needs a point inside an item. The tree is therefore sized, expanded and shown first,
    // since an item under a collapsed parent has no visible rectangle.
    void SetUp() override
    {
        ProjectBrowserTest::SetUp();
        browser.resize(400, 400);
        browser.expandAll();
        ASSERT_TRUE(HeadlessRules::showActive(&browser));
    }
    // The object must have an item in the tree, and its parents must be expanded.
    QPoint at(const QSharedPointer<BaseObject>& object)
    {
        return browser.visualItemRect(browser.itemOf(object.data())).center();
    }
    void select(const Objects& objects)
    {
        browser.clearSelection();
        for (const QSharedPointer<BaseObject>& object : objects)
            browser.itemOf(object.data())->setSelected(true);
    }
    // The payload is the files' full paths in UTF-8, joined by semicolons. The result tells
    // whether the view accepted the drop, which can be true even when no file moves.
    bool drop(const QSharedPointer<BaseObject>& onto, const QByteArray& payload)
    {
        QMimeData data;
        data.setData(QStringLiteral("vnd.halvorn.kro4.project-files"), payload);
        return ViewEvents::dropMime(&browser, at(onto), data, Qt::CopyAction | Qt::MoveAction);
    }
};

TEST_F(ProjectBrowserDropTest, FilesMoveOnDiskAndTheProjectIsSavedOnce)
{
    select({screen, logic});
    // The caller owns the returned data. Using the browser's own drag data here checks that what
    // it produces is also what it accepts.
    std::unique_ptr<QMimeData> data(browser.fileDragData(browser.selectedObjects()));
    ASSERT_TRUE(data);
    const QString oldScreen = screen->getFileName();
    EXPECT_TRUE(ViewEvents::dropMime(&browser, at(sub), *data, Qt::CopyAction | Qt::MoveAction));

    EXPECT_EQ(screen->getParent(), sub);
    EXPECT_EQ(logic->getParent(), sub);
    EXPECT_EQ(screen->getFileName(), documents.path(QStringLiteral("Sub/Screen.kro")));
    EXPECT_TRUE(QFileInfo::exists(screen->getFileName()));
    EXPECT_FALSE(QFileInfo::exists(oldScreen));
    // Both files moved in one drop, and the project was saved once for the pair.
    EXPECT_EQ(projectSaves, 1);
    EXPECT_TRUE(projectText().contains(QStringLiteral("Sub/Screen.kro")));
    EXPECT_EQ(browser.itemOf(screen.data())->parent(), browser.itemOf(sub.data()));

    // Back onto the project's own link, which stands for the root folder.
    browser.expandAll();
    select({screen});
    EXPECT_TRUE(drop(documents.projectLink(), screen->getFileName().toUtf8()));
    EXPECT_EQ(screen->getFileName(), oldScreen);
    EXPECT_EQ(projectSaves, 2);
}

TEST_F(ProjectBrowserDropTest, AMoveNeverOverwritesAndAFailureChangesNothing)
{
    // A file lying in the target folder on disk only, not listed in the project. Its content shows
    // afterwards whether the move has overwritten it.
    QFile blocker(documents.path(QStringLiteral("Sub/Screen.kro")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("keep me");
    blocker.close();
    select({screen, logic});
    const QString oldScreen = screen->getFileName();
    const QString payload = screen->getFileName() + QLatin1Char(';') + logic->getFileName();

    ScriptedPrompts prompts;
    EXPECT_TRUE(drop(sub, payload.toUtf8()));
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().at(0).title, QStringLiteral("Failed to move file"));
    // Only the beginning is compared; what follows the line break is left open.
    EXPECT_TRUE(prompts.asked().at(0).text.startsWith(QStringLiteral("Unable to move file '") + oldScreen
        + QStringLiteral("' to '") + documents.path(QStringLiteral("Sub/Screen.kro")) + QStringLiteral("'.\n")));
    EXPECT_EQ(readAll(documents.path(QStringLiteral("Sub/Screen.kro"))), QStringLiteral("keep me"));
    EXPECT_EQ(screen->getFileName(), oldScreen);
    EXPECT_EQ(screen->getParent(), documents.projectRoot());
    EXPECT_TRUE(QFileInfo::exists(oldScreen));
    EXPECT_EQ(logic->getParent(), sub) << "the next file still moves";
    // The failed move adds no save. The one counted comes from logic, which still moved.
    EXPECT_EQ(projectSaves, 1);
}

TEST_F(ProjectBrowserDropTest, DropsThatMoveNothing)
{
    select({screen});
    const QByteArray payload = screen->getFileName().toUtf8();
    ScriptedPrompts prompts;
    // Accepted and moved are separate things: the file's own folder takes the drop but there is
    // nothing to do, so no save and no prompt follow.
    EXPECT_TRUE(drop(documents.projectLink(), payload)) << "its own folder takes the drop";
    EXPECT_FALSE(drop(logic, payload)) << "a file that is no folder refuses it";
    // A path that names no file of the project is accepted and then ignored.
    EXPECT_TRUE(drop(sub, QByteArray("/nowhere/else.kro")));
    EXPECT_EQ(screen->getParent(), documents.projectRoot());
    EXPECT_EQ(projectSaves, 0);
    EXPECT_EQ(prompts.asked().size(), 0);

    QMimeData other;
    other.setText(QStringLiteral("text"));
    // Starts as true so that the false expected below can only come from the call. Plain text is
    // turned away as soon as the drag enters.
    bool entered = true;
    EXPECT_FALSE(ViewEvents::dropMime(&browser, at(sub), other, Qt::CopyAction, &entered));
    EXPECT_FALSE(entered);
}

TEST_F(ProjectBrowserTest, FileDragsCarryTheFilesAndATypeTheyName)
{
    // Without a draggable file there is no mime data at all, so callers have to expect null for
    // the project's link or a folder.
    EXPECT_EQ(browser.fileDragData({documents.projectLink()}), nullptr);
    EXPECT_EQ(browser.fileDragData({sub}), nullptr);

    // The project's link in the middle is left out, and the two files keep their selection order.
    std::unique_ptr<QMimeData> plain(browser.fileDragData({screen, documents.projectLink(), logic}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->data(QStringLiteral("vnd.halvorn.kro4.project-files")),
        (screen->getFileName() + QLatin1Char(';') + logic->getFileName()).toUtf8());
    EXPECT_FALSE(plain->hasFormat(QStringLiteral("vnd.halvorn.kro4.object-new")));

    // The part of the name before the extension matches a type in the library. That adds the
    // second format, which carries the type's name, while the plain text carries its display name.
    auto named = link(documents.widget(QStringLiteral("TestWidget.page")));
    std::unique_ptr<QMimeData> typed(browser.fileDragData({screen, named}));
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->data(QStringLiteral("vnd.halvorn.kro4.object-new")), QByteArray("TestWidget"));
    EXPECT_EQ(typed->text(), catalogue.library()->get(QStringLiteral("TestWidget"))->displayName);
}

} // namespace

#include "ProjectBrowserTest.moc"

namespace {

// Every item of a project shows an icon: folders, files, documents, their
// containers and built-in nodes; an empty folder does not look like a file.
TEST_F(ProjectBrowserTest, EveryItemHasAnIconAndFoldersDoNotLookLikeFiles)
{
    auto opened = documents.logic(QStringLiteral("Opened.kro"));
    // Gives the document a node inside it, so the walk below also reaches items deeper than the
    // files.
    PanelDocuments::addNode(opened, QStringLiteral("_LogicBlockInput"), QStringLiteral("In"));
    documents.actor(QStringLiteral("Actor.kro"));
    documents.page(QStringLiteral("Page.kro"));
    documents.application(QStringLiteral("Application.kro"));
    documents.projectRoot()->subFolder(QStringLiteral("Empty"));
    browser.setRoot(documents.projectLink());

    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < browser.topLevelItemCount(); ++i)
        items << browser.topLevelItem(i);
    // The list grows while it is walked, so each child is visited in turn and the whole tree is
    // covered level by level. Indexes are used because appending can invalidate iterators.
    for (int i = 0; i < items.size(); ++i)
        for (int c = 0; c < items.at(i)->childCount(); ++c)
            items << items.at(i)->child(c);
    // Keeps the icon check from passing on a tree that was hardly filled.
    ASSERT_GT(items.size(), 10);
    for (QTreeWidgetItem* item : items)
        EXPECT_FALSE(item->icon(0).pixmap(16, 16).isNull()) << qPrintable(item->text(0));

    // Compared as images, so the pixels decide: two separate icon objects with the same picture
    // would count as equal.
    const QImage folder = browser.itemOf(sub.data())->icon(0).pixmap(16, 16).toImage();
    const QImage file = browser.itemOf(screen.data())->icon(0).pixmap(16, 16).toImage();
    const QImage document = browser.itemOf(link(opened).data())->icon(0).pixmap(16, 16).toImage();
    EXPECT_NE(folder, file);
    EXPECT_NE(folder, document);
}

} // namespace
