#pragma once

#include "fieldpane_export.h"

#include <QSharedPointer>

class BaseObject;
class QUndoCommand;
class QUndoStack;

// The one way editors carry out a command. A document under a file proxy has
// an undo stack, and the command is pushed on it; an object outside any
// document has none, and the command is run at once and then deleted, so the
// change still happens and nothing is left dangling.
//
// A gesture that makes several changes builds one parent command carrying the
// gesture's text, with the single commands as its children, and pushes that:
// the stack shows it as one step, and without a stack the children run in
// order.
class FIELDPANE_EXPORT UndoPush
{
public:
    // Takes ownership of `command`. Returns true when it went on a stack.
    static bool push(QUndoStack* stack, QUndoCommand* command);
    // Pushes on the undo stack of the object's document, if it has one.
    static bool push(const QSharedPointer<BaseObject>& object, QUndoCommand* command);
    static bool push(BaseObject* object, QUndoCommand* command);
};
