/*
 * Holds a row's label, marks and place among its relatives, and reports changes through the
 * manager's signals. Setters stay silent when nothing changes. Parent and child links are always
 * changed together.
 */
#include "QtProperty.h"

#include "QtAbstractPropertyManager.h"

QtProperty::QtProperty(QtAbstractPropertyManager* manager)
    : m_Manager(manager)
{ }

QtProperty::~QtProperty()
{
    // Browsers drop their rows of this property (and of its sub-rows, which
    // stay alive and become parentless) before it goes.
    if (m_Manager)
        m_Manager->announceDestroyed(this);
    // Children are released, not deleted, because their manager owns them.
    for (QtProperty* child : m_Children)
        child->m_Parent = nullptr;
    m_Children.clear();
    if (m_Parent)
        m_Parent->m_Children.removeAll(this);
    // Last step: once out of the manager's set, the property can no longer be announced.
    if (m_Manager)
        m_Manager->forget(this);
}

void QtProperty::setPropertyName(const QString& name)
{
    if (m_Name == name)
        return;
    m_Name = name;
    propertyChanged();
}

void QtProperty::setToolTip(const QString& text)
{
    if (m_ToolTip == text)
        return;
    m_ToolTip = text;
    propertyChanged();
}

void QtProperty::setPropertyDefault(bool on)
{
    if (m_Default == on)
        return;
    m_Default = on;
    propertyChanged();
}

void QtProperty::setPropertyTarget(bool on)
{
    if (m_Target == on)
        return;
    m_Target = on;
    propertyChanged();
}

void QtProperty::addSubProperty(QtProperty* property)
{
    // Adding a property again to its present parent changes nothing, not even its position.
    if (!property || property == this || property->m_Parent == this)
        return;
    // Refuse cycles: a row cannot hold one of its own ancestors.
    for (QtProperty* p = m_Parent; p; p = p->m_Parent)
        if (p == property)
            return;
    // Leaving the old parent first lets browsers drop the old rows before new ones appear.
    if (property->m_Parent)
        property->m_Parent->removeSubProperty(property);
    // Taken before the append, or it would be the property itself: with children A and B, adding C
    // gives B.
    QtProperty* after = m_Children.isEmpty() ? nullptr : m_Children.last();
    m_Children.append(property);
    property->m_Parent = this;
    if (m_Manager)
        emit m_Manager->propertyInserted(property, this, after);
}

void QtProperty::removeSubProperty(QtProperty* property)
{
    if (!property || property->m_Parent != this)
        return;
    if (m_Manager)
        emit m_Manager->propertyRemoved(property, this);
    m_Children.removeAll(property);
    property->m_Parent = nullptr;
}

QString QtProperty::valueText() const
{
    return m_Manager ? m_Manager->displayText(this) : QString();
}

void QtProperty::propertyChanged()
{
    if (m_Manager)
        emit m_Manager->propertyChanged(this);
}
