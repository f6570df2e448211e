/*
 * Gives a target its own property value on redo and drops it on undo, both depending on one
 * constructor-time check.
 */
#include "CommandMakePropertyTarget.h"

#include "BaseObject.h"

CommandMakePropertyTarget::CommandMakePropertyTarget(
    QSharedPointer<BaseObject> object, const QString& name, QUndoCommand* parent)
    : QUndoCommand(parent)
    , object(object)
    , name(name)
    , wasShared(!object->isPropertyTarget(name))
{ }

CommandMakePropertyTarget::~CommandMakePropertyTarget() = default;

void CommandMakePropertyTarget::redo()
{
    if (wasShared)
        object->makePropertyTarget(name);
}

void CommandMakePropertyTarget::undo()
{
    // Without this check undo would drop a value the target already had before the command.
    if (wasShared)
        object->makePropertyAny(name);
}
