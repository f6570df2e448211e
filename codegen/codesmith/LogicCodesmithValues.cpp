// Property values in the target's terms: C literals for generated code and
// live edits, binary values for direct writes into the running program, and
// the class ids of generated types.
#include "LogicCodesmith.h"

#include "LiteralChecks.h"
#include "PropertyLiteral.h"
#include "TypeText.h"

#include <BaseObject.h>
#include <MetaEnum.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <MetaType.h>
#include <MetaVariable.h>

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

const QString kInvalidValue = QStringLiteral("0 /* invalid value */");

// The rules one property is rendered by: whether it is an array, its C type
// as the object uses it, and the catalogue entry that type names (absent
// when unknown).
struct PropertyRule
{
    PropertyRule() = default;
    // Filled in place: `type` may point at `madeType`.
    PropertyRule(PropertyRule const&) = delete;
    PropertyRule& operator=(PropertyRule const&) = delete;

    bool array = false;
    // The catalogue's text, the value type reader's, or madeType: read in
    // place, as a type is asked for every literal.
    QString const* type = nullptr;
    QString madeType;
    QSharedPointer<MetaObject const> entry;
};

QString const& readValueType(BaseObject const& object, QString const& typeProperty, QString& made)
{
    made = MetaVariable::standardizeType(object.getPropertyText(typeProperty));
    return made;
}

// `meta` is the object's catalogue type (getSafeType), `property` its
// description of the property (the default description for a name it does
// not know). With a cache, the catalogue entry of the type is asked once per
// type text.
void fillRule(PropertyRule& rule, MetaLibrary const* library, MetaObject const& meta, MetaProperty const& property,
    QSharedPointer<BaseObject> const& object, ValueTypeOf const& valueTypeOf, LiteralCache* cache = nullptr)
{
    rule.array = property.array;
    if (QString const* typeProperty = valueTypeSource(meta, property))
        rule.type = &valueTypeOf(*object, *typeProperty, rule.madeType);
    else
        rule.type = &property.type;
    if (library)
        rule.entry = cache ? cache->entry(library, *rule.type) : library->get(*rule.type);
}

void fillRule(PropertyRule& rule, MetaLibrary const* library, MetaObject const& meta,
    QSharedPointer<BaseObject> const& object, QString const& name, ValueTypeOf const& valueTypeOf)
{
    fillRule(rule, library, meta, meta.properties.value(name), object, valueTypeOf);
}

// Set while a value is rendered: whether it was complained about.
thread_local bool t_Warned = false;

void warnInvalid(
    QSharedPointer<BaseObject> const& object, QString const& property, QString const& type, QString const& value)
{
    t_Warned = true;
    qWarning().noquote() << QStringLiteral("Property '%1' of '%2': '%3' is not a valid value of type '%4'")
                                .arg(property, object->getName(), value, type);
}

QString structZero(QString const& type)
{
    return QLatin1Char('(') + type + QStringLiteral("){ 0 }");
}

// The literal of an enumeration value; invalid values become a zero.
QString enumLiteral(MetaEnum const& enumeration, QVariant const& value, QSharedPointer<BaseObject> const& object,
    QString const& property, QString const& typeName)
{
    QString literal;
    switch (LiteralChecks::enumerationValue(enumeration, value, literal)) {
    case LiteralChecks::Valid:
        return literal;
    case LiteralChecks::Empty:
        return QStringLiteral("0");
    case LiteralChecks::Invalid:
        break;
    }
    warnInvalid(object, property, typeName, value.toString());
    return kInvalidValue;
}

// The literal of a value of a C type (library references, structs and
// plain values); `type` is the C type as it is written in the code.
QString typeLiteral(MetaLibrary const* library, MetaType const& meta, QString const& type, QVariant const& value,
    QSharedPointer<BaseObject> const& object, QString const& property)
{
    bool const isStruct = meta.nativeType == MetaVariable::NativeStruct;
    if (meta.editType == MetaVariable::EditLibrary) {
        QString name;
        switch (LiteralChecks::libraryFunction(library, value, name)) {
        case LiteralChecks::Valid:
            return name + QStringLiteral("()");
        case LiteralChecks::Empty:
            return isStruct ? structZero(type) : QStringLiteral("0");
        case LiteralChecks::Invalid:
            break;
        }
        warnInvalid(object, property, type, value.toString());
        return isStruct ? structZero(type) + QStringLiteral(" /* invalid value */") : kInvalidValue;
    }
    if (isStruct)
        return structZero(type);
    return MetaVariable::literalValue(value, static_cast<MetaVariable::NativeType>(meta.nativeType),
        static_cast<MetaVariable::EditType>(meta.editType), meta.fixedBits);
}

