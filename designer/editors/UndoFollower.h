#pragma once

#include "designereditors_export.h"

#include <Qsci/qsciscintilla.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUndoStack>

class QAction;

// Keeps Undo and Redo on the current tab: a document's undo stack, a code
// editor's own history, or both. The actions are enabled while either source
// can go that way, and follow only the sources that are current; a report
// from a source that was replaced meanwhile changes nothing. The actions and
// sources are not owned.
class DESIGNEREDITORS_EXPORT UndoFollower : public QObject
{
    Q_OBJECT

public:
    UndoFollower(QAction* undo, QAction* redo, QObject* parent = nullptr);

    void setSource(QUndoStack* stack, QsciScintilla* editor);
    QUndoStack* stack() const { return m_Stack; }
    QsciScintilla* editor() const { return m_Editor; }

    // The stack first, then the editor.
    void undo();
    void redo();
    // Reads the sources' availability again.
    void refresh();

private:
    QAction* m_Undo;
    QAction* m_Redo;
    QPointer<QUndoStack> m_Stack;
    QPointer<QsciScintilla> m_Editor;
    QList<QMetaObject::Connection> m_Connections;
};
