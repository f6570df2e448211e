#pragma once

#include "propertygrid_export.h"

#include <QList>
#include <QString>

class QtAbstractPropertyManager;

// One row of a property grid: its label, tooltip, the two marks and its
// sub-rows. The manager that created it owns it and keeps its value.
class PROPERTYGRID_EXPORT QtProperty
{
public:
    virtual ~QtProperty();

    QtAbstractPropertyManager* propertyManager() const { return m_Manager; }

    QString propertyName() const { return m_Name; }
    void setPropertyName(const QString& name);
    QString toolTip() const { return m_ToolTip; }
    void setToolTip(const QString& text);

    // The value is at its default (shown plain; a changed value is bold).
    bool isPropertyDefault() const { return m_Default; }
    void setPropertyDefault(bool on);
    // The value belongs to the current build target only (shown with a mark).
    bool isPropertyTarget() const { return m_Target; }
    void setPropertyTarget(bool on);

    // Sub-rows in insertion order. A property is a sub-row of at most one
    // parent; adding it elsewhere moves it.
    void addSubProperty(QtProperty* property);
    void removeSubProperty(QtProperty* property);
    QList<QtProperty*> subProperties() const { return m_Children; }
    QtProperty* parentProperty() const { return m_Parent; }

    // The value as the grid shows it.
    QString valueText() const;

protected:
    explicit QtProperty(QtAbstractPropertyManager* manager);
    void propertyChanged();

private:
    QtAbstractPropertyManager* m_Manager;
    QtProperty* m_Parent = nullptr;
    QList<QtProperty*> m_Children;
    QString m_Name;
    QString m_ToolTip;
    bool m_Default = true;
    bool m_Target = false;
};
