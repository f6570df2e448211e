/*
 * Drives the main window through its menus and project browser and checks what a user would see:
 * files on disk, tabs, panels and messages. Context menus are built and their entries triggered
 * directly, without being shown. Dialogs are answered from a scripted queue, which must be filled
 * before the command that asks. Tests that need templates or a manual point an environment
 * variable at the test's own folder and unset it at the end.
 */
#include "ProjectFixture.h"

#include <DlgFindReplace.h>
#include <DlgGenerateClassId.h>
#include <EditorTabs.h>
#include <ScreenProjectBrowser.h>
#include <ScriptedPrompts.h>
#include <SourceManager.h>
#include <ViewEvents.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidgetItem>

namespace {

using BrowserCommandsWindowTest = ProjectFixture;

// Empty for a file that cannot be opened as well as for an empty one; comparisons with expected
// text fail in both cases.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Searches direct entries only and compares exactly, an ampersand included. Null when there is no
// match.
QAction* find(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

TEST_F(BrowserCommandsWindowTest, ContextMenuFoldersTemplatesAndPanelsInTheWindow)
{
    // The menu entry comes from this setting, the text of the new files from the template folder.
    // Both are set up before the project is opened.
    writeSettings("Template.config", "<Templates><SourceTemplate Name=\"Driver\" DisplayName=\"Driver\"/></Templates>");
    const QString templates = path("Templates/");
    QDir().mkpath(templates);
    qputenv("KRO30_TEMPLATES", templates.toUtf8());
    for (const char* suffix : {".c", ".h"}) {
        QFile file(templates + "Driver" + suffix);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The suffix follows the comment, so the result shows which of the two templates a file
        // was made from.
        file.write(QByteArray("/* $(BaseName) */") + suffix);
    }
    window().openProject(writeProject("Demo.kro"));
    settle();
    ASSERT_TRUE(window().project());

    // The project's own entry: New with the folder entry first, then Add.
    auto* browser = window().findChild<ScreenProjectBrowser*>();
    ASSERT_TRUE(browser);
    QMenu context;
    // Built for the project itself, as if its own entry had been clicked.
    browser->buildMenu(&context, {window().project()});
    QMenu* newMenu = nullptr;
    for (QAction* action : context.actions()) {
        if (action->menu() && action->text() == "New")
            newMenu = action->menu();
    }
    ASSERT_TRUE(newMenu);
    const QStringList entries = texts(newMenu->actions());
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first(), "Folder");
    EXPECT_TRUE(entries.contains("Driver"));
    EXPECT_TRUE(find(&context, "Add"));

    {
        ScriptedPrompts prompts;
        // Answers in the order of the triggers below: a name for the folder, then a path for the
        // file. With pending() at 0 both questions were really asked.
        prompts.text("Drivers").path(path("Drivers/Panel.c"));
        find(newMenu, "Folder")->trigger();
        find(newMenu, "Driver")->trigger();
        EXPECT_EQ(prompts.pending(), 0);
    }
    // Only Panel.c was chosen, yet the header is made as well. $(BaseName) becomes Panel, the file
    // name without folder and suffix.
    EXPECT_EQ(readAll(path("Drivers/Panel.c")), "/* Panel */.c");
    EXPECT_EQ(readAll(path("Drivers/Panel.h")), "/* Panel */.h");
    auto drivers = root()->findChild("Drivers").dynamicCast<ContainerObject>();
    ASSERT_TRUE(drivers);
    EXPECT_EQ(drivers->getChildren().size(), 2);
    // Read from disk, so this also shows that the project was saved after the files were added.
    EXPECT_TRUE(readAll(path("Demo.kro")).contains("Drivers/Panel.h"));
    // The environment belongs to the whole process and would reach the tests that run later.
    qunsetenv("KRO30_TEMPLATES");

    // Tools > Generate Class ID and Edit > Find show their panels.
    DlgGenerateClassId* classId = window().generateClassIdPanel();
    ASSERT_TRUE(classId);
    EXPECT_FALSE(classId->isVisible());
    find(menu("Tools"), "Generate Class ID")->trigger();
    EXPECT_TRUE(classId->isVisible());
    classId->typeField()->setText("abc");
    classId->generateButton()->click();
    // Compared as text, so the prefix and the padding to eight digits are checked too.
    EXPECT_EQ(classId->valueField()->text(), "0x00017862");

    DlgFindReplace* findPanel = window().findReplacePanel();
    ASSERT_TRUE(findPanel);
    EXPECT_FALSE(findPanel->isVisible());
    find(menu("Edit"), "Find")->trigger();
    EXPECT_TRUE(findPanel->isVisible());
    // Find and Replace share one panel; the toggle tells which of them opened it.
    EXPECT_FALSE(findPanel->replaceToggle()->isChecked());
    find(menu("Edit"), "Replace")->trigger();
    EXPECT_TRUE(findPanel->replaceToggle()->isChecked());
}

TEST_F(BrowserCommandsWindowTest, DoubleClickAndOpenOnAnOpenFileBringItsTabToTheFront)
{
    window().openProject(writeProject("Demo.kro", {}, {}, {"a.logic", "b.logic"}));
    file("a.logic")->open();
    file("b.logic")->open();
    settle();
    QTabWidget* tabs = window().documentTabs()->tabWidget();
    // Looked up anew on each call, as tab positions can change. A file without a tab gives -1.
    auto tabOf = [&](const QString& name) {
        return tabs->indexOf(window().documentTabs()->editorPage(file(name)->getObject()));
    };
    ASSERT_GE(tabOf("a.logic"), 0);
    // The file opened last is in front, so the double click on the other one has a visible effect.
    ASSERT_EQ(tabs->currentIndex(), tabOf("b.logic"));

    auto* browser = window().findChild<ScreenProjectBrowser*>();
    ASSERT_TRUE(browser);
    QTreeWidgetItem* item = browser->itemOf(file("a.logic").data());
    ASSERT_TRUE(item);
    // The click goes to a point in the view, so the item has to be scrolled into sight before its
    // rectangle is taken.
    browser->scrollToItem(item);
    ViewEvents::doubleClick(browser, browser->visualItemRect(item).center());
    EXPECT_EQ(tabs->currentIndex(), tabOf("a.logic"));

    QMenu context;
    browser->buildMenu(&context, {file("b.logic")});
    QAction* open = find(&context, "&Open");
    ASSERT_TRUE(open);
    open->trigger();
    EXPECT_EQ(tabs->currentIndex(), tabOf("b.logic"));
    EXPECT_TRUE(file("a.logic")->isOpened()) << "nothing is opened twice or closed";
}

TEST_F(BrowserCommandsWindowTest, ToolPanelsOpenOverTheWindow)
{
    // A known place on the screen, away from the corner, so that a panel opened at the origin
    // would not pass.
    window().setGeometry(300, 200, 900, 600);
    window().show();
    struct Case
    {
        const char* menu;
        const char* entry;
        QWidget* panel;
    };
    const Case cases[] = {
        {"Tools", "Generate Class ID", window().generateClassIdPanel()},
        {"Edit", "Replace", window().findReplacePanel()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        find(menu(c.menu), c.entry)->trigger();
        ASSERT_TRUE(c.panel->isVisible());
        const QRect panel = c.panel->frameGeometry();
        EXPECT_TRUE(window().geometry().contains(panel.center()))
            << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height();
        // Where the user moves it, it stays the next time.
        c.panel->hide();
        // move() sets the corner of the frame, the same point frameGeometry() reports, so the two
        // can be compared directly. The panel is moved while hidden, which shows that opening it
        // again does not place it anew.
        c.panel->move(panel.topLeft() + QPoint(40, 30));
        find(menu(c.menu), c.entry)->trigger();
        EXPECT_EQ(c.panel->frameGeometry().topLeft(), panel.topLeft() + QPoint(40, 30));
    }
}

TEST_F(BrowserCommandsWindowTest, WithoutADesktopProgramToOpenItTheUserIsGivenThePath)
{
    const QString manual = path("Manual/");
    QDir().mkpath(manual);
    // Opening for writing creates an empty file, which is enough because nothing here reads it.
    QFile(manual + "KRO User Guide.pdf").open(QIODevice::WriteOnly);
    qputenv("KRO30_MANUAL", manual.toUtf8());
    window().openProject(writeProject("Demo.kro", {"QB215 Generic"}, {}, {"a.logic"}));
    auto a = file("a.logic");
    a->open();
    // The generated folder is asked for below, so the sources have to exist first.
    ASSERT_TRUE(waitFor([&] { return window().sourceManager()->hasGeneratedSources(a); }));
    auto* browser = window().findChild<ScreenProjectBrowser*>();
    ASSERT_TRUE(browser);
    // A fresh menu for each call. ASSERT_TRUE leaves only this lambda, not the test.
    auto fromContextMenu = [&](const QString& entry) {
        QMenu context;
        browser->buildMenu(&context, {a});
        QAction* action = find(&context, entry);
        ASSERT_TRUE(action) << entry.toStdString();
        action->trigger();
    };

    // No URL handler is installed and the headless platform has no program
    // to open anything, as a desktop without one.
    struct Case
    {
        std::function<void()> command;
        QString path;
    };
    // The expected paths are worked out here, once, while the commands run later in the loop.
    const Case cases[] = {
        {[&] { find(menu("Help"), "User Guide")->trigger(); }, manual + "KRO User Guide.pdf"},
        {[&] { fromContextMenu("Show in Explorer"); }, m_Dir.path()},
        {[&] { fromContextMenu("Browse to Generated Sources"); }, window().sourceManager()->getGeneratedDir(a)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // New for each case, so the count below covers one command only.
        ScriptedPrompts prompts;
        c.command();
        ASSERT_EQ(prompts.asked().size(), 1);
        // Only the path is checked, in the platform's own separators, so the wording around it is
        // free to change.
        EXPECT_TRUE(prompts.asked().first().text.contains(QDir::toNativeSeparators(c.path)))
            << prompts.asked().first().text.toStdString();
    }
    qunsetenv("KRO30_MANUAL");
}

} // namespace
