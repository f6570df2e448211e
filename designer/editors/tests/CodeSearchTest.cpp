/*
 * Checks where searching and replacing land in real QsciScintilla editors that hold a few short
 * lines of text. Search terms are built by terms(), and the outcome is read back from the editor's
 * selection, which selected() reduces to its start position. Calls within a test build on one
 * another: a CodeSearch remembers the last editor and direction, so a call whose terms are not
 * flagged as changed goes on from the match the previous call selected. Replacing everything is
 * static and keeps no such state, so it is tested apart from the fixture, with a new editor for
 * each run.
 */
#include "CodeSearch.h"

#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

#include <QString>

namespace {

// Where the selection starts, as "line:index", or "-" for none.
QString selected(QsciScintilla& editor)
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    editor.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // QsciScintilla gives -1 for all four values when nothing is selected, hence the sign test.
    // The end is dropped, so an expected "1:0" says nothing about the length of the match.
    if (lineFrom < 0 || !editor.hasSelectedText())
        return QStringLiteral("-");
    return QStringLiteral("%1:%2").arg(lineFrom).arg(indexFrom);
}

// The defaults describe a repeated click on the same search: changed stays false, so the search
// may continue instead of restarting.
SearchTerms terms(const QString& find, bool changed = false, bool matchCase = false, const QString& replace = {})
{
    SearchTerms result;
    result.find = find;
    result.replace = replace;
    result.matchCase = matchCase;
    result.changed = changed;
    return result;
}

class CodeSearchTest : public ::testing::Test
{
protected:
    CodeSearchTest() { editor.setText(QStringLiteral("int a;\nint b;\nint c;\n")); }

    QsciScintilla editor;
    CodeSearch search;
};

TEST_F(CodeSearchTest, FindNextStartsAtTheTopWhenTheSearchChangedAndThenContinues)
{
    // From here a search that started at the cursor would find 2:0; a result of 0:0 therefore
    // proves the restart at the top.
    editor.setCursorPosition(2, 0);
    bool restarted = false;
    EXPECT_TRUE(search.findNext(&editor, terms(QStringLiteral("int"), true), &restarted));
    EXPECT_TRUE(restarted);
    EXPECT_EQ(selected(editor), "0:0");
    EXPECT_TRUE(search.findNext(&editor, terms(QStringLiteral("int")), &restarted));
    EXPECT_FALSE(restarted);
    EXPECT_EQ(selected(editor), "1:0");

    // The user changed the text between two clicks: from the top again.
    EXPECT_TRUE(search.findNext(&editor, terms(QStringLiteral("in"), true), &restarted));
    EXPECT_TRUE(restarted);
    EXPECT_EQ(selected(editor), "0:0");
    // The restart output can be left out. These two calls move from 0:0 over 1:0 to 2:0, which
    // leaves no match below for the last one.
    EXPECT_TRUE(search.findNext(&editor, terms(QStringLiteral("in"))));
    EXPECT_TRUE(search.findNext(&editor, terms(QStringLiteral("in"))));
    EXPECT_EQ(selected(editor), "2:0");
    // No wrap-around at the end.
    EXPECT_FALSE(search.findNext(&editor, terms(QStringLiteral("in"))));
}

TEST_F(CodeSearchTest, AFreshBackwardSearchStartsAtTheCursor)
{
    // Column 3 is the end of "int" on the last line. A match that ends exactly at the cursor
    // counts as lying before it, so the first result is 2:0 and not 1:0.
    editor.setCursorPosition(2, 3);
    bool restarted = false;
    ASSERT_TRUE(search.findPrevious(&editor, terms(QStringLiteral("int"), true), &restarted));
    // A fresh backward search also reports a restart, although it begins at the cursor and not at
    // an end of the text.
    EXPECT_TRUE(restarted);
    EXPECT_FALSE(search.searchingForward());
    EXPECT_EQ(selected(editor), "2:0");
    EXPECT_TRUE(search.findPrevious(&editor, terms(QStringLiteral("int"))));
    EXPECT_EQ(selected(editor), "1:0");
    EXPECT_TRUE(search.findPrevious(&editor, terms(QStringLiteral("int"))));
    EXPECT_EQ(selected(editor), "0:0");
    EXPECT_FALSE(search.findPrevious(&editor, terms(QStringLiteral("int"))));
}

