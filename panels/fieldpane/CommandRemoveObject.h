#pragma once

#include "fieldpane_export.h"

#include <QSharedPointer>
#include <QUndoCommand>

class BaseObject;
class ContainerObject;

// Removes an object from a container. The container orders its children by
// its own rule, so undo needs no position to put the object back.
class FIELDPANE_EXPORT CommandRemoveObject : public QUndoCommand
{
public:
    CommandRemoveObject(
        QSharedPointer<ContainerObject> container, QSharedPointer<BaseObject> object, QUndoCommand* parent);
    ~CommandRemoveObject() override;

    void undo() override;
    void redo() override;

private:
    QSharedPointer<ContainerObject> container;
    QSharedPointer<BaseObject> object;
};
