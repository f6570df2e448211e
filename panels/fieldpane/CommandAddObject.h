#pragma once

#include "fieldpane_export.h"

#include <QSharedPointer>
#include <QUndoCommand>

class BaseObject;
class ContainerObject;
class ProxyObject;

// Adds an object to a container. Undo puts the object back where it was when
// the command was built: into its former container, back under its former
// proxy, or out of the tree when it had no parent.
class FIELDPANE_EXPORT CommandAddObject : public QUndoCommand
{
public:
    CommandAddObject(
        QSharedPointer<ContainerObject> container, QSharedPointer<BaseObject> object, QUndoCommand* parent);
    ~CommandAddObject() override;

    void undo() override;
    void redo() override;

private:
    QSharedPointer<ContainerObject> previousContainer;
    QSharedPointer<ProxyObject> previousProxy;
    QSharedPointer<ContainerObject> container;
    QSharedPointer<BaseObject> object;
};
