/*
 * Keeps the type, value and attributes of each row in m_Data, keyed by the row's pointer, and
 * signals their changes. setValue sends a value through normalized, which fits it to the row's
 * type and limits, and then through store, which drops non-changes and emits the signals.
 * setAttribute repeats these two steps when new limits or enumeration names may affect the current
 * value. Lookups for an unknown row yield defaults.
 */
#include "QtVariantPropertyManager.h"

#include "IntegerValue.h"
#include "QtVariantProperty.h"
#include "RealSpinBox.h"

#include <QColor>
#include <QLocale>
#include <QStringList>

// Marker types that give enumeration, flag and group rows type ids of their
// own, distinct from every QVariant type.
struct PropertyGridEnumType
{ };
struct PropertyGridFlagType
{ };
struct PropertyGridGroupType
{ };
// The macro specialises a Qt template and has to stand at global scope, which is why the marker
// types are outside the unnamed namespace.
Q_DECLARE_METATYPE(PropertyGridEnumType)
Q_DECLARE_METATYPE(PropertyGridFlagType)
Q_DECLARE_METATYPE(PropertyGridGroupType)

namespace {

// The attributes this class acts on itself. Other names are stored in the same way and handed out
// by attributeValue.
const QString kEnumNames = QStringLiteral("enumNames");
const QString kFlagNames = QStringLiteral("flagNames");
const QString kMinimum = QStringLiteral("minimum");
const QString kMaximum = QStringLiteral("maximum");
const QString kReadOnly = QStringLiteral("readOnly");
const QString kWaitFinished = QStringLiteral("waitFinished");

} // namespace

QtVariantPropertyManager::QtVariantPropertyManager(QObject* parent)
    : QtAbstractPropertyManager(parent)
{ }

QtVariantPropertyManager::~QtVariantPropertyManager()
{
    // Rows are deleted here, while the data they read is still present.
    clear();
}

// The id is assigned at run time, on first use, and stays the same for the rest of the process; it
// should not be saved.
int QtVariantPropertyManager::enumTypeId()
{
    return qMetaTypeId<PropertyGridEnumType>();
}

int QtVariantPropertyManager::flagTypeId()
{
    return qMetaTypeId<PropertyGridFlagType>();
}

int QtVariantPropertyManager::groupTypeId()
{
    return qMetaTypeId<PropertyGridGroupType>();
}

bool QtVariantPropertyManager::isPropertyTypeSupported(int type) const
{
    switch (type) {
    case QVariant::Bool:
    case QVariant::Int:
    case QVariant::Double:
    case QVariant::String:
    case QVariant::Color:
        return true;
    default:
        // These ids are not compile-time constants, so they cannot be case labels.
        return type == enumTypeId() || type == flagTypeId() || type == groupTypeId();
    }
}

QtVariantProperty* QtVariantPropertyManager::addProperty(int type, const QString& label)
{
    if (!isPropertyTypeSupported(type))
        return nullptr;
    auto* property = new QtVariantProperty(this);
    Data data;
    data.type = type;
    // An enumeration starts at -1 because it has no names yet; a group row matches no branch and
    // keeps an invalid QVariant.
    if (type == QVariant::Bool)
        data.value = false;
    else if (type == QVariant::Int)
        data.value = 0;
    else if (type == QVariant::Double)
        data.value = 0.0;
    else if (type == QVariant::String)
        data.value = QString();
    else if (type == QVariant::Color)
        data.value = QColor(Qt::black);
    else if (type == enumTypeId())
        data.value = -1;
    else if (type == flagTypeId())
        data.value = 0;
    // Entered before adopt and setPropertyName, so that code reacting to the new row already finds
    // its type and value.
    m_Data.insert(property, data);
    adopt(property);
    property->setPropertyName(label);
    return property;
}

// The cast holds because entries of m_Data are made only in addProperty, with QtVariantProperty
// objects. An unknown pointer is looked up but not dereferenced.
QtVariantProperty* QtVariantPropertyManager::variantProperty(const QtProperty* property) const
{
    if (!m_Data.contains(property))
        return nullptr;
    return static_cast<QtVariantProperty*>(const_cast<QtProperty*>(property));
}

// An unknown row gives a default Data: an invalid value here, type 0 and no attributes in the
// methods below.
QVariant QtVariantPropertyManager::value(const QtProperty* property) const
{
    return m_Data.value(property).value;
}

int QtVariantPropertyManager::propertyType(const QtProperty* property) const
{
    return m_Data.value(property).type;
}

QVariant QtVariantPropertyManager::attributeValue(const QtProperty* property, const QString& attribute) const
{
    return m_Data.value(property).attributes.value(attribute);
}

bool QtVariantPropertyManager::waitFinished(const QtProperty* property) const
{
    return attributeValue(property, kWaitFinished).toBool();
}

bool QtVariantPropertyManager::isReadOnly(const QtProperty* property) const
{
    return attributeValue(property, kReadOnly).toBool();
}

