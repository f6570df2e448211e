/*
 * Connects the change signals of the current stack and editor to refresh(), which works out both
 * actions' state anew from whatever sources are set. Because it trusts no signal argument, a late
 * or repeated call does no harm.
 */
#include "UndoFollower.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QUndoStack>

UndoFollower::UndoFollower(QAction* undo, QAction* redo, QObject* parent)
    : QObject(parent)
    , m_Undo(undo)
    , m_Redo(redo)
{ }

void UndoFollower::setSource(QUndoStack* stack, QsciScintilla* editor)
{
    // Old connections go first; otherwise replaced sources would keep calling and the list would
    // grow with each tab change.
    for (const QMetaObject::Connection& connection : m_Connections)
        QObject::disconnect(connection);
    m_Connections.clear();
    m_Stack = stack;
    m_Editor = editor;
    if (stack) {
        m_Connections << connect(stack, &QUndoStack::canUndoChanged, this, &UndoFollower::refresh);
        m_Connections << connect(stack, &QUndoStack::canRedoChanged, this, &UndoFollower::refresh);
    }
    if (editor)
        m_Connections << connect(editor, &QsciScintilla::textChanged, this, &UndoFollower::refresh);
    // A source that goes away takes its part of the state with it.
    for (QObject* source : {static_cast<QObject*>(stack), static_cast<QObject*>(editor)})
        if (source)
            m_Connections << connect(source, &QObject::destroyed, this, &UndoFollower::refresh, Qt::QueuedConnection);
    refresh();
}

void UndoFollower::undo()
{
    // With both sources set, one call steps each of them back.
    if (m_Stack)
        m_Stack->undo();
    if (m_Editor)
        m_Editor->undo();
    refresh();
}

void UndoFollower::redo()
{
    if (m_Stack)
        m_Stack->redo();
    if (m_Editor)
        m_Editor->redo();
    refresh();
}

void UndoFollower::refresh()
{
    m_Undo->setEnabled((m_Stack && m_Stack->canUndo()) || (m_Editor && m_Editor->isUndoAvailable()));
    m_Redo->setEnabled((m_Stack && m_Stack->canRedo()) || (m_Editor && m_Editor->isRedoAvailable()));
}
