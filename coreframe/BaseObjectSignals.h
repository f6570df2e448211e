#pragma once

#include "ErrorType.h"
#include "coreframe_export.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QWeakPointer>

class BaseObject;

// The signal carrier of a base object. Listeners connect here; the object
// replaces its carrier as a whole to cut every listener at once.
class COREFRAME_EXPORT BaseObjectSignals : public QObject
{
    Q_OBJECT

public:
    BaseObjectSignals();
    ~BaseObjectSignals() override;

signals:
    void propertyChanged(BaseObject* sender, QString const& name, QVariant const& value);
    void childRemoved(BaseObject* parent, QSharedPointer<BaseObject> child);
    void childAdded(BaseObject* parent, QSharedPointer<BaseObject> child);
    void log(QWeakPointer<BaseObject> sender, ErrorType type, QString const& message);
    void clearLog(QWeakPointer<BaseObject> sender);
};
