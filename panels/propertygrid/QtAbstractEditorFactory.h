#pragma once

#include "propertygrid_export.h"

#include <QObject>
#include <QSet>

class QtAbstractPropertyManager;
class QtProperty;
class QWidget;

// Makes the in-place editors of the rows of the managers bound to it.
class PROPERTYGRID_EXPORT QtAbstractEditorFactory : public QObject
{
    Q_OBJECT
public:
    explicit QtAbstractEditorFactory(QObject* parent = nullptr);
    ~QtAbstractEditorFactory() override;

    void addPropertyManager(QtAbstractPropertyManager* manager);
    void removePropertyManager(QtAbstractPropertyManager* manager);
    QSet<QtAbstractPropertyManager*> propertyManagers() const { return m_Managers; }

    // An editor for the row; null when the row cannot be edited here.
    virtual QWidget* createEditor(QtProperty* property, QWidget* parent) = 0;
    // Writes what the user entered in the editor into its row (editing is
    // finished: Enter, Tab or leaving the editor).
    virtual void commitEditor(QWidget* editor) = 0;

protected:
    virtual void connectPropertyManager(QtAbstractPropertyManager* manager) = 0;
    virtual void disconnectPropertyManager(QtAbstractPropertyManager* manager) = 0;

private:
    QSet<QtAbstractPropertyManager*> m_Managers;
};
