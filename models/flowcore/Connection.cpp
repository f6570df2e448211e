/*
 * Keeps a wire's kind and its two ends as object properties, and reads them back with as little
 * copying as possible. The single getters fetch one stored value each, while the two bulk readers
 * collect all five in one walk; both ways then share the same conversions, which turn to the
 * property's default when nothing is stored. The setter and the reader of the kind use one common
 * list of key names, so that most kinds are recognised without a lookup in the enumeration.
 * Separate from any one wire, static functions derive the kind of a wire from the kinds of its
 * connectors.
 */
#include "Connection.h"

#include "LogicDocument.h"

#include <MetaLibrary.h>
#include <MetaObject.h>
#include <MetaProperty.h>

#include <QIcon>
#include <QMetaEnum>
#include <QVector>

#include <cstring>

namespace {

// findEnds() recognises these five names by their lengths (14, 12, 15, 12 and 15 letters) and by
// the first letter, s or t. Renaming one means changing the switch there as well.
const QString kConnectionType = QStringLiteral("connectionType");
const QString kSourceObject = QStringLiteral("sourceObject");
const QString kSourceConnector = QStringLiteral("sourceConnector");
const QString kTargetObject = QStringLiteral("targetObject");
const QString kTargetConnector = QStringLiteral("targetConnector");

QMetaEnum connectionTypeEnum()
{
    return QMetaEnum::fromType<ConnectionTypeReg::ConnectionType>();
}

// The key names of the wire kinds, by value, as the enumeration registers
// them (its values run from 0 without gaps). setConnectionType stores these
// very texts, so a wire made here is told its kind by where its text lies.
struct KindKeys
{
    // The position in the list must equal the enumeration value: typeOf() casts the position back
    // to a kind and setConnectionType() uses the kind as an index. The assertion guards this in
    // debug builds only.
    KindKeys()
    {
        const QMetaEnum kinds = connectionTypeEnum();
        for (int i = 0; i < kinds.keyCount(); ++i) {
            Q_ASSERT(kinds.value(i) == i);
            names.append(QString::fromLatin1(kinds.key(i)));
        }
    }
    QVector<QString> names;
};

// Built on the first call and not changed afterwards, so the character pointers that typeOf()
// compares stay valid for the life of the program.
const QVector<QString>& kindKeys()
{
    static const KindKeys keys;
    return keys.names;
}

// Rows: source kind; columns: target kind (None, Slot, Signal, Input,
// Output, Variable, Writer).
constexpr int kInterfaceCount = 7;
// Source Output (4) and target Variable (5) give OutputVariable. The None row and column hold the
// kind assumed while one end is open: an unknown source with target Input gives OutputInput. The
// columns Signal, Output and Writer are invalid throughout, as such connectors cannot be targets;
// they are the three for which isMajorRight() is true.
const Connection::ConnectionType kWireKinds[kInterfaceCount][kInterfaceCount] = {
    // None
    {Connection::InvalidConnection, Connection::SignalSlot, Connection::InvalidConnection, Connection::OutputInput,
        Connection::InvalidConnection, Connection::WriterVariable, Connection::InvalidConnection},
    // Slot
    {Connection::SlotSlot, Connection::SlotSlot, Connection::InvalidConnection, Connection::InvalidConnection,
        Connection::InvalidConnection, Connection::InvalidConnection, Connection::InvalidConnection},
    // Signal
    {Connection::SignalSlot, Connection::SignalSlot, Connection::InvalidConnection, Connection::InvalidConnection,
        Connection::InvalidConnection, Connection::InvalidConnection, Connection::InvalidConnection},
    // Input
    {Connection::InputInput, Connection::InvalidConnection, Connection::InvalidConnection, Connection::InputInput,
        Connection::InvalidConnection, Connection::InputVariable, Connection::InvalidConnection},
    // Output
    {Connection::OutputInput, Connection::InvalidConnection, Connection::InvalidConnection, Connection::OutputInput,
        Connection::InvalidConnection, Connection::OutputVariable, Connection::InvalidConnection},
    // Variable
    {Connection::VariableInput, Connection::InvalidConnection, Connection::InvalidConnection, Connection::VariableInput,
        Connection::InvalidConnection, Connection::VariableVariable, Connection::InvalidConnection},
    // Writer
    {Connection::WriterVariable, Connection::InvalidConnection, Connection::InvalidConnection,
        Connection::InvalidConnection, Connection::InvalidConnection, Connection::WriterVariable,
        Connection::InvalidConnection},
};

// Guards both indexes into kWireKinds. It takes a plain int, so that a number cast to the
// enumeration from elsewhere can be tested as well.
bool isInterface(int type)
{
    return type >= 0 && type < kInterfaceCount;
}

MetaProperty& addProperty(
    MetaObject& meta, const QString& name, const QString& displayName, MetaProperty::PropertyRole role, bool hidden)
{
    // The index operator creates the entry if it is missing, and the reference then fills it in
    // place. The uuid ends get the same text type as the others; only their role sets them apart.
    MetaProperty& p = meta.properties[name];
    p.displayName = displayName;
    p.type = QStringLiteral("char *");
    p.role = role;
    p.hidden = hidden;
    p.readOnly = true;
    p.attribute = true;
    return p;
}

} // namespace