TEST_F(CodeSearchTest, ChangingDirectionContinuesFromTheMatchShown)
{
    const SearchTerms fresh = terms(QStringLiteral("int"), true);
    const SearchTerms same = terms(QStringLiteral("int"));
    ASSERT_TRUE(search.findNext(&editor, fresh));
    ASSERT_TRUE(search.findNext(&editor, same));
    EXPECT_EQ(selected(editor), "1:0");
    // Backward from the match shown: the one above, not the same again.
    EXPECT_TRUE(search.findPrevious(&editor, same));
    EXPECT_EQ(selected(editor), "0:0");
    // Forward again from the cursor: the next one below.
    EXPECT_TRUE(search.findNext(&editor, same));
    EXPECT_EQ(selected(editor), "1:0");
    EXPECT_TRUE(search.searchingForward());
}

TEST_F(CodeSearchTest, AnotherEditorAndTheCaseRuleAreHonoured)
{
    QsciScintilla other;
    // The two lines differ in the case of their first word, so the line of the match tells whether
    // case was respected: 1:0 if it was, 0:0 if not.
    other.setText(QStringLiteral("Int x;\nint y;\n"));
    ASSERT_TRUE(search.findNext(&editor, terms(QStringLiteral("int"), true)));
    ASSERT_TRUE(search.findNext(&editor, terms(QStringLiteral("int"))));
    // Not the editor searched last: from its top, whatever the flag says.
    bool restarted = false;
    EXPECT_TRUE(search.findNext(&other, terms(QStringLiteral("int"), false, true), &restarted));
    EXPECT_TRUE(restarted);
    EXPECT_EQ(selected(other), "1:0") << "\"Match case\" skips Int";
    EXPECT_EQ(search.lastEditor(), &other);
    EXPECT_TRUE(search.findNext(&other, terms(QStringLiteral("INT"), true, false)));
    EXPECT_EQ(selected(other), "0:0");
    EXPECT_FALSE(search.findNext(&other, terms(QString(), true))) << "an empty text finds nothing";
}

TEST_F(CodeSearchTest, ReplaceOnlyReplacesAMatchFoundInThisEditor)
{
    const SearchTerms fresh = terms(QStringLiteral("int"), true, false, QStringLiteral("long"));
    const SearchTerms same = terms(QStringLiteral("int"), false, false, QStringLiteral("long"));
    // No search yet in this editor: Replace only finds the first match.
    editor.setSelection(1, 4, 1, 5);
    EXPECT_TRUE(search.replaceOne(&editor, same));
    EXPECT_EQ(editor.text(), "int a;\nint b;\nint c;\n");
    EXPECT_EQ(selected(editor), "0:0");
    // Now the match shown is replaced and the next one shown.
    EXPECT_TRUE(search.replaceOne(&editor, same));
    EXPECT_EQ(editor.text(), "long a;\nint b;\nint c;\n");
    EXPECT_EQ(selected(editor), "1:0");
    // A changed search replaces nothing: it starts again at the top.
    EXPECT_TRUE(search.replaceOne(&editor, fresh));
    EXPECT_EQ(editor.text(), "long a;\nint b;\nint c;\n");
    EXPECT_EQ(selected(editor), "1:0");
}

TEST(CodeSearchReplaceAllTest, CaseRulesAndRefusals)
{
    struct Case
    {
        const char* name;
        const char* find;
        bool matchCase;
        bool readOnly;
        int count;
        const char* after;
    } const cases[] = {
        {"any case", "ab", false, false, 3, "x x x c"},
        {"match case", "ab", true, false, 1, "x Ab AB c"},
        {"no match", "zz", false, false, 0, "ab Ab AB c"},
        {"empty find text", "", false, false, 0, "ab Ab AB c"},
        {"read-only editor", "ab", false, true, 0, "ab Ab AB c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QsciScintilla editor;
        editor.setText(QStringLiteral("ab Ab AB c"));
        editor.setReadOnly(c.readOnly);
        CodeSearch search;
        EXPECT_EQ(CodeSearch::replaceAll(&editor, terms(QString::fromUtf8(c.find), false, c.matchCase, "x")), c.count);
        EXPECT_EQ(editor.text(), QString::fromUtf8(c.after));
        EXPECT_EQ(search.lastEditor(), nullptr) << "the search state is not touched";
    }
}

TEST(CodeSearchReplaceAllTest, IsOneUndoableStep)
{
    QsciScintilla editor;
    editor.setText(QStringLiteral("aaa\naaa\n"));
    editor.setModified(false);
    // Matches do not overlap and replaced text is not searched again: in "aaa" the first two
    // letters become "b", the single "a" left is no match, and each line counts once.
    ASSERT_EQ(CodeSearch::replaceAll(&editor, terms(QStringLiteral("aa"), false, false, QStringLiteral("b"))), 2);
    EXPECT_EQ(editor.text(), "ba\nba\n");
    // One undo has to bring back both lines, so the two replacements must form a single undo
    // action.
    editor.undo();
    EXPECT_EQ(editor.text(), "aaa\naaa\n");
}

} // namespace
