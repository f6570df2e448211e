/*
 * Gives callers value and attribute access on the row object itself.
 */
#pragma once

#include "QtProperty.h"
#include "propertygrid_export.h"

#include <QVariant>

class QtVariantPropertyManager;

// A row whose value and attributes are QVariants kept by its manager.
class PROPERTYGRID_EXPORT QtVariantProperty : public QtProperty
{
public:
    ~QtVariantProperty() override;

    QVariant value() const;
    void setValue(const QVariant& value);
    QVariant attributeValue(const QString& attribute) const;
    void setAttribute(const QString& attribute, const QVariant& value);
    int propertyType() const;

private:
    friend class QtVariantPropertyManager;
    // Private, so that rows come from the manager, whose addProperty also creates the data entry
    // these methods look up.
    explicit QtVariantProperty(QtVariantPropertyManager* manager);

    // Dereferenced unchecked by each accessor, so it must outlive their use.
    QtVariantPropertyManager* m_VariantManager;
};
