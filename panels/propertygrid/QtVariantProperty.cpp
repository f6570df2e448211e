/*
 * Forwards each call on a row to its manager, with the row itself as the key, so writes made here
 * get the same clamping and change signals as writes made on the manager.
 */
#include "QtVariantProperty.h"

#include "QtVariantPropertyManager.h"

QtVariantProperty::QtVariantProperty(QtVariantPropertyManager* manager)
    : QtProperty(manager)
    , m_VariantManager(manager)
{ }

QtVariantProperty::~QtVariantProperty() = default;

QVariant QtVariantProperty::value() const
{
    return m_VariantManager->value(this);
}

void QtVariantProperty::setValue(const QVariant& value)
{
    m_VariantManager->setValue(this, value);
}

QVariant QtVariantProperty::attributeValue(const QString& attribute) const
{
    return m_VariantManager->attributeValue(this, attribute);
}

void QtVariantProperty::setAttribute(const QString& attribute, const QVariant& value)
{
    m_VariantManager->setAttribute(this, attribute, value);
}

int QtVariantProperty::propertyType() const
{
    return m_VariantManager->propertyType(this);
}
