/*
 * Passes the stub writer's calls on to the current code editor, held in a QPointer that turns null
 * when the editor is deleted. Insertions need a writable editor, while a selection is first
 * converted from text offsets to line and byte pairs.
 */
#include "SourceStubEditor.h"

#include <SourceEditor.h>

namespace {

// The editor counts in bytes of UTF-8 within a line; the stub writer in
// characters of the whole text.
void lineAndIndex(const QString& text, int position, int* line, int* index)
{
    const QString before = text.left(position);
    *line = before.count(QLatin1Char('\n'));
    const int lineStart = before.lastIndexOf(QLatin1Char('\n')) + 1;
    *index = before.mid(lineStart).toUtf8().size();
}

} // namespace

SourceStubEditor::SourceStubEditor(std::function<void(SourceEditor*)> showTab)
    : m_ShowTab(std::move(showTab))
{ }

void SourceStubEditor::bringToFront()
{
    if (m_Editor && m_ShowTab)
        m_ShowTab(m_Editor);
}

QString SourceStubEditor::text() const
{
    return m_Editor ? m_Editor->text() : QString();
}

void SourceStubEditor::insertAtCursor(const QString& text)
{
    if (m_Editor && !m_Editor->isReadOnly())
        m_Editor->insert(text);
}

void SourceStubEditor::appendAtEnd(const QString& text)
{
    if (m_Editor && !m_Editor->isReadOnly())
        m_Editor->append(text);
}

void SourceStubEditor::select(int position, int length)
{
    if (!m_Editor)
        return;
    const QString all = m_Editor->text();
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    lineAndIndex(all, position, &lineFrom, &indexFrom);
    lineAndIndex(all, position + length, &lineTo, &indexTo);
    m_Editor->setSelection(lineFrom, indexFrom, lineTo, indexTo);
    m_Editor->ensureLineVisible(lineFrom);
}
