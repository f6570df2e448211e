#include "BaseObject.h"

#include "DecimalText.h"
#include "HexDigit.h"
#include "MetaEnum.h"
#include "MetaLibrary.h"
#include "MetaObject.h"
#include "MetaType.h"
#include "RandomUuid.h"
#include "VariantXml.h"

#include <QColor>

#include <algorithm>
#include <cstring>

int BaseObject::m_ObjectCount = 0;

namespace {

QString const kUuid = QStringLiteral("_uuid");
QString const kName = QStringLiteral("_name");
QString const kX = QStringLiteral("_x");
QString const kY = QStringLiteral("_y");
QString const kLocked = QStringLiteral("_locked");

// True when the text surely reads as another uuid than `uuid`, or as none:
// it breaks the form {8-4-4-4-12} (braces optional) or one of its digits
// differs. False means that it matches digit for digit, and only the full
// reading can tell.
bool differsFromUuid(QString const& text, QUuid const& uuid)
{
    uchar const bytes[16]
        = {uchar(uuid.data1 >> 24), uchar(uuid.data1 >> 16), uchar(uuid.data1 >> 8), uchar(uuid.data1),
            uchar(uuid.data2 >> 8), uchar(uuid.data2), uchar(uuid.data3 >> 8), uchar(uuid.data3), uuid.data4[0],
            uuid.data4[1], uuid.data4[2], uuid.data4[3], uuid.data4[4], uuid.data4[5], uuid.data4[6], uuid.data4[7]};
    QChar const* c = text.constData();
    QChar const* const end = c + text.size();
    if (c < end && *c == QLatin1Char('{'))
        ++c;
    int byte = 0;
    for (int group : {4, 2, 2, 2, 6}) {
        if (byte > 0 && (c == end || *c++ != QLatin1Char('-')))
            return true;
        for (int i = 0; i < group; ++i, ++byte) {
            if (end - c < 2 || hexDigitValue(c[0]) != bytes[byte] >> 4 || hexDigitValue(c[1]) != (bytes[byte] & 0xF))
                return true;
            c += 2;
        }
    }
    return false;
}

// The uuid of a text in the usual form (8-4-4-4-12 hexadecimal digits,
// braces optional), read in place; anything else as QUuid reads it.
QUuid uuidOfText(QString const& text)
{
    QChar const* c = text.constData();
    int size = text.size();
    if (size == 38 && c[0] == QLatin1Char('{') && c[37] == QLatin1Char('}')) {
        ++c;
        size = 36;
    }
    if (size != 36)
        return QUuid(text);
    if (c[8] != QLatin1Char('-') || c[13] != QLatin1Char('-') || c[18] != QLatin1Char('-') || c[23] != QLatin1Char('-'))
        return QUuid(text);
    // Where each byte's two digits stand; a digit that is none makes `bad`
    // negative, checked once at the end.
    static constexpr int kByteAt[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    uchar bytes[16];
    int bad = 0;
    for (int byte = 0; byte < 16; ++byte) {
        int const high = hexDigitValue(c[kByteAt[byte]]);
        int const low = hexDigitValue(c[kByteAt[byte] + 1]);
        bad |= high | low;
        // Masked, so that no negative value is shifted; `bad` decides.
        bytes[byte] = uchar((high & 0xF) << 4 | (low & 0xF));
    }
    if (bad < 0)
        return QUuid(text);
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
        ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10], bytes[11],
        bytes[12], bytes[13], bytes[14], bytes[15]);
}

} // namespace

