/*
 * Drives the main window through opening, editing, saving and closing projects, and checks what
 * the user is asked, what reaches the disk and which actions stay usable. A test writes a project
 * to the temporary folder, opens it and makes documents unsaved, mostly by pushing a command onto
 * their undo stacks. Replies are queued in ScriptedPrompts before the step that asks, and the
 * questions recorded there are counted afterwards. Tabs and docks catch up through the event loop,
 * so settle() comes before checks on them.
 */
#include "ProjectFixture.h"

#include <EditorTabs.h>
#include <HeadlessRules.h>
#include <Inspector.h>
#include <ProjectCloser.h>
#include <ScreenProjectBrowser.h>
#include <SourceEditor.h>
#include <SourceManager.h>
#include <ViewEvents.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <vector>

namespace {

class ProjectClosingTest : public ProjectFixture
{
protected:
    // Writes the project and both documents afresh, so a loop can call it again after deleting a
    // file. The assertion leaves only this helper, not the test that called it.
    void openDemo()
    {
        window().openProject(writeProject("Demo.kro", {"QB215 Generic"}, {}, {"a.logic", "b.logic"}));
        ASSERT_TRUE(root());
    }

    // Texts are compared in full, so "Save" does not pick up "Save All". The result is null when
    // nothing matches.
    QAction* fileAction(const QString& text)
    {
        for (QAction* action : menu("File")->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    QToolBar* toolBar(const QString& title)
    {
        for (QToolBar* bar : window().findChildren<QToolBar*>()) {
            if (bar->windowTitle() == title)
                return bar;
        }
        return nullptr;
    }

    QTabWidget* tabs() { return window().documentTabs()->tabWidget(); }
    QString currentTabTitle() { return tabs()->tabText(tabs()->currentIndex()); }

    // A file that cannot be opened reads as empty, so a comparison with expected text fails for a
    // missing file as well.
    static QByteArray readAll(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ProjectClosingTest, UnsavedFilesFollowTheUndoStacksAndAreNamedInTheQuestion)
{
    openDemo();
    QAction* saveAll = fileAction("Save All");
    ASSERT_TRUE(saveAll);
    EXPECT_FALSE(saveAll->isEnabled());
    auto a = editDocument("a.logic");
    auto b = editDocument("b.logic");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(saveAll->isEnabled());
    EXPECT_EQ(window().projectCloser()->unsavedFiles().size(), 2);

    // No reply is queued, so the question is recorded and answered with Cancel, which makes
    // confirmSaveAll() return false.
    ScriptedPrompts prompts;
    EXPECT_FALSE(window().confirmSaveAll()) << "unanswered is Cancel";
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().title, "Halvorn Loomwright");
    EXPECT_EQ(prompts.asked().first().text,
        "The following files have unsaved changes.\n- a.logic\n- b.logic\n\n"
        "Do you want to save your changes?");

    // Undoing the only command brings the stack back to its clean state, and that alone takes the
    // file off the unsaved list. The count falls from 2 to 1 and then to 0, where Save All is
    // disabled again.
    b->getUndoStack()->undo();
    EXPECT_EQ(window().projectCloser()->unsavedFiles().size(), 1);
    a->getUndoStack()->undo();
    EXPECT_FALSE(saveAll->isEnabled());
    EXPECT_TRUE(window().confirmSaveAll());
    EXPECT_EQ(prompts.asked().size(), 1) << "nothing unsaved, nothing asked";
}

TEST_F(ProjectClosingTest, SaveDiscardAndCancelWhenClosingTheProject)
{
    struct Case
    {
        QMessageBox::StandardButton answer;
        bool closed;
        bool written;
    };
    const Case cases[] = {
        {QMessageBox::Save, true, true},
        {QMessageBox::Discard, true, false},
        {QMessageBox::Cancel, false, false},
    };
    for (const Case& c : cases) {
        openDemo();
        ASSERT_TRUE(editDocument("a.logic"));
        // With the file gone from disk, finding it later proves a write: Save has to create it
        // again, while Discard and Cancel leave it missing.
        QFile::remove(path("a.logic"));
        ScriptedPrompts prompts;
        prompts.button(c.answer);
        window().closeProject();
        EXPECT_EQ(window().project().isNull(), c.closed) << c.answer;
        EXPECT_EQ(QFileInfo::exists(path("a.logic")), c.written) << c.answer;
        // Cancel leaves the project open, so it is dropped here before the next case opens its
        // own.
        window().setProject({});
    }
}

TEST_F(ProjectClosingTest, AFailedSaveNamesTheFileAndStopsTheClose)
{
    openDemo();
    auto a = editDocument("a.logic");
    // A folder in the file's place cannot be replaced by the save.
    ASSERT_TRUE(QFile::remove(path("a.logic")));
    ASSERT_TRUE(QDir(m_Dir.path()).mkdir("a.logic"));

    ScriptedPrompts prompts;
    // Replies are used in order: Save answers the question about unsaved changes, Ok the message
    // that names the file which could not be written. That makes the two prompts counted below.
    prompts.button(QMessageBox::Save).button(QMessageBox::Ok);
    window().closeProject();
    EXPECT_TRUE(window().project()) << "the close is cancelled";
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_TRUE(prompts.asked().last().text.contains("- a.logic"));
    // The file is still tracked after the failure, so its changes are kept and the save can be
    // tried again.
    EXPECT_TRUE(window().projectCloser()->contains(a));

    // The same for one file closed on its own: it stays open.
    prompts.button(QMessageBox::Save).button(QMessageBox::Ok);
    window().confirmSave(a);
    EXPECT_TRUE(a->isOpened());
    EXPECT_TRUE(a->getObject());
}

TEST_F(ProjectClosingTest, ClosingOneFileAsksOnlyWhenItIsUnsaved)
{
    openDemo();
    auto a = file("a.logic");
    a->open();
    ScriptedPrompts prompts;
    // confirmSave() also closes the file, unlike what its name suggests. A clean file closes at
    // once without a question.
    window().confirmSave(a);
    EXPECT_FALSE(a->isOpened());
    EXPECT_TRUE(prompts.asked().isEmpty());

    // Opens the closed file again before changing it, so the next call meets an open file with
    // unsaved changes.
    editDocument("a.logic");
    window().confirmSave(a);
    EXPECT_TRUE(a->isOpened()) << "Cancel keeps it open";
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().text,
        "The following file has unsaved changes.\n- a.logic\n\nDo you want to save your changes?");
    prompts.button(QMessageBox::Discard);
    window().confirmSave(a);
    EXPECT_FALSE(a->isOpened());
    EXPECT_FALSE(window().projectCloser()->contains(a));
}

TEST_F(ProjectClosingTest, ExitAsksOnceAndBuildsRefuseTheClose)
{
    openDemo();
    editDocument("a.logic");
    window().show();
    {
        // The inner scope ends this set of prompts before the next one is created, so the later
        // count starts from zero.
        ScriptedPrompts prompts;
        prompts.button(QMessageBox::Discard);
        // Discard settles the unsaved file, after which the window closes. The project itself
        // stays set, and the checks during the build rely on that.
        fileAction("Exit")->trigger();
        EXPECT_EQ(prompts.asked().size(), 1) << "the close that follows does not ask again";
        EXPECT_FALSE(window().isVisible());
    }

    window().show();
    // From here both ways of closing are refused with a message of their own, and neither the
    // project nor the window changes.
    window().setBuildRunning(true);
    ScriptedPrompts prompts;
    window().closeProject();
    window().close();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().project());
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked().at(0).text, "Can not close the project while the build process is running.");
    EXPECT_EQ(prompts.asked().at(1).text, "Can not close the application while the build process is running.");
    window().setBuildRunning(false);
}

