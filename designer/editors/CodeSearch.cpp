#include "CodeSearch.h"

#include <Qsci/qsciscintilla.h>

namespace {

int cursorPosition(QsciScintilla* editor)
{
    return int(editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS));
}

} // namespace

bool CodeSearch::startsAfresh(QsciScintilla* editor, const SearchTerms& terms) const
{
    return terms.changed || editor != m_LastEditor;
}

bool CodeSearch::findFrom(QsciScintilla* editor, const SearchTerms& terms, bool forward, int position)
{
    if (terms.find.isEmpty())
        return false;
    int line = 0;
    int index = 0;
    editor->lineIndexFromPosition(position, &line, &index);
    // Plain text, no whole words, no wrap-around; the match is shown.
    return editor->findFirst(terms.find, false, terms.matchCase, false, false, forward, line, index, true);
}

bool CodeSearch::findNext(QsciScintilla* editor, const SearchTerms& terms, bool* restarted)
{
    if (restarted)
        *restarted = false;
    if (!editor)
        return false;
    if (startsAfresh(editor, terms)) {
        m_LastEditor = editor;
        m_Forward = true;
        if (restarted)
            *restarted = true;
        return findFrom(editor, terms, true, 0);
    }
    if (!m_Forward) {
        m_Forward = true;
        return findFrom(editor, terms, true, cursorPosition(editor));
    }
    return editor->findNext();
}

bool CodeSearch::findPrevious(QsciScintilla* editor, const SearchTerms& terms, bool* restarted)
{
    if (restarted)
        *restarted = false;
    if (!editor)
        return false;
    if (startsAfresh(editor, terms)) {
        m_LastEditor = editor;
        m_Forward = false;
        if (restarted)
            *restarted = true;
        // A fresh backward search looks above the cursor: from the top it
        // could never find anything.
        return findFrom(editor, terms, false, cursorPosition(editor));
    }
    if (m_Forward) {
        m_Forward = false;
        // One character back, so that the match just found forward (the
        // cursor stands at its end) is not found again.
        const int position = cursorPosition(editor);
        const int before = int(editor->SendScintilla(QsciScintilla::SCI_POSITIONBEFORE, long(position)));
        return findFrom(editor, terms, false, before);
    }
    return editor->findNext();
}

bool CodeSearch::replaceOne(QsciScintilla* editor, const SearchTerms& terms, bool* restarted)
{
    if (!editor)
        return false;
    if (!startsAfresh(editor, terms) && !editor->isReadOnly() && editor->hasSelectedText())
        editor->replace(terms.replace);
    return findNext(editor, terms, restarted);
}

int CodeSearch::replaceAll(QsciScintilla* editor, const SearchTerms& terms)
{
    // An empty Find text would put the replacement between every character.
    if (!editor || editor->isReadOnly() || terms.find.isEmpty())
        return 0;
    const Qt::CaseSensitivity sensitivity = terms.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString text = editor->text();
    int count = 0;
    for (int at = text.indexOf(terms.find, 0, sensitivity); at >= 0;
         at = text.indexOf(terms.find, at + terms.find.size(), sensitivity))
        ++count;
    if (count == 0)
        return 0;
    text.replace(terms.find, terms.replace, sensitivity);
    // Through the selection rather than setText, which would empty the
    // editor's undo history: Replace All stays one step the user can undo.
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    editor->beginUndoAction();
    editor->selectAll(true);
    editor->replaceSelectedText(text);
    editor->endUndoAction();
    editor->setCursorPosition(line, index);
    return count;
}
