/*
 * Triggers the edit actions on real code and logic tabs and checks the text, the graph, the
 * clipboard and the action states that result. A test opens a document through the fixture, which
 * makes its page the current tab, because the actions work on whatever tab is current. state()
 * refreshes the actions before it reads them, so locks, selections and clipboard contents have to
 * be set up before that call. Answers to questions are queued in ScriptedPrompts before the action
 * that asks them is triggered. Undo following is checked separately, with two plain actions and a
 * follower of its own.
 */
#include "EditorsFixture.h"

#include "EditActions.h"
#include "EditorTabs.h"
#include "SourceEditor.h"
#include "UndoFollower.h"

#include <ContainerObject.h>
#include <LogicDocument.h>
#include <LogicEditor.h>
#include <ObjectNode.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ScriptedPrompts.h>
#include <WidgetDocument.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QStringList>
#include <QTemporaryDir>
#include <QUndoStack>

#include <string>

namespace {

// Indexed by EditActions::Id, so the order has to be that of the enum. A missing name would still
// compile and leave a null pointer at the end; a surplus one would not compile.
const char* const kNames[EditActions::IdCount] = {"Cut", "Copy", "Paste", "PasteConnected", "Delete", "SelectAll",
    "Find", "Replace", "FindNext", "FindPrevious", "ReplaceOne", "ReplaceAll"};

// Logic puts plain text on the clipboard as well as the logic format. That makes it possible to
// check that a code editor refuses a logic fragment even though it could read text from it.
enum class Clip {
    Empty,
    Text,
    Logic
};

void setClipboard(Clip clip)
{
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* data = new QMimeData;
    if (clip != Clip::Empty)
        data->setText(QStringLiteral("copied"));
    // The content is a dummy: the cases that use it look at enabled states and never paste, so the
    // presence of the format is enough.
    if (clip == Clip::Logic)
        data->setData(LogicDocument::clipboardFormat(), QByteArray("<not read here/>"));
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

// Adds an EditActions with two insert templates to the editors fixture: "Handler" asks two
// questions and "Plain" asks none. The base class is built first, so tabs and window exist when
// the actions are constructed from them.
class EditActionsTest : public EditorsFixture
{
protected:
    EditActionsTest()
        : actions(tabs.get(), &window)
    {
        TemplateEntry entry;
        entry.Name = QStringLiteral("Handler");
        entry.DisplayName = QStringLiteral("Handler");
        // Each option holds the placeholder in the template text, the question shown to the user
        // and the value offered as the answer.
        entry.Options = {{QStringLiteral("$NAME$"), QStringLiteral("Name"), QStringLiteral("onTick")},
            {QStringLiteral("$MS$"), QStringLiteral("Period"), QStringLiteral("100")}};
        TemplateEntry plain;
        plain.Name = QStringLiteral("Plain");
        plain.DisplayName = QStringLiteral("Plain");
        actions.setInsertTemplates({entry, plain});
        insertMenu = addActionSubMenu(
            QStringLiteral("Insert"), actions.insertTemplateActions(), actions.insertMenus(), &editMenu);
        // The tabs follow the project before a test opens anything, so files opened later get
        // their tabs without further calls.
        tabs->setProject(documents.projectLink());
    }
    // The clipboard outlives the fixture; what one test leaves there could enable Paste in the
    // next.
    ~EditActionsTest() override { QApplication::clipboard()->clear(); }

    // Opens a code file in a tab and returns its editor. open() has to come before the lookup,
    // which goes by the object the opened file holds. The file stays in the source member so that
    // a test can lock or close it; a second call replaces it there, while the first editor remains
    // usable through the returned pointer.
    SourceEditor* openSource(const QString& name, const QByteArray& text)
    {
        source = addSource(name, text);
        source->open();
        SourceEditor* editor = tabs->sourceEditor(source->getObject());
        tabWidget->setCurrentWidget(editor);
        return editor;
    }
    // Makes a graph with one node, kept in the node member for selecting. The tab holds the page
    // around the graph, so the page is made current while the editor inside it is returned.
    LogicEditor* openLogic()
    {
        logic = documents.logic(QStringLiteral("Rules.logic"));
        node = PanelDocuments::addNode(logic, QStringLiteral("TestAllKinds"), "Node");
        tabWidget->setCurrentWidget(tabs->editorPage(logic));
        return tabs->logicEditor(logic);
    }
    // The enabled actions, then "|" and the shown ones of those that hide
    // (a hidden action also reads as disabled).
    std::string state()
    {
        // Refreshing first makes the result describe the tab, lock, selection and clipboard of
        // this moment, not those of the last update.
        actions.updateEditActions();
        QStringList enabled;
        for (int id = 0; id < EditActions::IdCount; ++id)
            if (actions.action(EditActions::Id(id))->isEnabled())
                enabled << QLatin1String(kNames[id]);
        for (QAction* action : actions.insertTemplateActions())
            if (action->isEnabled())
                enabled << action->text();
        QStringList shown;
        // Visibility is read for these three and the insert menu alone; the other actions show up
        // in the first part when enabled.
        for (EditActions::Id id : {EditActions::PasteConnected, EditActions::Delete, EditActions::SelectAll})
            if (actions.action(id)->isVisible())
                shown << QLatin1String(kNames[id]);
        if (insertMenu->menuAction()->isVisible())
            shown << QStringLiteral("InsertMenu");
        // Both parts are always joined by " | ", so a locked logic tab gives "Copy | " with a
        // trailing blank, and no tab at all gives " | ".
        return (enabled.join(QLatin1Char(' ')) + QStringLiteral(" | ") + shown.join(QLatin1Char(' '))).toStdString();
    }

    EditActions actions;
    QMenu editMenu;
    QMenu* insertMenu = nullptr;
    QSharedPointer<ProjectFileResource> source;
    QSharedPointer<LogicDocument> logic;
    QSharedPointer<BaseObject> node;
};

// In a code tab, Cut, Copy, Delete and ReplaceOne depend on a selection, and Paste on text that
// does not come with the logic format. A lock leaves what does not alter the text and hides the
// insert menu. A logic tab offers neither searching nor templates, and PasteConnected is not shown
// in any of these cases.
TEST_F(EditActionsTest, EnabledAndShownByTabKindLockSelectionAndClipboard)
{
    struct Case
    {
        const char* name;
        // True opens a code file and false a logic document; the other columns then apply to
        // either kind.
        bool code;
        bool locked;
        bool selection;
        Clip clip;
        const char* expected;
    } const cases[] = {
        {"code, all there", true, false, true, Clip::Text,
            "Cut Copy Paste Delete SelectAll Find Replace FindNext FindPrevious ReplaceOne ReplaceAll Handler Plain | "
            "Delete SelectAll InsertMenu"},
        {"code, locked", true, true, true, Clip::Text, "Copy SelectAll Find FindNext FindPrevious | Delete SelectAll"},
        {"code, logic on the clipboard", true, false, false, Clip::Logic,
            "SelectAll Find Replace FindNext FindPrevious ReplaceAll Handler Plain | Delete SelectAll InsertMenu"},
        {"code, empty clipboard", true, false, false, Clip::Empty,
            "SelectAll Find Replace FindNext FindPrevious ReplaceAll Handler Plain | Delete SelectAll InsertMenu"},
        {"logic, all there", false, false, true, Clip::Logic, "Cut Copy Paste | "},
        {"logic, text on the clipboard", false, false, false, Clip::Text, " | "},
        {"logic, locked", false, true, true, Clip::Logic, "Copy | "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSharedPointer<ProjectFile> file;
        if (c.code) {
            SourceEditor* editor = openSource(QStringLiteral("main.c"), "int main;\n");
            ASSERT_TRUE(editor);
            if (c.selection)
                editor->setSelection(0, 0, 0, 3);
            file = source;
        } else {
            LogicEditor* editor = openLogic();
            ASSERT_TRUE(editor);
            if (c.selection)
                editor->syncSelectedWidgets({node});
            // The lock sits on the project file, and for a logic document that is its parent.
            file = logic->getParent().dynamicCast<ProjectFile>();
        }
        file->setLocked(c.locked);
        // Set after the tab is open and the selection made, just before the states are read, so
        // each case sees its own clipboard and not the previous one's.
        setClipboard(c.clip);
        EXPECT_EQ(state(), c.expected);
        // Unlocked and closed again, so the next case can open the same name afresh and the check
        // after the loop finds no tab.
        file->setLocked(false);
        file->close();
    }
    EXPECT_EQ(state(), " | ") << "no tab: nothing applies";
}

TEST_F(EditActionsTest, TextTravelsAsTextAndLogicAsLogic)
{
    SourceEditor* code = openSource(QStringLiteral("main.c"), "int main;\n");
    // Columns 0 to 3 are the word "int"; the blank behind it stays, which is why the text then
    // begins with a space.
    code->setSelection(0, 0, 0, 3);
    actions.action(EditActions::Cut)->trigger();
    EXPECT_EQ(code->text(), " main;\n");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    EXPECT_EQ(data->text(), "int");
    EXPECT_FALSE(data->hasFormat(LogicDocument::clipboardFormat()));
    // The blank after "Paste" keeps "PasteConnected" from being taken for it. The checks below
    // leave it out, since there neither of the two may be enabled.
    EXPECT_NE(state().find("Paste "), std::string::npos) << "text pastes into a code editor";

    LogicEditor* graph = openLogic();
    EXPECT_EQ(state().find("Paste"), std::string::npos) << "but not into a graph";
    graph->syncSelectedWidgets({node});
    actions.action(EditActions::Copy)->trigger();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(LogicDocument::clipboardFormat()));
    // Counted after the copy, so the difference of one comes from the paste alone.
    const int before = logic->getNodeContainer()->getChildren().size();
    actions.action(EditActions::Paste)->trigger();
    EXPECT_EQ(logic->getNodeContainer()->getChildren().size(), before + 1);
    ASSERT_EQ(graph->getSelectedNodes().size(), 1) << "the pasted node becomes the selection";
    // The selected node has to be the new object. If the original had merely stayed selected, the
    // size check before this would pass as well.
    EXPECT_NE(*graph->getSelectedNodes().begin(), node);

    // The code tab again: the logic fragment's plain text is not offered.
    tabWidget->setCurrentWidget(code);
    EXPECT_EQ(state().find("Paste"), std::string::npos);
    // Delete removes the selection, so selecting everything first empties the whole text.
    actions.action(EditActions::SelectAll)->trigger();
    actions.action(EditActions::Delete)->trigger();
    EXPECT_EQ(code->text(), "");
}

// A copy pasted where its original is comes beside it, on the screen and
// in the screen's logic, within the paste's one step; the next copy comes
// beside both.
TEST_F(EditActionsTest, PastedWidgetsComeBesideTheirOriginalsOnTheScreenAndInItsLogic)
{
    const QSharedPointer<WidgetDocument> page = documents.page(QStringLiteral("Screen.page"));
    const QSharedPointer<ContainerObject> widgets = page->getWidgetContainer();
    // The lamp is 60 wide and 40 high with its corner at 20, 30; the positions expected below are
    // worked out from these numbers.
    const QSharedPointer<BaseObject> lamp
        = PanelDocuments::addWidget(widgets, QStringLiteral("TestWidget"), "Lamp", 20, 30, 60, 40);
    tabWidget->setCurrentWidget(tabs->editorPage(page));
    LogicEditor* graph = tabs->logicEditor(page);
    ASSERT_TRUE(graph);
    graph->syncSelectedWidgets({lamp});
    actions.action(EditActions::Copy)->trigger();
    QUndoStack* stack = PanelDocuments::undoStackOf(page);
    // Original first, then the copies in the order they were pasted; the index in this list gives
    // the expected place.
    QList<QSharedPointer<BaseObject>> placed{lamp};
    // Both pastes use the one copy made above, so the second has to notice by itself that the
    // place beside the original is taken.
    for (int copy = 0; copy < 2; ++copy) {
        const QSet<QSharedPointer<BaseObject>> before = widgets->getChildren();
        actions.action(EditActions::Paste)->trigger();
        // The children are an unordered set, so the new widget is found as the difference between
        // the sets before and after the paste.
        const QList<QSharedPointer<BaseObject>> added = (widgets->getChildren() - before).values();
        ASSERT_EQ(added.size(), 1);
        placed.append(added.first());
    }
    for (int i = 0; i < placed.size(); ++i) {
        // Each copy goes one width and a gap of 8 further right: 20, then 88, then 156. The height
        // on the screen stays at 30.
        EXPECT_EQ(placed[i]->getProperty("_widgetX").toDouble(), 20 + i * (60 + 8)) << i;
        EXPECT_EQ(placed[i]->getProperty("_widgetY").toDouble(), 30) << i;
        for (int j = i + 1; j < placed.size(); ++j) {
            // The logic of the screen has nodes of its own for these widgets. Each pair is
            // compared once, and none of the three may overlap another.
            EXPECT_FALSE(graph->getNode(placed[i])->sceneBoundingRect().intersects(
                graph->getNode(placed[j])->sceneBoundingRect()))
                << i << " " << j;
        }
    }
    // Undoing moves the position in a QUndoStack but keeps the command, so the count must not
    // change. Going from three widgets to two in one undo shows that pasting and placing a copy
    // are a single command.
    const int steps = stack->count();
    stack->undo();
    EXPECT_EQ(widgets->getChildren().size(), 2);
    EXPECT_EQ(stack->count(), steps);
}

TEST_F(EditActionsTest, SearchesFollowThePanelsTermsAndClearItsFlag)
{
    // Plays the part of the search panel. The callbacks hold it by reference, so a change made
    // here is what the next action reads.
    SearchTerms terms;
    terms.find = QStringLiteral("x");
    terms.changed = true;
    int restarts = 0;
    actions.searchTerms = [&terms] { return terms; };
    // Clears the flag once a restart is reported. If it stayed set, the following searches would
    // start at the top again and ReplaceOne would find without replacing.
    actions.searchRestarted = [&] {
        ++restarts;
        terms.changed = false;
    };
    QStringList reports;
    QObject::connect(&actions, &EditActions::searchReport, [&reports](const QString& text) { reports << text; });
    SourceEditor* code = openSource(QStringLiteral("main.c"), "x = 1;\nx = 2;\n");
    // The end of the last line: there is no "x" below it, so the match found next can only come
    // from a start at the top.
    code->setCursorPosition(1, 6);

    actions.action(EditActions::FindNext)->trigger();
    EXPECT_EQ(code->selectedText(), "x");
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(terms.changed);
    // The replacement changes but the flag stays cleared, so the match found by FindNext still
    // counts and is replaced by the very next call.
    terms.replace = QStringLiteral("y");
    actions.replaceOne();
    EXPECT_EQ(code->text(), "y = 1;\nx = 2;\n");
    actions.replaceOne();
    // The call before this one replaced the last "x". This one has nothing left to find, so it
    // leaves the text alone and reports the failure.
    actions.replaceOne();
    EXPECT_EQ(code->text(), "y = 1;\ny = 2;\n");
    EXPECT_EQ(reports.last(), "\"x\" was not found");
    EXPECT_EQ(restarts, 1);
    // The terms do not ask for matching case, so "Y" finds both "y". Each is replaced by the same
    // letter, which leaves the text as it was; only the report shows that two were handled.
    terms.find = QStringLiteral("Y");
    actions.replaceAll();
    EXPECT_EQ(code->text(), "y = 1;\ny = 2;\n") << "replace row only: the case rule holds";
    EXPECT_EQ(reports.last(), "2 occurrence(s) replaced");
}

TEST_F(EditActionsTest, TemplatesAreInsertedAtTheCursorUnlessAQuestionIsCancelled)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("Handler.c")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // $NAME$ and $MS$ are filled from the answers, and $(BaseName) becomes "main" from main.c. The
    // lower-case $(basename) has to stay as it is, since the name is matched with its case.
    file.write("void $(BaseName)_$NAME$(void) { /* every $MS$ ms, $(basename) */ }\n");
    file.close();
    QFile plain(folder.filePath(QStringLiteral("Plain.c")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // The two escaped bytes are one character in UTF-8; it comes out right only if the template is
    // read as UTF-8.
    plain.write("/* \xc2\xb5s */");
    plain.close();
    // Points the template lookup at the temporary folder. The slash at the end belongs to the
    // value and appears again in the error text checked below.
    qputenv("KRO30_TEMPLATES", (folder.path() + QLatin1Char('/')).toUtf8());

    struct Case
    {
        const char* name;
        // Index into the insert actions, in the order given to setInsertTemplates(): 0 is Handler,
        // 1 is Plain.
        int action;
        QList<PromptAnswer> answers;
        int asked;
        const char* text;
    };
    auto answer = [](const char* text, bool accepted) {
        PromptAnswer a;
        a.text = QString::fromUtf8(text);
        a.accepted = accepted;
        return a;
    };
    // Cancelling ends the questions at once, so a refusal of the first gives one prompt and not
    // two. The answers given before a cancelled question are dropped, and nothing is inserted.
    const Case cases[] = {
        {"both answered", 0, {answer("tick", true), answer("250", true)}, 2,
            "int a;\nvoid main_tick(void) { /* every 250 ms, $(basename) */ }\n"},
        {"second question cancelled", 0, {answer("tick", true), answer("", false)}, 2, "int a;\n"},
        {"first question cancelled", 0, {answer("", false)}, 1, "int a;\n"},
        {"no options", 1, {}, 0, "int a;\n/* \xc2\xb5s */"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceEditor* code = openSource(QStringLiteral("main.c"), "int a;\n");
        code->setCursorPosition(1, 0);
        ScriptedPrompts prompts;
        // The answers have to be queued before the trigger, because the questions are asked and
        // answered while it runs.
        for (const PromptAnswer& a : c.answers)
            prompts.text(a.text, a.accepted);
        state();
        actions.insertTemplateActions()[c.action]->trigger();
        EXPECT_EQ(prompts.asked().size(), c.asked);
        if (c.asked > 0) {
            EXPECT_EQ(prompts.asked()[0].title, "Handler");
            EXPECT_EQ(prompts.asked()[0].text, "Name");
            EXPECT_EQ(prompts.asked()[0].value, "onTick");
        }
        EXPECT_EQ(code->text(), QString::fromUtf8(c.text));
        // Closed so that the next case starts with the original text and not with what this one
        // inserted.
        source->close();
    }

    // A missing file: the box, then the questions, and an empty text.
    QFile::remove(folder.filePath(QStringLiteral("Handler.c")));
    SourceEditor* code = openSource(QStringLiteral("main.c"), "int a;\n");
    // The error box takes its title from the window, so a recognisable title is set before the
    // action runs.
    window.setWindowTitle(QStringLiteral("Designer Title"));
    ScriptedPrompts prompts;
    prompts.button(QMessageBox::Ok).text("tick").text("250");
    state();
    actions.insertTemplateActions()[0]->trigger();
    // One box and two questions: the failure to read the file does not stop the prompts.
    ASSERT_EQ(prompts.asked().size(), 3);
    EXPECT_EQ(prompts.asked()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompts.asked()[0].title, "Designer Title");
    EXPECT_EQ(prompts.asked()[0].text,
        QStringLiteral("Unable to read file 'Handler.c' from folder '%1/'").arg(folder.path()));
    EXPECT_EQ(code->text(), "int a;\n");
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    qunsetenv("KRO30_TEMPLATES");
}

TEST_F(EditActionsTest, TheContextMenuAlwaysShowsInsertWithTheEditMenusEntries)
{
    SourceEditor* code = openSource(QStringLiteral("main.c"), "int a;\n");
    source->setLocked(true);
    state();
    QMenu context;
    actions.addContextInsertMenu(&context);
    ASSERT_EQ(context.actions().size(), 1);
    QMenu* insert = context.actions()[0]->menu();
    ASSERT_TRUE(insert);
    EXPECT_TRUE(context.actions()[0]->isVisible());
    // Both menus hold the very same actions, so disabling one in the edit menu disables it here
    // too. Only the menu entry around them differs: hidden there, visible here.
    EXPECT_EQ(insert->actions(), actions.insertTemplateActions());
    EXPECT_FALSE(insert->actions()[0]->isEnabled()) << "locked: present, but disabled";
    EXPECT_FALSE(insertMenu->menuAction()->isVisible());
    ScriptedPrompts prompts;
    // Called directly, past the disabled action, so the refusal cannot come from the menu. Plain
    // has no options, which is why no answers are queued.
    actions.insertTemplate(TemplateEntry{QStringLiteral("Plain"), QStringLiteral("Plain"), {}});
    EXPECT_EQ(code->text(), "int a;\n") << "a read-only editor takes no template";
}

TEST_F(EditActionsTest, UndoAndRedoFollowTheCurrentCodeEditorOnly)
{
    QAction undo(QStringLiteral("Undo"), nullptr);
    QAction redo(QStringLiteral("Redo"), nullptr);
    // The follower sets the enabled state of the two actions; what happens when they are triggered
    // is connected further down.
    UndoFollower follower(&undo, &redo);
    SourceEditor* first = openSource(QStringLiteral("a.c"), "a\n");
    SourceEditor* second = openSource(QStringLiteral("b.c"), "b\n");
    QUndoStack stack;
    // The stack stays empty throughout, so the changes in the states below come from the edits in
    // the code editor.
    follower.setSource(&stack, first);
    EXPECT_FALSE(undo.isEnabled());
    first->insert(QStringLiteral("x"));
    EXPECT_TRUE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());
    QObject::connect(&undo, &QAction::triggered, &follower, &UndoFollower::undo);
    QObject::connect(&redo, &QAction::triggered, &follower, &UndoFollower::redo);
    undo.trigger();
    EXPECT_EQ(first->text(), "a\n");
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_TRUE(redo.isEnabled());
    redo.trigger();
    // The text was inserted at the start of the line, so redoing gives "xa" again.
    EXPECT_EQ(first->text(), "xa\n");

    // The first editor still has a step to undo at this point; the action is disabled because the
    // second one has none.
    follower.setSource(nullptr, second);
    EXPECT_FALSE(undo.isEnabled());
    first->insert(QStringLiteral("y"));
    EXPECT_FALSE(undo.isEnabled()) << "the editor no longer current changes nothing";
    second->insert(QStringLiteral("z"));
    EXPECT_TRUE(undo.isEnabled());
}

} // namespace