TEST_F(ProjectClosingTest, SaveCloseUndoAndRedoFollowTheCurrentFile)
{
    openDemo();
    QAction* save = fileAction("Save");
    QAction* close = fileAction("Close");
    QAction* undo = nullptr;
    for (QAction* action : menu("Edit")->actions()) {
        if (action->text() == "Undo")
            undo = action;
    }
    ASSERT_TRUE(save && close && undo);
    EXPECT_FALSE(close->isVisible());

    auto a = file("a.logic");
    a->open();
    // The test names the current document and the undo source itself. Save and Close follow the
    // first, Undo the second, so both must be set before the actions are checked.
    window().setCurrentDocument(a);
    window().setUndoSource(a->getUndoStack());
    EXPECT_TRUE(close->isVisible());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(undo->isEnabled());
    editDocument("a.logic");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(undo->isEnabled());

    undo->trigger();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(window().projectCloser()->contains(a));
    editDocument("a.logic");
    // Removed so that the file's return proves Save wrote it. The save also makes the document
    // clean, which is why Close asks nothing below.
    QFile::remove(path("a.logic"));
    save->trigger();
    EXPECT_TRUE(QFileInfo::exists(path("a.logic")));
    EXPECT_FALSE(save->isEnabled());

    ScriptedPrompts prompts;
    close->trigger();
    EXPECT_FALSE(a->isOpened());
    EXPECT_TRUE(prompts.asked().isEmpty());
    window().setProject({});
    EXPECT_FALSE(window().currentTabFile());
    EXPECT_FALSE(close->isVisible());
}

