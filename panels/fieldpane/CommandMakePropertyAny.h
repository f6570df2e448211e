#pragma once

#include "fieldpane_export.h"

#include <QSharedPointer>
#include <QString>
#include <QUndoCommand>
#include <QVariant>

class BaseObject;

// Drops the current build target's own value of a property, so the shared
// value applies. Undo gives the target its own value back, as it was when
// the command was built.
class FIELDPANE_EXPORT CommandMakePropertyAny : public QUndoCommand
{
public:
    CommandMakePropertyAny(QSharedPointer<BaseObject> object, const QString& name, QUndoCommand* parent);
    ~CommandMakePropertyAny() override;

    void undo() override;
    void redo() override;

private:
    QSharedPointer<BaseObject> object;
    QString name;
    QVariant value;
    bool wasTarget;
};
