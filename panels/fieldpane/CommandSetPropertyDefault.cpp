/*
 * Resets a property to its default and writes the remembered value back on undo.
 */
#include "CommandSetPropertyDefault.h"

#include "BaseObject.h"

CommandSetPropertyDefault::CommandSetPropertyDefault(
    QSharedPointer<BaseObject> object, const QString& name, QUndoCommand* parent)
    : QUndoCommand(parent)
    , object(object)
    , name(name)
    , oldValue(object->getProperty(name))
{ }

// Reads nothing from the object, so the caller can pass a value that the property no longer holds
// when the command is built.
CommandSetPropertyDefault::CommandSetPropertyDefault(
    QSharedPointer<BaseObject> object, const QString& name, const QVariant& oldValue, QUndoCommand* parent)
    : QUndoCommand(parent)
    , object(object)
    , name(name)
    , oldValue(oldValue)
{ }

CommandSetPropertyDefault::~CommandSetPropertyDefault() = default;

void CommandSetPropertyDefault::redo()
{
    object->setPropertyDefault(name);
}

void CommandSetPropertyDefault::undo()
{
    object->setProperty(name, oldValue);
}
