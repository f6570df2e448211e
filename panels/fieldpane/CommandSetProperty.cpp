/*
 * Writes a new property value and, on undo, either resets the property or writes the old value, as
 * the constructor recorded.
 */
#include "CommandSetProperty.h"

#include "BaseObject.h"

CommandSetProperty::CommandSetProperty(
    QSharedPointer<BaseObject> object, const QString& name, const QVariant& newValue, QUndoCommand* parent)
    : QUndoCommand(parent)
    , object(object)
    , name(name)
    , newValue(newValue)
    , oldValue(object->getProperty(name))
    , wasDefault(object->isPropertyDefault(name))
{ }

// Leaves wasDefault at false, so undo writes the given oldValue and does not reset; the property
// has already changed, so its state now says nothing about the start.
CommandSetProperty::CommandSetProperty(QSharedPointer<BaseObject> object, const QString& name, const QVariant& newValue,
    const QVariant& oldValue, QUndoCommand* parent)
    : QUndoCommand(parent)
    , object(object)
    , name(name)
    , newValue(newValue)
    , oldValue(oldValue)
{ }

CommandSetProperty::~CommandSetProperty() = default;

void CommandSetProperty::redo()
{
    object->setProperty(name, newValue);
}

void CommandSetProperty::undo()
{
    if (wasDefault)
        object->setPropertyDefault(name);
    else
        object->setProperty(name, oldValue);
}