bool BaseObject::sameValue(QVariant const& typed, QVariant const& other)
{
    // Documents give every attribute as text, and QVariant compares text with
    // a typed value by converting a copy through its general machinery. The
    // types of the built-in attributes are converted here directly, by the
    // same rules: text is a bool unless empty, "0" or "false" in any case; an
    // int when it reads as a whole number, cut to int; a uuid as QUuid reads it;
    // a colour as QColor reads it, when that gives one. An invalid value
    // equals only another invalid one.
    if (!typed.isValid())
        return !other.isValid();
    if (other.userType() == QMetaType::QString) {
        QString const& text = *static_cast<QString const*>(other.constData());
        switch (typed.userType()) {
        case QMetaType::QString:
            return *static_cast<QString const*>(typed.constData()) == text;
        case QMetaType::Bool: {
            // Every object of a document carries `_locked` as text: plain
            // ASCII is compared in place, anything else lowered by the full
            // rules.
            bool value = true;
            if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
                auto lowered = [&text](int i) {
                    ushort const c = text.at(i).unicode();
                    return c >= 'A' && c <= 'Z' ? ushort(c + ('a' - 'A')) : c;
                };
                bool const isFalse = text.size() == 5 && lowered(0) == 'f' && lowered(1) == 'a' && lowered(2) == 'l'
                    && lowered(3) == 's' && lowered(4) == 'e';
                value = !(text.isEmpty() || text == QLatin1String("0") || isFalse);
            } else {
                QString const lower = text.toLower();
                value = !(lower.isEmpty() || lower == QLatin1String("0") || lower == QLatin1String("false"));
            }
            return value == *static_cast<bool const*>(typed.constData());
        }
        case QMetaType::Int: {
            bool ok = false;
            qlonglong const value = text.toLongLong(&ok);
            return ok && int(value) == *static_cast<int const*>(typed.constData());
        }
        case QMetaType::QUuid: {
            // Reading a uuid is slow; against a uuid that is not null, text
            // that differs in a digit or is no uuid at all is unequal anyway.
            QUuid const& uuid = *static_cast<QUuid const*>(typed.constData());
            if (!uuid.isNull() && differsFromUuid(text, uuid))
                return false;
            return QUuid(text) == uuid;
        }
        case QMetaType::QColor: {
            QColor const color(text);
            return color.isValid() && color == *static_cast<QColor const*>(typed.constData());
        }
        default:
            break;
        }
    }
    return typed == other;
}

BaseObject::BaseObject(MetaLibrary const* library, QString const& typeName, QString const& superTypeName)
    : m_MetaLibrary(library)
    , m_TypeName(typeName)
    , m_SuperTypeName(superTypeName)
    , m_Signals(nullptr)
{
    ++m_ObjectCount;
    // Set silently: no carrier exists yet, so nothing is announced and no
    // listener can be reached.
    setProperty(kUuid, QVariant::fromValue(RandomUuid::create()));
    MetaObject const* meta = cachedType();
    setProperty(kName, meta ? meta->displayName : getSafeType()->displayName);
}

BaseObject::BaseObject(BaseObject const& other)
    : QEnableSharedFromThis<BaseObject>()
    , m_MetaLibrary(other.m_MetaLibrary)
    , m_TypeName(other.m_TypeName)
    , m_SuperTypeName(other.m_SuperTypeName)
    , m_Target(other.m_Target)
    , m_Properties(other.m_Properties)
    , m_Signals(nullptr)
{
    ++m_ObjectCount;
}

BaseObject& BaseObject::operator=(BaseObject const& other)
{
    if (this != &other) {
        // The parent counts this container under its type name.
        QSharedPointer<BaseObject> const parent
            = m_IsContainer && m_TypeName != other.m_TypeName ? getRealParent() : QSharedPointer<BaseObject>();
        if (parent)
            parent->countContainers(*this, -1);
        m_MetaLibrary = other.m_MetaLibrary;
        m_TypeName = other.m_TypeName;
        m_SuperTypeName = other.m_SuperTypeName;
        m_Target = other.m_Target;
        m_Properties = other.m_Properties;
        m_CachedType.reset();
        m_CachedTypeStamp = 0;
        if (parent)
            parent->countContainers(*this, 1);
    }
    return *this;
}

BaseObject::~BaseObject()
{
    delete m_Signals;
    --m_ObjectCount;
}

