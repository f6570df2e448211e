/*
 * Writes at the end of the document through a cursor of its own, then hands that cursor to the
 * view so it scrolls along. Without a view the calls do nothing.
 */
#include "BuildOutputView.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void BuildOutputView::clear()
{
    if (m_View)
        m_View->clear();
}

void BuildOutputView::appendLine(const QString& line)
{
    if (!m_View)
        return;
    QTextCursor cursor(m_View->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already holds one block, which takes the first line.
    if (!m_View->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    m_View->setTextCursor(cursor);
    m_View->ensureCursorVisible();
}

void BuildOutputView::appendProgress(const QString& text)
{
    if (!m_View)
        return;
    if (!m_View->document()->lastBlock().text().contains(QLatin1Char('%'))) {
        appendLine(text);
        return;
    }
    QTextCursor cursor(m_View->document());
    cursor.movePosition(QTextCursor::End);
    // The selection makes insertText replace the paragraph, so "40%" gives way to "60%".
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    m_View->setTextCursor(cursor);
    m_View->ensureCursorVisible();
}
