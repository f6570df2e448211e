#pragma once

#include "designereditors_export.h"

#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <QString>

// What the Find and Replace panel asks for: the texts, the case rule and
// whether the user changed the search since it last started afresh.
struct SearchTerms
{
    QString find;
    QString replace;
    bool matchCase = false;
    bool changed = false;
};

// The text search of the code editors. It remembers the editor it last
// searched and the direction it went, so that Find Next and Find Previous
// continue from the match shown; a changed search or another editor starts
// afresh. The editor is not owned.
class DESIGNEREDITORS_EXPORT CodeSearch
{
public:
    // Each returns true when a match was found and selected. `restarted`
    // (when given) tells whether the search began afresh, so that the caller
    // clears its changed flag.
    bool findNext(QsciScintilla* editor, const SearchTerms& terms, bool* restarted = nullptr);
    bool findPrevious(QsciScintilla* editor, const SearchTerms& terms, bool* restarted = nullptr);
    // Replaces the match shown by the last search of this editor (none when
    // the search changed or another editor was searched), then finds the
    // next one.
    bool replaceOne(QsciScintilla* editor, const SearchTerms& terms, bool* restarted = nullptr);
    // Replaces every occurrence in the editor's text in one undoable step;
    // the number replaced. The search state is left as it was.
    static int replaceAll(QsciScintilla* editor, const SearchTerms& terms);

    bool searchingForward() const { return m_Forward; }
    QsciScintilla* lastEditor() const { return m_LastEditor; }

private:
    bool startsAfresh(QsciScintilla* editor, const SearchTerms& terms) const;
    static bool findFrom(QsciScintilla* editor, const SearchTerms& terms, bool forward, int position);

    bool m_Forward = true;
    QPointer<QsciScintilla> m_LastEditor;
};
