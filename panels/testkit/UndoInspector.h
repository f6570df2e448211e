#pragma once

#include <QString>
#include <QStringList>

class QUndoCommand;
class QUndoStack;

// Reads what a gesture left on an undo stack.
class UndoInspector
{
public:
    explicit UndoInspector(const QUndoStack* stack)
        : m_Stack(stack)
    { }

    int count() const;
    int index() const;
    // The command that undo would run next; null when there is none.
    const QUndoCommand* last() const;
    // Its text (a macro's text names the gesture); empty when none.
    QString lastText() const;
    // The number of child commands of the last command (a macro's commands).
    int lastChildCount() const;
    // The class names (without namespace) of the last command's children,
    // in order; the command itself when it has none.
    QStringList lastChildClasses() const;

private:
    const QUndoStack* m_Stack;
};
