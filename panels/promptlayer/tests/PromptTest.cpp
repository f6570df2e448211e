/*
 * Checks that questions put through Prompt reach a ScriptedPrompts object instead of the screen.
 * The tests queue answers, ask through the static functions, then compare both the returned values
 * and the recorded requests. The responder is shared by the whole process, so each script lives in
 * a scope that ends before the next test begins.
 */
#include "Prompt.h"

#include "ScriptedPrompts.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(PromptTest, ScriptedAnswersAreGivenInOrderAndEveryQuestionIsKept)
{
    QWidget parent;
    // Must exist before the first question: with no responder installed, a real dialog would open
    // and wait for a user.
    ScriptedPrompts prompts;
    prompts.button(QMessageBox::Save)
        .path(QStringLiteral("/tmp/a.kro"))
        .text(QStringLiteral("Name"))
        .result(QDialog::Accepted);

    EXPECT_EQ(Prompt::question(&parent, QStringLiteral("Close"), QStringLiteral("Save changes?"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save),
        QMessageBox::Save);
    EXPECT_EQ(Prompt::saveFileName(
                  &parent, QStringLiteral("Save As"), QStringLiteral("/tmp"), QStringLiteral("Projects (*.kro)")),
        QStringLiteral("/tmp/a.kro"));
    // Starts as the opposite of the expected result, so the check proves that the call wrote it.
    bool ok = false;
    EXPECT_EQ(Prompt::text(&parent, QStringLiteral("Rename"), QStringLiteral("New name:"), QStringLiteral("Old"), &ok),
        QStringLiteral("Name"));
    EXPECT_TRUE(ok);
    QDialog dialog(&parent);
    dialog.setWindowTitle(QStringLiteral("Settings"));
    EXPECT_EQ(Prompt::exec(&dialog), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());

    // Stops the test on a wrong count, since the at() calls below need all four entries.
    ASSERT_EQ(prompts.asked().size(), 4);
    const PromptRequest& first = prompts.asked().at(0);
    EXPECT_EQ(first.kind, PromptRequest::Message);
    // The caller passes no icon; question() itself has to supply it.
    EXPECT_EQ(first.icon, QMessageBox::Question);
    EXPECT_EQ(first.title, QStringLiteral("Close"));
    EXPECT_EQ(first.text, QStringLiteral("Save changes?"));
    EXPECT_EQ(first.defaultButton, QMessageBox::Save);
    EXPECT_EQ(first.parent, &parent);
    EXPECT_EQ(prompts.asked().at(1).filter, QStringLiteral("Projects (*.kro)"));
    EXPECT_EQ(prompts.asked().at(2).value, QStringLiteral("Old"));
    // exec() receives only the dialog, so this title has to come from its window title.
    EXPECT_EQ(prompts.asked().at(3).title, QStringLiteral("Settings"));
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.unanswered(), 0);
}

TEST(PromptTest, AnUnscriptedQuestionIsRefusedNotShown)
{
    ScriptedPrompts prompts;
    // With nothing queued the refusing button is expected: No from the default Yes and No, Cancel
    // from Ok and Cancel below.
    EXPECT_EQ(Prompt::question(nullptr, QStringLiteral("Q"), QStringLiteral("Sure?")), QMessageBox::No);
    EXPECT_EQ(
        Prompt::warning(nullptr, QStringLiteral("W"), QStringLiteral("Careful"), QMessageBox::Ok | QMessageBox::Cancel),
        QMessageBox::Cancel);
    EXPECT_TRUE(Prompt::openFileName(nullptr, QStringLiteral("Open"), QString(), QString()).isEmpty());
    EXPECT_TRUE(Prompt::openFileNames(nullptr, QStringLiteral("Open"), QString(), QString()).isEmpty());
    EXPECT_TRUE(Prompt::existingDirectory(nullptr, QStringLiteral("Folder"), QString()).isEmpty());
    bool ok = true;
    EXPECT_TRUE(Prompt::text(nullptr, QStringLiteral("T"), QStringLiteral("L"), QStringLiteral("v"), &ok).isEmpty());
    EXPECT_FALSE(ok);
    QDialog dialog;
    EXPECT_EQ(Prompt::exec(&dialog), QDialog::Rejected);
    // One question, one warning, three file dialogs, one text and one exec make seven.
    EXPECT_EQ(prompts.unanswered(), 7);
}

// Nested scripts must unwind like a stack: the end of the inner one brings back the outer one, not
// null.
TEST(PromptTest, ResponderIsRestoredWhenAScriptEnds)
{
    EXPECT_EQ(Prompt::responder(), nullptr);
    {
        ScriptedPrompts outer;
        {
            ScriptedPrompts inner;
            EXPECT_EQ(Prompt::responder(), &inner);
        }
        EXPECT_EQ(Prompt::responder(), &outer);
    }
    EXPECT_EQ(Prompt::responder(), nullptr);
}

} // namespace
