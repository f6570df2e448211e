#pragma once

#include "propertygrid_export.h"

#include <QLineEdit>
#include <QObject>
#include <QSet>
#include <QString>

class QtProperty;

// Creates and owns rows, keeps their values and tells browsers about every
// change of a row's structure or looks.
class PROPERTYGRID_EXPORT QtAbstractPropertyManager : public QObject
{
    Q_OBJECT
public:
    explicit QtAbstractPropertyManager(QObject* parent = nullptr);
    ~QtAbstractPropertyManager() override;

    // Deletes every row this manager created.
    void clear();
    QSet<QtProperty*> properties() const { return m_Properties; }

    // The row commits its value only when editing is finished (Enter, Tab,
    // leaving the editor), not on every change in the editor.
    virtual bool waitFinished(const QtProperty* property) const;
    virtual QLineEdit::EchoMode echoMode(const QtProperty* property) const;
    virtual QString displayText(const QtProperty* property) const;

signals:
    void propertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void propertyChanged(QtProperty* property);
    void propertyRemoved(QtProperty* property, QtProperty* parent);
    void propertyDestroyed(QtProperty* property);

protected:
    // Registers a row created by a subclass.
    void adopt(QtProperty* property);
    virtual void uninitializeProperty(QtProperty* property);

private:
    friend class QtProperty;
    void announceDestroyed(QtProperty* property);
    void forget(QtProperty* property);

    QSet<QtProperty*> m_Properties;
};
