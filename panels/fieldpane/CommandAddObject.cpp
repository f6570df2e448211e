#include "CommandAddObject.h"

#include "BaseObject.h"
#include "ContainerObject.h"
#include "ProxyObject.h"

CommandAddObject::CommandAddObject(
    QSharedPointer<ContainerObject> container, QSharedPointer<BaseObject> object, QUndoCommand* parent)
    : QUndoCommand(parent)
    , container(container)
    , object(object)
{
    QSharedPointer<BaseObject> const previous = object->getParent();
    previousContainer = previous.dynamicCast<ContainerObject>();
    previousProxy = previous.dynamicCast<ProxyObject>();
}

CommandAddObject::~CommandAddObject() = default;

void CommandAddObject::redo()
{
    // A container never takes itself or one of its ancestors; letting a
    // proxy go of the object first would leave it with no parent at all.
    if (container->hasHierarchicalParent(object))
        return;
    // A container only takes an object out of another container; an object
    // that a proxy still holds would end up with two parents (and be saved
    // twice), so the proxy lets go of it first.
    QSharedPointer<ProxyObject> const holder = object->getParent().dynamicCast<ProxyObject>();
    if (holder && holder->getObject() == object)
        holder->setObject(QSharedPointer<BaseObject>());
    container->add(object);
}

void CommandAddObject::undo()
{
    if (previousContainer)
        previousContainer->add(object);
    else if (previousProxy) {
        // Setting a proxy's object clears the proxy's undo stack; when the
        // object never left (redo refused to move it) that must not happen.
        if (previousProxy->getObject() != object)
            previousProxy->setObject(object);
    } else
        container->remove(object);
}