int BaseObject::getObjectCount()
{
    return m_ObjectCount;
}

// --- Ownership -------------------------------------------------------------

QSharedPointer<BaseObject> BaseObject::getSharedPointer()
{
    QSharedPointer<BaseObject> self = m_Self.toStrongRef();
    if (self)
        return self;
    self = sharedFromThis();
    if (!self)
        self = QSharedPointer<BaseObject>(this);
    m_Self = self;
    return self;
}

QWeakPointer<BaseObject> BaseObject::weakSelf() const
{
    return m_Self.isNull() ? getSharedPointerProtected().toWeakRef() : m_Self;
}

QSharedPointer<BaseObject> BaseObject::getSharedPointerProtected() const
{
    // Answers null for an object that no shared pointer owns yet; it never
    // takes ownership.
    QSharedPointer<BaseObject> self = m_Self.toStrongRef();
    return self ? self : const_cast<BaseObject*>(this)->sharedFromThis();
}

// --- Properties ------------------------------------------------------------

QVariant BaseObject::getProperty(QString const& name) const
{
    return getPropertyTarget(name, m_Target);
}

QVariant BaseObject::getPropertyTarget(QString const& name, QString const& target) const
{
    auto it = m_Properties.constFind(name);
    if (it != m_Properties.constEnd()) {
        QVariant const& stored = it->storedFor(target);
        if (stored.isValid())
            return stored;
    }
    return getPropertyDefault(name);
}

QVariant const* BaseObject::storedProperty(QString const& name) const
{
    auto it = m_Properties.constFind(name);
    if (it == m_Properties.constEnd())
        return nullptr;
    QVariant const& stored = it->storedFor(m_Target);
    return stored.isValid() ? &stored : nullptr;
}

QVariant BaseObject::getPropertyDefault(QString const& name) const
{
    MetaObject const* meta = cachedType();
    return meta ? defaultOf(meta->properties.value(name)) : QVariant();
}

namespace {

// What getPropertyText gives for a value: texts and unset values read in
// place, whole numbers written as QVariant writes them without its detour
// through the locale.
QString textOf(QVariant const& value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return *static_cast<QString const*>(value.constData());
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Int:
        return decimalText(qint64(*static_cast<int const*>(value.constData())));
    case QMetaType::LongLong:
        return decimalText(qint64(*static_cast<qlonglong const*>(value.constData())));
    case QMetaType::UInt:
        return decimalText(quint64(*static_cast<uint const*>(value.constData())), false);
    case QMetaType::ULongLong:
        return decimalText(quint64(*static_cast<qulonglong const*>(value.constData())), false);
    default:
        return value.toString();
    }
}

} // namespace

QString BaseObject::getPropertyText(QString const& name) const
{
    if (QVariant const* stored = storedProperty(name))
        return textOf(*stored);
    MetaObject const* meta = cachedType();
    if (!meta)
        return QString();
    MetaProperty const& property = meta->properties.value(name);
    return property.array ? defaultOf(property).toString() : textOf(property.defaultValue);
}

bool BaseObject::getStoredPropertyText(QString const& name, QString& text) const
{
    QVariant const* stored = storedProperty(name);
    if (!stored)
        return false;
    text = textOf(*stored);
    return true;
}

QVariant BaseObject::defaultOf(MetaProperty const& property)
{
    if (property.array) {
        // A non-empty declared list default is honoured, so that a value equal
        // to it survives a save and load; otherwise an array reads as empty.
        QVariant const& declared = property.defaultValue;
        if ((declared.userType() == QMetaType::QVariantList || declared.userType() == QMetaType::QStringList)
            && !declared.toList().isEmpty())
            return declared;
        return QVariantList();
    }
    return property.defaultValue;
}

void BaseObject::setProperty(QString const& name, QVariant const& value)
{
    writeProperty(name, value, nullptr);
}

