/*
 * Each overload that takes an object looks up its undo stack and ends in the stack overload, where
 * false covers both a null command and one run directly.
 */
#include "UndoPush.h"

#include "BaseObject.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <memory>

bool UndoPush::push(QUndoStack* stack, QUndoCommand* command)
{
    if (!command)
        return false;
    if (stack) {
        // QUndoStack::push calls redo() itself, so calling it here too would apply the change
        // twice.
        stack->push(command);
        return true;
    }
    std::unique_ptr<QUndoCommand> owned(command);
    owned->redo();
    return false;
}

bool UndoPush::push(const QSharedPointer<BaseObject>& object, QUndoCommand* command)
{
    return push(object.data(), command);
}

bool UndoPush::push(BaseObject* object, QUndoCommand* command)
{
    return push(object ? object->getUndoStack() : nullptr, command);
}
