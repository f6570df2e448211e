/*
 * Swaps a target's own property value for the shared one and back, using the value and state
 * captured in the constructor.
 */
#include "CommandMakePropertyAny.h"

#include "BaseObject.h"

CommandMakePropertyAny::CommandMakePropertyAny(
    QSharedPointer<BaseObject> object, const QString& name, QUndoCommand* parent)
    : QUndoCommand(parent)
    , object(object)
    , name(name)
    , value(object->getProperty(name))
    , wasTarget(object->isPropertyTarget(name))
{ }

CommandMakePropertyAny::~CommandMakePropertyAny() = default;

void CommandMakePropertyAny::redo()
{
    if (wasTarget)
        object->makePropertyAny(name);
}

void CommandMakePropertyAny::undo()
{
    if (!wasTarget)
        return;
    // The target gets its own value first, so that setProperty then writes there and not to the
    // shared value.
    object->makePropertyTarget(name);
    object->setProperty(name, value);
}
