/*
 * Declares an undo command that resets a property and can restore the value it had.
 */
#pragma once

#include "fieldpane_export.h"

#include <QSharedPointer>
#include <QString>
#include <QUndoCommand>
#include <QVariant>

class BaseObject;

// Puts one property back to its default.
class FIELDPANE_EXPORT CommandSetPropertyDefault : public QUndoCommand
{
public:
    CommandSetPropertyDefault(QSharedPointer<BaseObject> object, const QString& name, QUndoCommand* parent);
    // Uses the caller's oldValue for undo, where the other constructor reads the property itself.
    CommandSetPropertyDefault(
        QSharedPointer<BaseObject> object, const QString& name, const QVariant& oldValue, QUndoCommand* parent);
    ~CommandSetPropertyDefault() override;

    void undo() override;
    void redo() override;

private:
    QSharedPointer<BaseObject> object;
    QString name;
    // Fixed at construction; redo does not refresh it.
    QVariant oldValue;
};