void BaseObject::writeProperty(QString const& name, QVariant const& value, QVariant const* knownDefault)
{
    // The same rule as comparing getProperty(name) with the requested value
    // (value, or the default when value is invalid), with one lookup of the
    // entry and the default looked up only when one side needs it.
    auto entry = m_Properties.find(name);
    QVariant const* stored = nullptr;
    if (entry != m_Properties.end()) {
        stored = &entry->storedFor(m_Target);
        if (!stored->isValid())
            stored = nullptr;
    }
    if (stored && value.isValid()) {
        if (sameValue(*stored, value))
            return;
    } else {
        QVariant const fallback = knownDefault ? *knownDefault : getPropertyDefault(name);
        if (sameValue(stored ? *stored : fallback, value.isValid() ? value : fallback))
            return;
    }
    if (entry == m_Properties.end())
        entry = m_Properties.insert(name, PropertyValue());
    // constFind: find() would give an empty target map storage of its own.
    auto target = entry->targets.constFind(m_Target);
    if (target != entry->targets.constEnd())
        entry->targets[m_Target] = value;
    else
        entry->value = value;
    announcePropertyChanged(name, value);
}

void BaseObject::setPropertyDefault(QString const& name)
{
    setProperty(name, QVariant());
}

void BaseObject::removeProperty(QString const& name)
{
    if (!m_Properties.contains(name))
        return;
    QVariant const before = getProperty(name);
    m_Properties.remove(name);
    QVariant const after = getProperty(name);
    if (before != after)
        announcePropertyChanged(name, QVariant());
}

void BaseObject::setPropertyTarget(QString const& name, QVariant const& value, QString const& target)
{
    PropertyValue& entry = m_Properties[name];
    if (!entry.targets.contains(target))
        entry.targets.insert(target, entry.value);
    QVariant const requested = value.isValid() ? value : getPropertyDefault(name);
    if (getPropertyTarget(name, target) == requested)
        return;
    m_Properties[name].targets[target] = value;
    if (target == m_Target)
        announcePropertyChanged(name, value);
}

void BaseObject::makePropertyTarget(QString const& name)
{
    PropertyValue& entry = m_Properties[name];
    if (!entry.targets.contains(m_Target))
        entry.targets.insert(m_Target, entry.value);
    announcePropertyChanged(name, getProperty(name));
}

void BaseObject::makePropertyAny(QString const& name)
{
    m_Properties[name].targets.remove(m_Target);
    announcePropertyChanged(name, getProperty(name));
}

bool BaseObject::isPropertyTarget(QString const& name) const
{
    auto it = m_Properties.constFind(name);
    return it != m_Properties.constEnd() && it->targets.contains(m_Target);
}

bool BaseObject::isPropertyAny(QString const& name) const
{
    return !isPropertyTarget(name);
}

bool BaseObject::isPropertyDefault(QString const& name) const
{
    auto it = m_Properties.constFind(name);
    return it == m_Properties.constEnd() || !it->storedFor(m_Target).isValid();
}

// --- Built-in properties ---------------------------------------------------

QString BaseObject::getName() const
{
    // The built-in properties are read in place when they hold their usual
    // type; anything else converts as getProperty would.
    if (QString const* stored = storedName())
        return *stored;
    return getProperty(kName).toString();
}

QString const* BaseObject::storedName() const
{
    auto it = m_Properties.constFind(kName);
    if (it == m_Properties.constEnd())
        return nullptr;
    QVariant const& stored = it->storedFor(m_Target);
    return stored.userType() == QMetaType::QString ? static_cast<QString const*>(stored.constData()) : nullptr;
}

void BaseObject::setName(QString const& name)
{
    setProperty(kName, name);
}

QUuid BaseObject::getUuid() const
{
    QVariant const* stored = storedProperty(kUuid);
    if (stored && stored->userType() == QMetaType::QUuid)
        return *static_cast<QUuid const*>(stored->constData());
    // Loaded uuids are text: read as QVariant's conversion reads them,
    // without its machinery.
    if (stored && stored->userType() == QMetaType::QString)
        return uuidOfText(*static_cast<QString const*>(stored->constData()));
    return getProperty(kUuid).toUuid();
}