void renderValue(MetaLibrary const* library, QString& type, QString& literal, QSharedPointer<BaseObject> const& object,
    QString const& property, PropertyRule const& rule, bool element, QVariant const& value)
{
    if (rule.array && !element) {
        literal += QStringLiteral("{ ");
        // Held const: walking a temporary list would copy its elements first.
        QVariantList const items = value.toList();
        for (QVariant const& item : items) {
            QString text;
            renderValue(library, type, text, object, property, rule, true, item);
            literal += text + QStringLiteral(", ");
        }
        literal += QLatin1Char('}');
        return;
    }
    if (auto const* enumeration = dynamic_cast<MetaEnum const*>(rule.entry.data())) {
        type = enumeration->type;
        literal = enumLiteral(*enumeration, value, object, property, *rule.type);
        return;
    }
    type = *rule.type;
    auto const* meta = dynamic_cast<MetaType const*>(rule.entry.data());
    if (!meta) {
        literal = QStringLiteral("0 /* Type missing */");
        type += QStringLiteral(" /* Type missing */");
        return;
    }
    literal = typeLiteral(library, *meta, type, value, object, property);
}

} // namespace

void LogicCodesmith::makeLiteral(MetaLibrary const* library, QString& type, QString& literal,
    QSharedPointer<BaseObject> const& object, QString const& property, bool element, QVariant const& value)
{
    QSharedPointer<MetaObject const> const meta = object->getSafeType();
    PropertyRule rule;
    fillRule(rule, library, *meta, object, property, readValueType);
    renderValue(library, type, literal, object, property, rule, element, value);
}

void LogicCodesmith::makeLiteral(MetaLibrary const* library, QString& type, QString& literal,
    QSharedPointer<BaseObject> const& object, QString const& property)
{
    QSharedPointer<MetaObject const> const meta = object->getSafeType();
    makePropertyLiteral(library, *meta, object, property, readValueType, type, literal);
}

void makePropertyLiteral(MetaLibrary const* library, MetaObject const& meta, QSharedPointer<BaseObject> const& object,
    QString const& property, ValueTypeOf const& valueTypeOf, QString& type, QString& literal, LiteralCache* cache)
{
    // The property's own name, or the array's of an element reference.
    QString const* name = &property;
    QString arrayName;
    QVariant value;
    bool badIndex = false;
    LiteralCache::Declared const* declared = cache ? &cache->declared(meta, property) : nullptr;
    if (declared ? declared->declared : meta.properties.contains(property)) {
        value = object->getProperty(property);
    } else if (property.contains(QLatin1Char(':'))) {
        // An element reference: array name, ':', decimal index.
        QStringList const parts = property.split(QLatin1Char(':'));
        arrayName = parts.at(0);
        name = &arrayName;
        declared = cache ? &cache->declared(meta, arrayName) : nullptr;
        int const index = parts.at(1).toInt();
        QVariantList const list = object->getProperty(arrayName).toList();
        if (index >= 0 && index < list.size())
            value = list.at(index);
        else
            badIndex = true;
    } else {
        value = object->getProperty(property);
    }
    PropertyRule rule;
    // The type's catalogue entry is needed only to render a value the cache
    // does not know.
    bool entryKnown = true;
    if (declared) {
        // The same rule as fillRule's, with what the type says read once.
        rule.array = declared->description->array;
        rule.type = declared->typeProperty ? &valueTypeOf(*object, *declared->typeProperty, rule.madeType)
                                           : &declared->description->type;
        entryKnown = false;
    } else {
        fillRule(rule, library, meta, meta.properties.value(*name), object, valueTypeOf, cache);
    }
    QPair<QString, QString> const* known
        = cache && LiteralCache::keeps(value) ? cache->find(*rule.type, value) : nullptr;
    if (known) {
        type = known->first;
        literal = known->second;
    } else {
        if (!entryKnown && library)
            rule.entry = cache->entry(library, *rule.type);
        t_Warned = false;
        renderValue(library, type, literal, object, *name, rule, true, value);
        if (cache && !t_Warned && LiteralCache::keeps(value))
            cache->insert(*rule.type, value, type, literal);
    }
    if (badIndex)
        literal += QStringLiteral(" /* Invalid array index */");
}