TEST_F(ProjectClosingTest, ACodeFileTypedIntoIsSavedWithCtrlSAndTheSaveButton)
{
    openDemo();
    // Shortcuts reach only the active window.
    ASSERT_TRUE(HeadlessRules::showActive(&window()));
    QAction* newSource = nullptr;
    for (QAction* action : window().findChild<QMenu*>("NewMenu")->actions()) {
        if (action->text() == "Source File")
            newSource = action;
    }
    ASSERT_TRUE(newSource);
    {
        ScriptedPrompts prompts;
        // Queued before the action runs, as the answer to its question for a file name.
        prompts.path(path("main.c"));
        newSource->trigger();
    }
    settle();
    auto* editor = qobject_cast<SourceEditor*>(tabs()->currentWidget());
    ASSERT_TRUE(editor) << "the new C file opens in its tab";
    QAction* save = fileAction("Save");
    // Fetches the button the toolbar made for this action, so the click further down takes the
    // same route as a user's.
    auto* saveButton = qobject_cast<QToolButton*>(toolBar("File")->widgetForAction(save));
    ASSERT_TRUE(save && saveButton);
    EXPECT_FALSE(save->isEnabled());

    editor->setFocus();
    // Typing alone has to mark the tab with an asterisk and enable Save; the test pushes no undo
    // command here.
    ViewEvents::type(editor, "int x;");
    EXPECT_EQ(currentTabTitle(), "main.c*");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(saveButton->isEnabled());
    ViewEvents::keyStroke(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readAll(path("main.c")), "int x;");
    EXPECT_EQ(currentTabTitle(), "main.c");
    EXPECT_FALSE(save->isEnabled());

    // Typing goes on where it stopped, so the file ends as "int x; int y;". This shows that saving
    // left the text and the cursor in place.
    ViewEvents::type(editor, " int y;");
    EXPECT_TRUE(saveButton->isEnabled());
    saveButton->click();
    EXPECT_EQ(readAll(path("main.c")), "int x; int y;");
    EXPECT_EQ(currentTabTitle(), "main.c");
    EXPECT_TRUE(window().projectCloser()->unsavedFiles().isEmpty());
}