// Black at full opacity gives "[0, 0, 0] (255)".
QString QtVariantPropertyManager::colorText(const QColor& color)
{
    return QStringLiteral("[%1, %2, %3] (%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QString QtVariantPropertyManager::displayText(const QtProperty* property) const
{
    auto it = m_Data.constFind(property);
    if (it == m_Data.constEnd())
        return QString();
    const Data& data = *it;
    if (data.type == groupTypeId())
        return QString();
    if (data.type == enumTypeId()) {
        const QStringList names = data.attributes.value(kEnumNames).toStringList();
        const int index = data.value.toInt();
        return index >= 0 && index < names.size() ? names.at(index) : QString();
    }
    if (data.type == flagTypeId()) {
        const QStringList names = data.attributes.value(kFlagNames).toStringList();
        // Read as unsigned so that bit 31, which makes the stored int negative, is tested like the
        // others.
        const quint32 mask = data.value.toUInt();
        QStringList set;
        // Bit i belongs to name i: with the names A, B, C a mask of 5 shows "A | C". The limit of
        // 32 keeps the shift within the width of the mask, and set bits without a name are not
        // shown.
        for (int i = 0; i < names.size() && i < 32; ++i)
            if (mask & (1u << i))
                set << names.at(i);
        return set.join(QStringLiteral(" | "));
    }
    switch (data.type) {
    case QVariant::Bool:
        return data.value.toBool() ? tr("True") : tr("False");
    case QVariant::Double:
        // The same text the spin box shows, so a number does not change its look when its editor
        // opens.
        return RealSpinBox::shortestText(data.value.toDouble());
    case QVariant::Color:
        if (data.value.userType() == QMetaType::QString)
            return data.value.toString();
        return colorText(data.value.value<QColor>());
    default:
        return data.value.toString();
    }
}

// Returns the value in the form the row would store, without changing the row; store decides
// afterwards whether it is a change.
QVariant QtVariantPropertyManager::normalized(const Data& data, const QVariant& value) const
{
    const QVariant minimum = data.attributes.value(kMinimum);
    const QVariant maximum = data.attributes.value(kMaximum);
    switch (data.type) {
    case QVariant::Bool:
        return value.toBool();
    case QVariant::Int: {
        // Every C width, unsigned 64 bits included; the narrowest variant
        // that holds the number, so plain numbers stay int.
        using IntegerValue::fromVariant;
        IntegerValue::Wide v = fromVariant(value, 0);
        v = qMax(v, fromVariant(minimum, IntegerValue::kLowest, 1));
        v = qMin(v, fromVariant(maximum, IntegerValue::kHighest, -1));
        return IntegerValue::toVariant(v);
    }
    case QVariant::Double: {
        // The maximum is applied last and wins over a larger minimum: with minimum 5 and maximum
        // 3, a value of 4 becomes 5 and then 3.
        double v = value.toDouble();
        if (minimum.isValid())
            v = qMax(v, minimum.toDouble());
        if (maximum.isValid())
            v = qMin(v, maximum.toDouble());
        return v;
    }
    case QVariant::String:
        return value.toString();
    case QVariant::Color: {
        QColor color = value.value<QColor>();
        if (!color.isValid() && value.canConvert<QString>())
            color = QColor(value.toString());
        if (color.isValid())
            return color;
        // A text that names no colour is kept and shown as it is, so the
        // user sees what is stored instead of a made-up black.
        if (value.userType() == QMetaType::QString && !value.toString().isEmpty())
            return value.toString();
        // Neither a colour nor a usable text: the current value is returned, so store sees no
        // change.
        return data.value;
    }
    default:
        break;
    }
    if (data.type == enumTypeId()) {
        const int count = data.attributes.value(kEnumNames).toStringList().size();
        const int index = value.toInt();
        // With three names 2 is kept, while 3 becomes -1, which displays as empty text.
        return index >= 0 && index < count ? index : -1;
    }
    // Bits beyond the names are kept, although displayText leaves them out.
    if (data.type == flagTypeId())
        return static_cast<int>(value.toUInt());
    return QVariant();
}

bool QtVariantPropertyManager::store(QtProperty* property, Data& data, const QVariant& value)
{
    // The type is compared as well, because QVariant's == can convert between types and call two
    // differently stored numbers equal.
    if (data.value == value && data.value.userType() == value.userType())
        return false;
    // Stored before the signals, so listeners that ask the manager read the new value.
    data.value = value;
    emit propertyChanged(property);
    // Sends the parameter and not data.value: a listener of the first signal may have altered
    // m_Data, and the reference into it can then no longer be relied on.
    emit valueChanged(property, value);
    return true;
}

// Unknown rows and group rows are ignored. "readOnly" is not checked here; it keeps the factory
// from making an editor, while code can still write the row.
void QtVariantPropertyManager::setValue(QtProperty* property, const QVariant& value)
{
    auto it = m_Data.find(property);
    if (it == m_Data.end() || it->type == groupTypeId())
        return;
    store(property, *it, normalized(*it, value));
}

void QtVariantPropertyManager::setAttribute(QtProperty* property, const QString& attribute, const QVariant& value)
{
    auto it = m_Data.find(property);
    if (it == m_Data.end())
        return;
    // An invalid value means removal, so removing an attribute that is not there ends here too,
    // without a signal.
    if (it->attributes.value(attribute) == value && it->attributes.contains(attribute) == value.isValid())
        return;
    if (value.isValid())
        it->attributes.insert(attribute, value);
    else
        it->attributes.remove(attribute);
    emit attributeChanged(property, attribute, value);
    // Limits and name lists can make the current value invalid.
    if (attribute == kMinimum || attribute == kMaximum || attribute == kEnumNames) {
        QVariant current = it->value;
        // A row without a choice takes the first name once names arrive: -1 with "Low", "High"
        // becomes 0. A choice that falls off a shortened list does not: 2 with two names left
        // becomes -1 in normalized.
        if (attribute == kEnumNames && it->type == enumTypeId() && current.toInt() < 0
            && !value.toStringList().isEmpty())
            current = 0;
        const QVariant fixed = normalized(*it, current);
        // store has already emitted propertyChanged, so returning avoids a second one.
        if (store(property, *it, fixed))
            return;
    }
    // The value stands, but views and open editors still have to pick up the new attribute, such
    // as a changed "singleStep".
    emit propertyChanged(property);
}

void QtVariantPropertyManager::uninitializeProperty(QtProperty* property)
{
    m_Data.remove(property);
}