void LiteralCache::checkCatalogue(MetaLibrary const* library)
{
    // Enough for the values of many documents; a set this large is rather
    // the trace of a long session than what the next generation asks for.
    constexpr int kMostKept = 4096;
    quint64 const stamp = library ? library->stamp() : 0;
    if (library == m_Catalogue && stamp == m_Stamp && m_Renderings.size() <= kMostKept) {
        // What types declare is kept by the type's address, and a type the
        // catalogue does not know is made for the generation that meets it
        // and freed after it: a later one may be made at the same address.
        // So those answers last one generation.
        m_Declared.clear();
        m_LastMeta = nullptr;
        m_LastNames = nullptr;
        m_LastName.clear();
        return;
    }
    *this = LiteralCache();
    m_Catalogue = library;
    m_Stamp = stamp;
}

QSharedPointer<MetaObject const> const& LiteralCache::entry(MetaLibrary const* library, QString const& type)
{
    if (QSharedPointer<MetaObject const> const* known = m_Entries.find(type))
        return *known;
    return m_Entries.insert(type, library->get(type));
}

LiteralCache::Declared const& LiteralCache::declared(MetaObject const& meta, QString const& name)
{
    if (&meta == m_LastMeta && name.constData() == m_LastName.constData() && name.size() == m_LastName.size())
        return (*m_LastNames)[m_LastIndex].second;
    std::vector<std::pair<QString, Declared>>& names = m_Declared[&meta];
    size_t index = 0;
    while (index < names.size()) {
        QString const& known = names[index].first;
        if (known.size() == name.size() && (known.constData() == name.constData() || known == name))
            break;
        ++index;
    }
    if (index == names.size()) {
        Declared found;
        found.description = &meta.properties.value(name);
        found.declared = meta.properties.contains(name);
        found.typeProperty = valueTypeSource(meta, *found.description);
        names.emplace_back(name, found);
    }
    // The hash keeps each vector where it is; an element is found by its
    // place, which stays as names are added.
    m_LastMeta = &meta;
    m_LastName = name;
    m_LastNames = &names;
    m_LastIndex = index;
    return names[index].second;
}

namespace {

quint64 bitsOf(QVariant const& value);

} // namespace

QPair<QString, QString> const* LiteralCache::find(QString const& type, QVariant const& value) const
{
    int const kind = value.userType();
    if (kind == QMetaType::QString) {
        Rendering const* known = lookUp(type, value, hashOf(type, value));
        return known ? &known->literal : nullptr;
    }
    quint64 const bits = bitsOf(value);
    QString const& kept = keptType(type);
    Recent& recent = m_Recent[recentSlot(kept, kind, bits)];
    if (recent.rendering && recent.kind == kind && recent.bits == bits && recent.type.constData() == kept.constData()
        && recent.type.size() == kept.size())
        return recent.rendering;
    Rendering const* known = lookUp(type, value, hashOf(type, value));
    if (!known)
        return nullptr;
    recent = Recent{kept, kind, bits, &known->literal};
    return &known->literal;
}

QString const& LiteralCache::keptType(QString const& type) const
{
    if (QString const* known = m_KeptTypes.find(type))
        return *known;
    return m_KeptTypes.insert(type, type);
}

void LiteralCache::insert(
    QString const& type, QVariant const& value, QString const& literalType, QString const& literal)
{
    uint const hash = hashOf(type, value);
    if (2 * (m_Renderings.size() + 1) > m_Places.size()) {
        // Twice as many slots, the places put in again.
        std::vector<int> places(std::max<size_t>(64, 2 * m_Places.size()), -1);
        size_t const mask = places.size() - 1;
        for (size_t at = 0; at < m_Renderings.size(); ++at) {
            size_t i = m_Renderings[at].hash & mask;
            while (places[i] >= 0)
                i = (i + 1) & mask;
            places[i] = static_cast<int>(at);
        }
        m_Places.swap(places);
    }
    size_t const mask = m_Places.size() - 1;
    size_t i = hash & mask;
    while (m_Places[i] >= 0)
        i = (i + 1) & mask;
    m_Places[i] = static_cast<int>(m_Renderings.size());
    m_Renderings.push_back(Rendering{type, value, hash, qMakePair(literalType, literal)});
    int const kind = value.userType();
    if (kind != QMetaType::QString) {
        quint64 const bits = bitsOf(value);
        QString const& kept = keptType(type);
        m_Recent[recentSlot(kept, kind, bits)] = Recent{kept, kind, bits, &m_Renderings.back().literal};
    }
}