TEST_F(ProjectClosingTest, SaveAndCloseFollowTheProjectDocksSelection)
{
    openDemo();
    auto a = file("a.logic");
    auto b = file("b.logic");
    a->open();
    b->open();
    settle();
    ASSERT_EQ(currentTabTitle(), "b.logic");
    // The file is already open, so changing it does not bring its tab to the front. Save still
    // looks at b.logic and stays disabled.
    editDocument("a.logic");
    QAction* save = fileAction("Save");
    EXPECT_FALSE(save->isEnabled()) << "the current tab's file is clean";

    // The user clicks a.logic in the Project dock.
    auto* browser = window().findChild<ScreenProjectBrowser*>();
    ASSERT_TRUE(browser);
    QTreeWidgetItem* item = browser->itemOf(a.data());
    ASSERT_TRUE(item);
    // The row must be scrolled into view, or the computed point could lie outside the viewport and
    // the click would miss it.
    browser->scrollToItem(item);
    const QPoint at = browser->visualItemRect(item).center();
    ViewEvents::press(browser->viewport(), at, Qt::LeftButton);
    ViewEvents::release(browser->viewport(), at, Qt::LeftButton);
    // Once the dock has a selection, Save and Close act on a.logic although b.logic is still the
    // current tab.
    ASSERT_EQ(browser->selectedObjects(), QList<QSharedPointer<BaseObject>>{a});
    EXPECT_TRUE(save->isEnabled());
    QFile::remove(path("a.logic"));
    save->trigger();
    EXPECT_TRUE(QFileInfo::exists(path("a.logic")));

    ScriptedPrompts prompts;
    fileAction("Close")->trigger();
    EXPECT_FALSE(a->isOpened());
    EXPECT_TRUE(b->isOpened()) << "not the current tab's file";
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(ProjectClosingTest, ClosingTheProjectErasesTheInspectorAndSwitchesSimulationOff)
{
    window().openProject(writeProject("Demo.kro", {"QB215 Generic"}, {}, {"App.main", "a.logic"}));
    settle();
    QToolBar* emulator = toolBar("Emulator");
    ASSERT_TRUE(emulator);
    QAction* simulation = emulator->actions().value(0);
    ASSERT_TRUE(simulation && simulation->text() == "Simulation");
    auto* button = qobject_cast<QToolButton*>(emulator->widgetForAction(simulation));
    ASSERT_TRUE(button);
    const QColor green(135, 196, 78);
    EXPECT_TRUE(emulator->isEnabled()) << "the application logic opened and can be simulated";
    EXPECT_TRUE(simulation->isChecked());
    EXPECT_EQ(button->palette().color(QPalette::Window), green);

    Inspector* inspector = window().inspector();
    ASSERT_TRUE(inspector);
    // Recording has to be on before the display lists are sent, or there would be no frames for
    // the close to erase.
    inspector->findChild<QPushButton*>("recordButton")->click();
    // The signal carries a bare pointer without a length, so the buffer must hold all ListWords
    // words, even though only the first is set.
    std::vector<quint32> words(Inspector::ListWords, 0);
    words[0] = 0x04ff0000u;
    // Two frames give the slider positions 0 and 1, hence the maximum of 1 below.
    for (int frame = 0; frame < 2; ++frame)
        emit m_Host->displayList(0x815, words.data());
    auto* rows = inspector->findChild<QTreeWidget*>("inspectorTree");
    auto* slider = inspector->findChild<QSlider*>("frameSlider");
    ASSERT_EQ(rows->topLevelItem(0)->text(1), "0x04ff0000");
    ASSERT_EQ(slider->maximum(), 1);

    window().closeProject();
    EXPECT_FALSE(window().project());
    EXPECT_EQ(rows->topLevelItem(0)->text(1), "0x00000000");
    EXPECT_EQ(inspector->recordedFrames(), 0);
    EXPECT_EQ(slider->maximum(), 0);
    EXPECT_FALSE(simulation->isChecked());
    EXPECT_NE(button->palette().color(QPalette::Window), green);
    EXPECT_FALSE(emulator->isEnabled());
}

TEST_F(ProjectClosingTest, TheEmulatorToolbarIsEnabledOnlyWhileADocumentCanBeSimulated)
{
    QToolBar* emulator = toolBar("Emulator");
    ASSERT_TRUE(emulator);
    // Opened with nothing recorded, a project shows its application logic.
    window().openProject(writeProject("Demo.kro", {"QB215 Generic"}, {}, {"App.main", "a.logic"}));
    settle();
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_TRUE(emulator->isEnabled());
    // Its tab closed, no tab is left and nothing can be simulated.
    window().tabWindowCloseReq(0);
    EXPECT_EQ(tabs()->count(), 0);
    EXPECT_FALSE(emulator->isEnabled());
    EXPECT_FALSE(fileAction("Close")->isVisible()) << "no file is current";

    // A project whose logic alone opens: nothing to simulate either.
    window().openProject(writeProject("Rules.kro", {"QB215 Generic"}, {}, {"b.logic"}));
    // No application logic exists in this project, so the document is opened by hand to get a tab
    // that cannot be simulated.
    file("b.logic")->open();
    settle();
    EXPECT_EQ(tabs()->count(), 1);
    EXPECT_FALSE(emulator->isEnabled());
    window().setProject({});
    window().openProject(path("Rules.kro"));
    settle();
    EXPECT_EQ(tabs()->count(), 0);
    EXPECT_FALSE(emulator->isEnabled());
}

TEST_F(ProjectClosingTest, SaveAllWritesTheProjectFileStateAndRecentListEvenWhenClean)
{
    openDemo();
    // Nothing is unsaved, so the file coming back shows that Save All writes the project file
    // without regard to changes.
    QFile::remove(path("Demo.kro"));
    window().actSaveAll();
    EXPECT_TRUE(QFileInfo::exists(path("Demo.kro")));
    EXPECT_TRUE(QFileInfo::exists(MainWindow::localStateFileName(path("Demo.kro"))));
    EXPECT_EQ(window().settings()->value("MainWindow/RecentProjects").toStringList().value(0), path("Demo.kro"));
}

TEST_F(ProjectClosingTest, TheSourceManagerFollowsTheProjectAndHandsOverToTheHost)
{
    const QString project = writeProject("Demo.kro", {"QB215 Generic"}, {}, {"a.logic"});
    QList<QSharedPointer<ProjectFile>> seen;
    // Connected before the project opens, so that the first change is counted too.
    QObject::connect(
        &window(), &MainWindow::projectChanged, [&seen](QSharedPointer<ProjectFile> project) { seen.append(project); });
    window().openProject(project);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first(), window().project());

    file("a.logic")->open();
    // The generated source reaches the host some time after the document opens, so the test waits
    // for it. Its path combines the target, the project and the document: a.logic in Demo becomes
    // QB215 Generic/Demo/a__Generated.c.
    ASSERT_TRUE(waitFor([this] { return !m_Host->addedFiles.isEmpty(); }));
    EXPECT_TRUE(m_Host->addedFiles.contains(path("Generated/QB215 Generic/Demo/a__Generated.c")))
        << m_Host->addedFiles.join(", ").toStdString();
    EXPECT_EQ(window().sourceManager()->currentTarget(), "QB215 Generic");

    // Clearing the project counts as a change as well: a second signal arrives with a null
    // project, and the host is told to stop at least once.
    window().setProject({});
    EXPECT_EQ(seen.size(), 2);
    EXPECT_FALSE(seen.last());
    EXPECT_GE(m_Host->stops, 1);
}