void BaseObject::setUuid(QUuid const& uuid)
{
    setProperty(kUuid, QVariant::fromValue(uuid));
}

int BaseObject::getX() const
{
    QVariant const* stored = storedProperty(kX);
    if (stored && stored->userType() == QMetaType::Int)
        return *static_cast<int const*>(stored->constData());
    return getProperty(kX).toInt();
}

void BaseObject::setX(int x)
{
    setProperty(kX, x);
}

int BaseObject::getY() const
{
    QVariant const* stored = storedProperty(kY);
    if (stored && stored->userType() == QMetaType::Int)
        return *static_cast<int const*>(stored->constData());
    return getProperty(kY).toInt();
}

void BaseObject::setY(int y)
{
    setProperty(kY, y);
}

void BaseObject::setLocked(bool locked)
{
    setProperty(kLocked, locked);
}

// --- Build target ----------------------------------------------------------

QString const& BaseObject::getTarget() const
{
    return m_Target;
}

bool BaseObject::processTargetChanged(QString const& target)
{
    if (target == m_Target)
        return false;
    QString const old = m_Target;
    m_Target = target;
    // Collect first: a listener may write properties while we announce.
    QList<QPair<QString, QVariant>> changes;
    for (auto it = m_Properties.cbegin(); it != m_Properties.cend(); ++it) {
        QVariant const& now = it->storedFor(target);
        if (now != it->storedFor(old) || now.isValid() != it->storedFor(old).isValid())
            changes.append(qMakePair(it.key(), now));
    }
    for (auto const& change : changes)
        announcePropertyChanged(change.first, change.second);
    return true;
}

void BaseObject::targetChanged(QString const& target)
{
    processTargetChanged(target);
}

void BaseObject::targetChangedStatic(BaseObject* object, QString const& target)
{
    if (object)
        object->targetChanged(target);
}

// --- Type ------------------------------------------------------------------

QString const& BaseObject::getTypeName() const
{
    return m_TypeName;
}

QString const& BaseObject::getSuperTypeName() const
{
    return m_SuperTypeName;
}

MetaLibrary const* BaseObject::getMetaLibrary() const
{
    return m_MetaLibrary;
}

QSharedPointer<MetaObject const> BaseObject::getType() const
{
    cachedType();
    return m_CachedType;
}

void BaseObject::getStoredPropertyTexts(QString const* names, int count, QString* texts, bool* stored) const
{
    std::fill(stored, stored + count, false);
    // An object stores a handful of properties: each is held against the
    // names, which mostly differ from it in length.
    for (auto it = m_Properties.cbegin(); it != m_Properties.cend(); ++it) {
        QString const& key = it.key();
        for (int i = 0; i < count; ++i) {
            if (names[i].size() != key.size()
                || (names[i].constData() != key.constData()
                    && std::memcmp(names[i].constData(), key.constData(), sizeof(QChar) * size_t(key.size())) != 0))
                continue;
            QVariant const& value = it.value().storedFor(m_Target);
            if (value.isValid()) {
                texts[i] = textOf(value);
                stored[i] = true;
            }
        }
    }
}

MetaObject const* BaseObject::getTypeEntry() const
{
    return cachedType();
}

MetaObject const* BaseObject::cachedType() const
{
    if (!m_MetaLibrary) {
        m_CachedType.reset();
        return nullptr;
    }
    if (m_CachedTypeStamp != m_MetaLibrary->m_Stamp) {
        m_CachedType = m_MetaLibrary->get(m_TypeName);
        m_CachedTypeStamp = m_MetaLibrary->m_Stamp;
    }
    return m_CachedType.data();
}

QSharedPointer<MetaObject const> BaseObject::getSafeType() const
{
    if (m_MetaLibrary) {
        if (auto meta = getType())
            return meta;
        if (auto meta = m_MetaLibrary->get(m_SuperTypeName))
            return meta;
    }
    return QSharedPointer<MetaObject const>(new MetaObject());
}

