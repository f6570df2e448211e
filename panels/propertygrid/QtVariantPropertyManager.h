#pragma once

#include "QtAbstractPropertyManager.h"
#include "propertygrid_export.h"

#include <QHash>
#include <QMap>
#include <QVariant>

class QtProperty;
class QtVariantProperty;

// Rows of the types bool, int, double, string and colour, plus enumeration
// (value: the index into "enumNames"), flag (value: the bit mask over
// "flagNames") and group rows (a header without a value).
//
// Attributes: "enumNames", "flagNames", "minimum", "maximum", "singleStep",
// "readOnly" and "waitFinished". valueChanged comes exactly when a row's
// value really changes, whether by setValue or by the user.
class PROPERTYGRID_EXPORT QtVariantPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    explicit QtVariantPropertyManager(QObject* parent = nullptr);
    ~QtVariantPropertyManager() override;

    static int enumTypeId();
    static int flagTypeId();
    static int groupTypeId();

    bool isPropertyTypeSupported(int type) const;
    // A new row; null for a type the grid cannot show.
    QtVariantProperty* addProperty(int type, const QString& label = QString());
    QtVariantProperty* variantProperty(const QtProperty* property) const;

    QVariant value(const QtProperty* property) const;
    int propertyType(const QtProperty* property) const;
    QVariant attributeValue(const QtProperty* property, const QString& attribute) const;

    bool waitFinished(const QtProperty* property) const override;
    QString displayText(const QtProperty* property) const override;
    bool isReadOnly(const QtProperty* property) const;

    // The text of a colour as rows show it: "[r, g, b] (a)".
    static QString colorText(const QColor& color);

public slots:
    void setValue(QtProperty* property, const QVariant& value);
    void setAttribute(QtProperty* property, const QString& attribute, const QVariant& value);

signals:
    void valueChanged(QtProperty* property, const QVariant& value);
    void attributeChanged(QtProperty* property, const QString& attribute, const QVariant& value);

protected:
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Data
    {
        int type = 0;
        QVariant value;
        QMap<QString, QVariant> attributes;
    };

    QVariant normalized(const Data& data, const QVariant& value) const;
    bool store(QtProperty* property, Data& data, const QVariant& value);

    QHash<const QtProperty*, Data> m_Data;
};