TEST_F(ProjectClosingTest, FilesRecordedInTheLocalStateOpenAfterLoading)
{
    const QString project = writeProject("Demo.kro", {"QB215 Generic"}, {}, {"a.logic", "b.logic"});
    window().openProject(project);
    // Read while the project is open, because file() finds nothing without one and the local state
    // lists documents by this id.
    const QUuid b = file("b.logic")->getUuid();
    window().setProject({});

    // Written only after the project is dropped, so the next opening reads exactly this list, with
    // b.logic as its one entry.
    QFile state(MainWindow::localStateFileName(project));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write(
        "<LocalState><OpenedProjectFiles><Uuid>" + b.toString().toUtf8() + "</Uuid></OpenedProjectFiles></LocalState>");
    state.close();
    window().openProject(project);
    EXPECT_FALSE(file("b.logic")->isOpened()) << "not inside the loading";
    settle();
    EXPECT_TRUE(file("b.logic")->isOpened());
    EXPECT_FALSE(file("a.logic")->isOpened());

    // The list of opened files follows open() and close() directly, with no pass through the event
    // loop in between.
    file("a.logic")->open();
    EXPECT_TRUE(window().openedFiles().contains(file("a.logic")->getUuid()));
    file("a.logic")->close();
    EXPECT_FALSE(window().openedFiles().contains(file("a.logic")->getUuid()));
}

} // namespace