size_t LiteralCache::recentSlot(QString const& type, int kind, quint64 bits)
{
    quint64 const where = static_cast<quint64>(reinterpret_cast<quintptr>(type.constData()) >> 3);
    quint64 mixed = (where ^ (bits * 0x9e3779b97f4a7c15ULL) ^ static_cast<quint64>(kind) << 7) * 0xff51afd7ed558ccdULL;
    mixed ^= mixed >> 32;
    return static_cast<size_t>(mixed) & (kRecent - 1);
}

bool LiteralCache::keeps(QVariant const& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

namespace {

// The bits of a value of a kind the cache keeps, read in place.
quint64 bitsOf(QVariant const& value)
{
    void const* data = value.constData();
    switch (value.userType()) {
    case QMetaType::Bool:
        return *static_cast<bool const*>(data) ? 1 : 0;
    case QMetaType::Int:
        return static_cast<quint64>(*static_cast<int const*>(data));
    case QMetaType::UInt:
        return *static_cast<uint const*>(data);
    case QMetaType::LongLong:
        return static_cast<quint64>(*static_cast<qlonglong const*>(data));
    case QMetaType::ULongLong:
        return *static_cast<qulonglong const*>(data);
    case QMetaType::Double: {
        quint64 bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        return bits;
    }
    default:
        return 0;
    }
}

} // namespace

LiteralCache::Rendering const* LiteralCache::lookUp(QString const& type, QVariant const& value, uint hash) const
{
    if (m_Places.empty())
        return nullptr;
    int const kind = value.userType();
    size_t const mask = m_Places.size() - 1;
    for (size_t i = hash & mask; m_Places[i] >= 0; i = (i + 1) & mask) {
        Rendering const& known = m_Renderings[static_cast<size_t>(m_Places[i])];
        // The same kind and the same value exactly: QVariant equality
        // converts between kinds, which render differently; doubles are
        // compared by their bits, so that 0.0 and -0.0 stay apart.
        if (known.hash != hash || known.value.userType() != kind || known.type != type)
            continue;
        bool const same = kind == QMetaType::QString
            ? *static_cast<QString const*>(known.value.constData()) == *static_cast<QString const*>(value.constData())
            : bitsOf(known.value) == bitsOf(value);
        if (same)
            return &known;
    }
    return nullptr;
}

uint LiteralCache::hashOf(QString const& type, QVariant const& value)
{
    uint const typeHash = qHash(type) ^ static_cast<uint>(value.userType());
    if (value.userType() == QMetaType::QString)
        return typeHash ^ qHash(*static_cast<QString const*>(value.constData()));
    return typeHash ^ qHash(bitsOf(value));
}

void LogicCodesmith::makeLiteralOverrideType(MetaLibrary const* library, QString const& type, QString& literal,
    QSharedPointer<BaseObject> const& object, QString const& property)
{
    QSharedPointer<MetaObject const> const entry = library ? library->get(type) : QSharedPointer<MetaObject const>();
    QVariant const value = object->getProperty(property);
    if (auto enumeration = entry.dynamicCast<MetaEnum const>())
        literal = enumLiteral(*enumeration, value, object, property, type);
    else if (auto meta = entry.dynamicCast<MetaType const>())
        literal = typeLiteral(library, *meta, type, value, object, property);
    else
        literal = QStringLiteral("0 /* Type missing */");
}

void LogicCodesmith::makeBinary(MetaLibrary const* library, int& kind, BinaryPropertyValue& value,
    QSharedPointer<BaseObject> const& object, QString const& property)
{
    kind = 0;
    value.asUInt64 = 0;
    QSharedPointer<MetaObject const> const objectType = object->getSafeType();
    PropertyRule rule;
    fillRule(rule, library, *objectType, object, property, readValueType);
    auto meta = rule.entry.dynamicCast<MetaType const>();
    if (!meta || meta->editType == MetaVariable::EditLibrary || meta->nativeType == MetaVariable::NativeStruct)
        return;
    MetaVariable::binaryValue(kind, value, object->getProperty(property),
        static_cast<MetaVariable::NativeType>(meta->nativeType), static_cast<MetaVariable::EditType>(meta->editType),
        meta->fixedBits);
    if (kind == 0)
        value.asUInt64 = 0;
}

QString LogicCodesmith::makeClassIdSymbol(QString const& name)
{
    return name + QStringLiteral("_CLASSID");
}

QString LogicCodesmith::makeClassIdValue(QString const& name)
{
    return QStringLiteral("0x")
        + QString::number(MetaLibrary::makeClassId(name), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}