// --- Signals and log -------------------------------------------------------

BaseObjectSignals* BaseObject::getSignals() const
{
    if (!m_Signals)
        const_cast<BaseObject*>(this)->makeCarrier();
    return m_Signals;
}

void BaseObject::makeCarrier()
{
    if (m_CarrierFromCreateQObject)
        createQObject();
    if (!m_Signals)
        m_Signals = new BaseObjectSignals();
}

void BaseObject::log(ErrorType type, QString const& message)
{
    announceLog(getSharedPointerProtected().toWeakRef(), type, message);
}

void BaseObject::clearLog()
{
    announceClearLog(getSharedPointerProtected().toWeakRef());
}

void BaseObject::createQObject()
{
    m_Signals = new BaseObjectSignals();
}

void BaseObject::disconnectSignals()
{
    BaseObjectSignals* old = m_Signals;
    m_Signals = nullptr;
    delete old;
    // The new carrier is made when it is first needed; a connectSignals that
    // connects to it makes it at once through getSignals.
    m_CarrierFromCreateQObject = true;
    connectSignals();
}

void BaseObject::connectSignals()
{
    // The base reactions (forwarding to the parent, the lock copy) are run
    // by the announcements themselves; subclasses connect what they add.
}

void BaseObject::lockChanged()
{
    updateLockedRecursive();
}

void BaseObject::announcePropertyChanged(QString const& name, QVariant const& value)
{
    if (m_Signals && m_Signals->signalsBlocked())
        return;
    if (name == QLatin1String("_locked") || name == QLatin1String("_lockedRecursive"))
        lockChanged();
    // Without a carrier nobody listens.
    if (m_Signals)
        emit m_Signals->propertyChanged(this, name, value);
}

void BaseObject::announceChildAdded(BaseObject* parent, QSharedPointer<BaseObject> const& child)
{
    if (m_Signals && m_Signals->signalsBlocked())
        return;
    if (QSharedPointer<BaseObject> up = getRealParent())
        up->announceChildAdded(parent, child);
    if (m_Signals)
        emit m_Signals->childAdded(parent, child);
}

void BaseObject::announceChildRemoved(BaseObject* parent, QSharedPointer<BaseObject> const& child)
{
    if (m_Signals && m_Signals->signalsBlocked())
        return;
    if (QSharedPointer<BaseObject> up = getRealParent())
        up->announceChildRemoved(parent, child);
    if (m_Signals)
        emit m_Signals->childRemoved(parent, child);
}

void BaseObject::announceLog(QWeakPointer<BaseObject> const& sender, ErrorType type, QString const& message)
{
    if (m_Signals && m_Signals->signalsBlocked())
        return;
    if (QSharedPointer<BaseObject> up = getParent())
        up->announceLog(sender, type, message);
    if (m_Signals)
        emit m_Signals->log(sender, type, message);
}

void BaseObject::announceClearLog(QWeakPointer<BaseObject> const& sender)
{
    if (m_Signals && m_Signals->signalsBlocked())
        return;
    if (QSharedPointer<BaseObject> up = getParent())
        up->announceClearLog(sender);
    if (m_Signals)
        emit m_Signals->clearLog(sender);
}

void BaseObject::watchProperty(
    QString name, QObject* context, std::function<void(BaseObject*, QString const&, QVariant const&)> fn)
{
    if (!fn)
        return;
    fn(this, name, getProperty(name));
    BaseObjectSignals* carrier = getSignals();
    QObject::connect(carrier, &BaseObjectSignals::propertyChanged, context ? context : carrier,
        [name, fn](BaseObject* sender, QString const& changed, QVariant const& value) {
            if (changed == name)
                fn(sender, name, value);
        });
}

// --- Comparison ------------------------------------------------------------

