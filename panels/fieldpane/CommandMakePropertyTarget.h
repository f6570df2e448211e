#pragma once

#include "fieldpane_export.h"

#include <QSharedPointer>
#include <QString>
#include <QUndoCommand>

class BaseObject;

// Gives a property a value of its own for the current build target. Does
// nothing at all when the property already had one when the command was
// built.
class FIELDPANE_EXPORT CommandMakePropertyTarget : public QUndoCommand
{
public:
    CommandMakePropertyTarget(QSharedPointer<BaseObject> object, const QString& name, QUndoCommand* parent);
    ~CommandMakePropertyTarget() override;

    void undo() override;
    void redo() override;

private:
    QSharedPointer<BaseObject> object;
    QString name;
    bool wasShared;
};