Connection::Connection(const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : BaseObject(library, typeName, superTypeName)
{ }

Connection::Connection(const Connection& other) = default;

Connection& Connection::operator=(const Connection& other) = default;

Connection::~Connection() = default;

Connection::ConnectionType Connection::getConnectionType() const
{
    return typeOf(storedProperty(kConnectionType));
}

// Takes null to mean that nothing is stored for the current target, in which case the default of
// the property decides.
Connection::ConnectionType Connection::typeOf(const QVariant* stored) const
{
    // Wires are read by the hundred per generation: the stored text is
    // compared with the key names in place first. Anything else (a key
    // written another way the enumeration still accepts, or no key at all)
    // is looked up in the registered enumeration as the text stands.
    if (stored && stored->userType() == QMetaType::QString) {
        // The cast is valid only because the type was checked just above: constData() then points
        // at the QString inside the variant, and no copy is made.
        const QString& text = *static_cast<const QString*>(stored->constData());
        const QVector<QString>& keys = kindKeys();
        const int size = text.size();
        const QChar* const characters = text.constData();
        for (int value = 0; value < keys.size(); ++value) {
            // Keys of one length mostly differ in their first letter.
            const QString& key = keys[value];
            // A text written by setConnectionType() normally shares its characters with the key,
            // and equal length plus equal address settles it at once. Otherwise the bytes are
            // compared, 20 of them for the ten letters of SignalSlot. The test for a size above 0
            // comes before the first letter is read.
            if (size == key.size()
                && (characters == key.constData()
                    || (size > 0 && characters[0] == key.at(0)
                        && std::memcmp(characters, key.constData(), sizeof(QChar) * size_t(size)) == 0)))
                return ConnectionType(value);
        }
    }
    const QByteArray key = (stored ? *stored : getPropertyDefault(kConnectionType)).toString().toLatin1();
    if (key.isEmpty())
        return UnknownConnection;
    bool ok = false;
    const int value = connectionTypeEnum().keyToValue(key.constData(), &ok);
    return ok ? ConnectionType(value) : UnknownConnection;
}

// Fills all five slots with a pointer into the stored properties or with null. The pointers hold
// only as long as the wire's properties stay unchanged.
void Connection::findEnds(const QVariant* (&stored)[EndCount]) const
{
    // Cleared first, because the walk below writes only the slots for which it finds a valid
    // value.
    for (const QVariant*& value : stored)
        value = nullptr;
    // The map keeps its names ordered by length, and these five are the
    // longest names a wire mostly stores: it is walked from its end, and
    // left as soon as all five are found (no name is stored twice).
    const QString* target = nullptr;
    int found = 0;
    // The iterator starts past the last entry and steps back before it is read. The test against
    // cbegin() comes before that step, so an empty map is left untouched.
    for (auto it = m_Properties.cend(); found < EndCount && it != m_Properties.cbegin();) {
        --it;
        // Told apart by length, then by first letter, then compared whole.
        const QString& name = it.key();
        const QString* known = nullptr;
        int which = -1;
        switch (name.size()) {
        // Only a candidate is chosen here. Another name of 12 letters also gets one, and the full
        // comparison below rejects it; the same holds for 14 and 15 letters.
        case 12: {
            const bool source = name.at(0) == QLatin1Char('s');
            which = source ? EndSourceObject : EndTargetObject;
            known = source ? &kSourceObject : &kTargetObject;
            break;
        }
        case 14:
            which = EndType;
            known = &kConnectionType;
            break;
        case 15: {
            const bool source = name.at(0) == QLatin1Char('s');
            which = source ? EndSourceConnector : EndTargetConnector;
            known = source ? &kSourceConnector : &kTargetConnector;
            break;
        }
        default:
            break;
        }
        // Names stored through the setters share their characters with
        // the constants.
        if (!known || (name.constData() != known->constData() && name != *known))
            continue;
        // Counts names, not values: a name whose value is not valid for this target counts too, so
        // the walk can still end early.
        ++found;
        // Asked for at the first match and then kept, so a wire that stores none of the five names
        // does not ask at all.
        if (!target)
            target = &getTarget();
        // The address outlives the loop, so this relies on storedFor() handing out a reference
        // into the map and not a temporary. An invalid value leaves the slot null, and the reader
        // takes the default.
        const QVariant& value = it.value().storedFor(*target);
        if (value.isValid())
            stored[which] = &value;
    }
}

// The texts and uuids returned are values of their own and stay good after the wire is changed or
// deleted, unlike those of getEndsInPlace().
Connection::Ends Connection::getEnds() const
{
    const QVariant* stored[EndCount];
    findEnds(stored);
    Ends ends;
    ends.type = typeOf(stored[EndType]);
    ends.sourceObject = uuidOf(stored[EndSourceObject], kSourceObject);
    ends.sourceConnector = textOf(stored[EndSourceConnector], kSourceConnector);
    ends.targetObject = uuidOf(stored[EndTargetObject], kTargetObject);
    ends.targetConnector = textOf(stored[EndTargetConnector], kTargetConnector);
    return ends;
}

Connection::EndsInPlace Connection::getEndsInPlace() const
{
    const QVariant* stored[EndCount];
    findEnds(stored);
    // Gives null for a missing value and for one of another type. A default connector name is
    // therefore not reported here, whereas getEnds() would supply it.
    auto textIn = [](const QVariant* value) -> const QString* {
        return value && value->userType() == QMetaType::QString ? static_cast<const QString*>(value->constData())
                                                                : nullptr;
    };
    EndsInPlace ends;
    ends.type = typeOf(stored[EndType]);
    ends.sourceObject = uuidOf(stored[EndSourceObject], kSourceObject);
    ends.sourceConnector = textIn(stored[EndSourceConnector]);
    ends.targetObject = uuidOf(stored[EndTargetObject], kTargetObject);
    ends.targetConnector = textIn(stored[EndTargetConnector]);
    return ends;
}

void Connection::setConnectionType(ConnectionType type)
{
    const QVector<QString>& keys = kindKeys();
    // Storing the shared key text is what lets typeOf() match by address. A number outside the
    // list, such as the -1 of UnknownConnection, takes the slower way below and must not be used
    // as an index.
    if (int(type) >= 0 && int(type) < keys.size()) {
        setProperty(kConnectionType, keys[int(type)]);
        return;
    }
    const char* key = connectionTypeEnum().valueToKey(int(type));
    // valueToKey() gives null for a number that has no key; an empty text is then set in place of
    // a name.
    setProperty(kConnectionType, key ? QString::fromLatin1(key) : QString());
}

QUuid Connection::getSourceObject() const
{
    return uuidOf(kSourceObject);
}

QUuid Connection::getTargetObject() const
{
    return uuidOf(kTargetObject);
}

void Connection::setSourceObject(const QUuid& uuid)
{
    // Wrapped as a QUuid and not as text, which lets uuidOf() read it back without parsing.
    setProperty(kSourceObject, QVariant::fromValue(uuid));
}

void Connection::setTargetObject(const QUuid& uuid)
{
    setProperty(kTargetObject, QVariant::fromValue(uuid));
}

QString Connection::getSourceConnector() const
{
    return textOf(kSourceConnector);
}

QString Connection::getTargetConnector() const
{
    return textOf(kTargetConnector);
}

QString Connection::textOf(const QString& name) const
{
    return textOf(storedProperty(name), name);
}

QUuid Connection::uuidOf(const QString& name) const
{
    return uuidOf(storedProperty(name), name);
}

QString Connection::textOf(const QVariant* stored, const QString& name) const
{
    if (!stored)
        return getPropertyDefault(name).toString();
    // The returned string shares its characters with the stored one, so this costs a reference
    // count and no copy of the text.
    if (stored->userType() == QMetaType::QString)
        return *static_cast<const QString*>(stored->constData());
    return stored->toString();
}

QUuid Connection::uuidOf(const QVariant* stored, const QString& name) const
{
    if (!stored)
        return getPropertyDefault(name).toUuid();
    if (stored->userType() == QMetaType::QUuid)
        return *static_cast<const QUuid*>(stored->constData());
    // Reached when the uuid is held as something else, such as text. Text that is no uuid gives
    // the null QUuid, not an error.
    return stored->toUuid();
}

void Connection::setSourceConnector(const QString& name)
{
    setProperty(kSourceConnector, name);
}

void Connection::setTargetConnector(const QString& name)
{
    setProperty(kTargetConnector, name);
}

Connection::ConnectionType Connection::getConnectionFromInterface(InterfaceType source, InterfaceType target)
{
    // A value outside the seven connector kinds gives InvalidConnection, the same answer as for a
    // pair that cannot be joined.
    if (!isInterface(source) || !isInterface(target))
        return InvalidConnection;
    return kWireKinds[source][target];
}

Connection::ConnectionType Connection::getConnectionFromInterface(InterfaceType a, InterfaceType b, bool aIsSource)
{
    // With a an input, b an output and aIsSource false, the call becomes (output, input) and gives
    // OutputInput.
    return aIsSource ? getConnectionFromInterface(a, b) : getConnectionFromInterface(b, a);
}

Connection::ConnectionType Connection::getConnectionFromInterface(InterfaceType type, bool isSource)
{
    // A variable as the source gives VariableInput; the same variable as the target gives
    // WriterVariable.
    return isSource ? getConnectionFromInterface(type, InterfaceNone) : getConnectionFromInterface(InterfaceNone, type);
}

// Each group is named by one of its own members, so applying this to a result gives that result
// again. A kind not listed, UnknownConnection included, ends up as InvalidConnection; a new kind
// needs a case here.
Connection::ConnectionType Connection::getStyle(ConnectionType type)
{
    switch (type) {
    case SignalSlot:
    case SlotSlot:
        return SignalSlot;
    case OutputInput:
    case InputInput:
    case VariableInput:
        return OutputInput;
    case WriterVariable:
        return WriterVariable;
    case OutputVariable:
    case InputVariable:
    case VariableVariable:
        return OutputVariable;
    default:
        return InvalidConnection;
    }
}

bool Connection::isMajorRight(InterfaceType type)
{
    return type == InterfaceSignal || type == InterfaceOutput || type == InterfaceWriter;
}

void Connection::registerMetaObjects(MetaLibrary* library)
{
    const QString name = QStringLiteral("_Connection");
    // Makes repeated calls harmless: the first registration stays as it is.
    if (library->get(name))
        return;
    auto meta = QSharedPointer<MetaObject>::create();
    meta->displayName = QStringLiteral("Connection");
    meta->icon = QIcon(QStringLiteral(":/icons/arrow.png"));
    addProperty(*meta, kConnectionType, QStringLiteral("Connection Type"), MetaProperty::RoleNone, false);
    // The uuids of the ends are hidden, while the connector names stay visible.
    addProperty(*meta, kSourceObject, QStringLiteral("Source Object"), MetaProperty::RoleUuid, true);
    addProperty(*meta, kSourceConnector, QStringLiteral("Source Connector"), MetaProperty::RoleNone, false);
    addProperty(*meta, kTargetObject, QStringLiteral("Target Object"), MetaProperty::RoleUuid, true);
    addProperty(*meta, kTargetConnector, QStringLiteral("Target Connector"), MetaProperty::RoleNone, false);
    meta->factory = [](const MetaLibrary* lib, const QString& typeName, const QString& superTypeName) {
        return (new Connection(lib, typeName, superTypeName))->getSharedPointer();
    };
    library->add(name, name, meta);
}

// The property name is ignored, so source and target are offered the same candidates. In an
// ActorDocument these include the actors, through its override of iterateNodes(). A wire with no
// logic document above it offers none.
void Connection::listUuidPropertyValues(const QString& /*name*/, std::function<void(QSharedPointer<BaseObject>)> fn)
{
    // A connection sits in the connection container of its document; the
    // nodes it may join are those of the nearest logic document above it.
    for (QSharedPointer<BaseObject> p = getParent(); p; p = p->getParent()) {
        if (auto document = p.dynamicCast<LogicDocument>()) {
            document->iterateNodes(fn);
            return;
        }
    }
}