bool BaseObject::equalsLocal(QSharedPointer<BaseObject> other, bool compareUuid)
{
    if (!other || m_MetaLibrary != other->m_MetaLibrary || m_TypeName != other->m_TypeName)
        return false;
    auto same = [&](QString const& name) {
        if (!compareUuid && name == kUuid)
            return true;
        return VariantXml::contentText(getProperty(name)) == VariantXml::contentText(other->getProperty(name));
    };
    if (QSharedPointer<MetaObject const> meta = getType()) {
        for (auto it = meta->properties.cbegin(); it != meta->properties.cend(); ++it) {
            if (!it.value().internal && !same(it.key()))
                return false;
        }
        return true;
    }
    for (auto it = m_Properties.cbegin(); it != m_Properties.cend(); ++it) {
        if (!same(it.key()))
            return false;
    }
    for (auto it = other->m_Properties.cbegin(); it != other->m_Properties.cend(); ++it) {
        if (!same(it.key()))
            return false;
    }
    return true;
}

bool BaseObject::equalsRecurse(QSharedPointer<BaseObject> other, bool compareUuid)
{
    if (!other)
        return false;
    QList<QSharedPointer<BaseObject>> mine;
    QList<QSharedPointer<BaseObject>> theirs;
    recurse(
        [&](QSharedPointer<BaseObject> object) {
            mine.append(object);
            return true;
        },
        true);
    other->recurse(
        [&](QSharedPointer<BaseObject> object) {
            theirs.append(object);
            return true;
        },
        true);
    if (mine.size() != theirs.size())
        return false;
    for (int i = 0; i < mine.size(); ++i) {
        if (!mine.at(i)->equalsLocal(theirs.at(i), compareUuid))
            return false;
    }
    return true;
}

// --- Defaults of the virtual operations -------------------------------------

bool BaseObject::save()
{
    return false;
}

bool BaseObject::ownsUndoStack()
{
    return false;
}

QList<QSharedPointer<BaseObject>> BaseObject::getSortedChildren()
{
    return {};
}

QList<QSharedPointer<BaseObject>> BaseObject::getUnsortedChildren()
{
    return getSortedChildren();
}

void BaseObject::postInternaliseProperties()
{ }

// --- Dynamic meta properties ---------------------------------------------------

void BaseObject::transformDynamicMetaProperty(MetaProperty& property)
{
    if (property.role == MetaProperty::RoleValue) {
        QSharedPointer<MetaObject const> meta = getSafeType();
        if (QString const* name = meta->findEditRole(MetaProperty::RoleType))
            property.type = MetaVariable::standardizeType(getProperty(*name).toString());
        if (QString const* name = meta->findEditRole(MetaProperty::RoleEditRole))
            property.role = MetaProperty::getPropertyRoleFromString(getProperty(*name).toString());
        auto limit = [&](MetaProperty::PropertyRole role, QVariant& target) {
            if (QString const* name = meta->findEditRole(role)) {
                QVariant const value = getProperty(*name);
                if (value.isValid() && !value.toString().isEmpty())
                    target = value;
            }
        };
        limit(MetaProperty::RoleMin, property.minimum);
        limit(MetaProperty::RoleMax, property.maximum);
        limit(MetaProperty::RoleSingleStep, property.singleStep);
    }

    if (!m_MetaLibrary)
        return;
    QSharedPointer<MetaObject const> typeMeta = m_MetaLibrary->get(property.type);
    if (auto enumeration = typeMeta.dynamicCast<MetaEnum const>())
        typeMeta = m_MetaLibrary->get(enumeration->type);
    auto type = typeMeta.dynamicCast<MetaType const>();
    if (!type)
        return;
    int const variantType = MetaVariable::editVariantType(static_cast<MetaVariable::EditType>(type->editType));
    if (variantType == QVariant::Invalid)
        return;
    for (QVariant* value : {&property.defaultValue, &property.minimum, &property.maximum, &property.singleStep})
        value->convert(variantType);
}
