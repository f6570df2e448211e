#pragma once

#include "fieldpane_export.h"

#include <QSharedPointer>
#include <QString>
#include <QUndoCommand>
#include <QVariant>

class BaseObject;

// Sets one property. Acts on the object's build target current when redo or
// undo runs.
class FIELDPANE_EXPORT CommandSetProperty : public QUndoCommand
{
public:
    // Reads the old value (and whether the property is at its default) now.
    CommandSetProperty(
        QSharedPointer<BaseObject> object, const QString& name, const QVariant& newValue, QUndoCommand* parent);
    // The caller gives the old value, for changes it has already written
    // while a gesture ran.
    CommandSetProperty(QSharedPointer<BaseObject> object, const QString& name, const QVariant& newValue,
        const QVariant& oldValue, QUndoCommand* parent);
    ~CommandSetProperty() override;

    void undo() override;
    void redo() override;

private:
    QSharedPointer<BaseObject> object;
    QString name;
    QVariant newValue;
    QVariant oldValue;
    // The property read as its default when the command was built. Undo then
    // resets it instead of storing the default as an explicit value, which
    // "Reset to default value" could never clear again.
    bool wasDefault = false;
};
