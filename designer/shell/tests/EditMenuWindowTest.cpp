/*
 * Runs the Edit menu of a main window through one long scenario: entries without and with a code
 * editor, find and replace, undo, template insertion, and a locked resource. The steps share one
 * project, one source file and its editor, and they depend on their order, since the text and
 * cursor that one step leaves are the start of the next.
 */
#include "ProjectFixture.h"

#include <DlgFindReplace.h>
#include <EditActions.h>
#include <EditorTabs.h>
#include <ProjectFileResource.h>
#include <ScriptedPrompts.h>
#include <SourceEditor.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

namespace {

using EditMenuWindowTest = ProjectFixture;

// ASSERT_TRUE needs a function returning void, and a failure leaves this helper but not the
// calling test. The file is flushed and closed when it goes out of scope.
void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Goes through hidden entries too, which is how Insert can still be found once the lock has hidden
// it; nullptr if no text matches.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

TEST_F(EditMenuWindowTest, TheEditMenuDrivesTheCurrentCodeEditor)
{
    writeSettings("Template.config",
        "<Templates><InsertTemplate Name=\"Loop\" DisplayName=\"Loop\">"
        "<Option Marker=\"$N$\" DisplayName=\"Count\" Default=\"8\"/>"
        "</InsertTemplate></Templates>");
    const QString templates = path("Templates/");
    QDir().mkpath(templates);
    // The variable belongs to the whole process, so the test unsets it at the end. Until then it
    // also serves the readTextFile() check, which names it.
    qputenv("KRO30_TEMPLATES", templates.toUtf8());
    write(path("Templates/Loop.c"), "for (i = 0; i < $N$; ++i) /* $(BaseName) */\n");
    window().openProject(writeProject("Demo.kro"));
    settle();
    ASSERT_TRUE(window().project());

    QMenu* edit = menu("Edit");
    ASSERT_TRUE(edit);
    // No tab yet: Delete and Select All and the Insert sub-menu are hidden.
    EXPECT_EQ(texts(edit->actions()),
        QStringList({"Undo", "Redo", "-", "Cut", "Copy", "Paste", "-", "-", "Find", "Replace", "-"}));

    write(path("main.c"), "int count;\nint Count;\n");
    auto resource = library()->createObject("_ProjectFileResource").dynamicCast<ProjectFileResource>();
    resource->setFileName(root(), path("main.c"));
    root()->add(resource);
    resource->open();
    // The resource gets its object while open and is then closed and opened again, so the second
    // open() runs with the _SourceFile already in place.
    resource->setObject(library()->createObject("_SourceFile"));
    resource->close();
    resource->open();
    settle();
    SourceEditor* code = window().documentTabs()->sourceEditor(resource->getObject());
    ASSERT_TRUE(code);
    window().documentTabs()->tabWidget()->setCurrentWidget(code);
    settle();
    EXPECT_EQ(texts(edit->actions()),
        QStringList({"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All", "-", "Find", "Replace",
            "-", "Insert"}));

    // Typing into the Find field restarts the search at the top.
    code->setCursorPosition(1, 4);
    entry(edit, "Replace")->trigger();
    DlgFindReplace* panel = window().findReplacePanel();
    panel->findField()->insert("count"); // as typed: a user edit
    EXPECT_TRUE(panel->searchChanged());
    window().editActions()->action(EditActions::FindNext)->trigger();
    EXPECT_EQ(code->selectedText(), "count");
    int line = -1, index = -1;
    code->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 0);
    EXPECT_FALSE(panel->searchChanged());

    // Replace All without "Match case", then Undo puts the text back.
    panel->replaceField()->setText("total");
    window().editActions()->action(EditActions::ReplaceAll)->trigger();
    EXPECT_EQ(code->text(), "int total;\nint total;\n");
    QAction* undo = entry(edit, "Undo");
    ASSERT_TRUE(undo->isEnabled());
    // One undo must bring back both words, so Replace All has to count as a single undo step.
    undo->trigger();
    EXPECT_EQ(code->text(), "int count;\nint Count;\n");
    EXPECT_TRUE(entry(edit, "Redo")->isEnabled());

    // Edit > Insert asks for the option and inserts at the cursor.
    QMenu* insert = entry(edit, "Insert")->menu();
    ASSERT_TRUE(insert);
    code->setCursorPosition(2, 0);
    {
        ScriptedPrompts prompts;
        // The option's default is 8; answering 4 makes the inserted text show that the answer was
        // used.
        prompts.text("4");
        entry(insert, "Loop")->trigger();
        EXPECT_EQ(prompts.pending(), 0);
    }
    // $N$ became the answer 4, and $(BaseName) became main, from main.c.
    EXPECT_EQ(code->text(), "int count;\nint Count;\nfor (i = 0; i < 4; ++i) /* main */\n");

    // Locked: Insert goes, Copy stays.
    code->selectAll(true);
    resource->setLocked(true);
    window().editActions()->updateEditActions();
    EXPECT_FALSE(entry(edit, "Insert")->isVisible());
    // All the text is selected here, so a lack of selection cannot be what disables Cut.
    EXPECT_FALSE(entry(edit, "Cut")->isEnabled());
    EXPECT_TRUE(entry(edit, "Copy")->isEnabled());

    // A missing file is reported in a box with the window's title.
    ScriptedPrompts prompts;
    EXPECT_EQ(window().readTextFile("KRO30_TEMPLATES", "Missing.c"), "");
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].title, window().windowTitle());
    qunsetenv("KRO30_TEMPLATES");
}

} // namespace
