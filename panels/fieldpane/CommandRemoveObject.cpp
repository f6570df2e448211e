/*
 * Takes an object out of its container and puts it back, with shared pointers that keep both alive
 * while the command exists.
 */
#include "CommandRemoveObject.h"

#include "BaseObject.h"
#include "ContainerObject.h"

CommandRemoveObject::CommandRemoveObject(
    QSharedPointer<ContainerObject> container, QSharedPointer<BaseObject> object, QUndoCommand* parent)
    : QUndoCommand(parent)
    , container(container)
    , object(object)
{ }

CommandRemoveObject::~CommandRemoveObject() = default;

void CommandRemoveObject::redo()
{
    container->remove(object);
}

void CommandRemoveObject::undo()
{
    container->add(object);
}
