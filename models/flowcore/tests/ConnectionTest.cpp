/*
 * Pins down how a Connection gets its kind from the two connectors it joins, how kinds group into
 * styles, and how a wire's values read back from its properties. The first two tests walk the
 * enumerations by number, so they depend on the order of InterfaceType and on its seven values.
 * The others create wires through the library of a FlowcoreCatalogue made anew in each test, and
 * compare the typed getters with what is stored.
 */
#include "FlowcoreTestSupport.h"

#include <ConnectionTypeReg.h>
#include <MetaObject.h>

#include <QMetaEnum>

#include <gtest/gtest.h>

#include <type_traits>

using C = Connection;

// The table is not symmetric, because it matters which end is the source: row 3, column 5 is
// InputVariable, but row 5, column 3 is VariableInput. Index 0 stands for an end that is not
// known. Column 2 is invalid throughout, as a signal cannot be a target.
TEST(Connection, WireKindOfEveryConnectorPair)
{
    // Rows: source kind; columns: target kind, both in InterfaceType order.
    const C::ConnectionType expected[7][7] = {
        {C::InvalidConnection, C::SignalSlot, C::InvalidConnection, C::OutputInput, C::InvalidConnection,
            C::WriterVariable, C::InvalidConnection},
        {C::SlotSlot, C::SlotSlot, C::InvalidConnection, C::InvalidConnection, C::InvalidConnection,
            C::InvalidConnection, C::InvalidConnection},
        {C::SignalSlot, C::SignalSlot, C::InvalidConnection, C::InvalidConnection, C::InvalidConnection,
            C::InvalidConnection, C::InvalidConnection},
        {C::InputInput, C::InvalidConnection, C::InvalidConnection, C::InputInput, C::InvalidConnection,
            C::InputVariable, C::InvalidConnection},
        {C::OutputInput, C::InvalidConnection, C::InvalidConnection, C::OutputInput, C::InvalidConnection,
            C::OutputVariable, C::InvalidConnection},
        {C::VariableInput, C::InvalidConnection, C::InvalidConnection, C::VariableInput, C::InvalidConnection,
            C::VariableVariable, C::InvalidConnection},
        {C::WriterVariable, C::InvalidConnection, C::InvalidConnection, C::InvalidConnection, C::InvalidConnection,
            C::WriterVariable, C::InvalidConnection},
    };
    for (int s = 0; s < 7; ++s) {
        for (int t = 0; t < 7; ++t) {
            const auto source = C::InterfaceType(s);
            const auto target = C::InterfaceType(t);
            SCOPED_TRACE(testing::Message() << "source " << s << ", target " << t);
            // The third argument tells whether the first connector is the source, and leaving it
            // out means true. For s = 2 and t = 1, signal then slot gives SignalSlot, and so must
            // slot then signal with false.
            EXPECT_EQ(C::getConnectionFromInterface(source, target), expected[s][t]);
            EXPECT_EQ(C::getConnectionFromInterface(source, target, true), expected[s][t]);
            EXPECT_EQ(C::getConnectionFromInterface(target, source, false), expected[s][t]);
        }
        // One end not known yet.
        EXPECT_EQ(C::getConnectionFromInterface(C::InterfaceType(s), true), expected[s][0]);
        // The known end is now the target, so the expected kind comes from row 0. A signal (s = 2)
        // gives SignalSlot as a source, but no valid kind as a target.
        EXPECT_EQ(C::getConnectionFromInterface(C::InterfaceType(s), false), expected[0][s]);
    }
    // Numbers just outside the seven kinds, 7 and -1, must give the invalid kind on either side.
    EXPECT_EQ(C::getConnectionFromInterface(C::InterfaceType(7), C::InterfaceSlot), C::InvalidConnection);
    EXPECT_EQ(C::getConnectionFromInterface(C::InterfaceSignal, C::InterfaceType(-1)), C::InvalidConnection);
}

TEST(Connection, StyleGroupsKeyNamesAndSides)
{
    struct Row
    {
        C::ConnectionType type;
        const char* key;
        C::ConnectionType style;
    };
    // Ten kinds share four drawn styles besides the invalid one: InputInput and VariableInput look
    // like OutputInput, for example, while WriterVariable stands alone.
    const Row rows[] = {
        {C::InvalidConnection, "InvalidConnection", C::InvalidConnection},
        {C::SignalSlot, "SignalSlot", C::SignalSlot},
        {C::SlotSlot, "SlotSlot", C::SignalSlot},
        {C::OutputInput, "OutputInput", C::OutputInput},
        {C::InputInput, "InputInput", C::OutputInput},
        {C::VariableInput, "VariableInput", C::OutputInput},
        {C::WriterVariable, "WriterVariable", C::WriterVariable},
        {C::OutputVariable, "OutputVariable", C::OutputVariable},
        {C::InputVariable, "InputVariable", C::OutputVariable},
        {C::VariableVariable, "VariableVariable", C::OutputVariable},
    };
    // The key texts come from the enumeration in ConnectionTypeReg, looked up by the numbers of
    // Connection's own, so the two must stay in step. A count of ten means the rows cover all its
    // keys; UnknownConnection has none.
    const QMetaEnum registered = QMetaEnum::fromType<ConnectionTypeReg::ConnectionType>();
    EXPECT_STREQ(registered.name(), "ConnectionType");
    EXPECT_FALSE(registered.isFlag());
    EXPECT_EQ(registered.keyCount(), 10);
    for (const Row& row : rows) {
        EXPECT_EQ(C::getStyle(row.type), row.style) << row.key;
        EXPECT_STREQ(registered.valueToKey(row.type), row.key);
    }
    EXPECT_EQ(C::getStyle(C::ConnectionType(10)), C::InvalidConnection);

    for (int i = 0; i < 7; ++i) {
        const auto type = C::InterfaceType(i);
        // The other four kinds, which are the unknown one, slot, input and variable, must give
        // false.
        const bool right = type == C::InterfaceSignal || type == C::InterfaceOutput || type == C::InterfaceWriter;
        EXPECT_EQ(C::isMajorRight(type), right) << i;
    }
}

TEST(Connection, StoresItsStateInProperties)
{
    FlowcoreCatalogue catalogue;
    auto wire = catalogue.library()->createObject("_Connection").dynamicCast<Connection>();
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->getConnectionType(), C::UnknownConnection);

    wire->setConnectionType(C::OutputVariable);
    // The kind is stored as its key and not as a number, so renaming a key would make wires stored
    // with the old text read as unknown.
    EXPECT_EQ(wire->getProperty("connectionType"), QVariant("OutputVariable"));
    EXPECT_EQ(wire->getConnectionType(), C::OutputVariable);

    // A stored text that is no key reads as the unknown kind, a value of
    // the enumeration (-1), so that code holding it stays defined.
    EXPECT_TRUE(std::is_signed<std::underlying_type_t<C::ConnectionType>>::value);
    // Digits are not taken as an enumeration value: the text `7` must read as unknown and not as
    // the kind with that number. The class prefix does not help a name that is no key either.
    for (const char* text : {"OutputVarable", "", "-1", "7", "ConnectionTypeReg::Nothing"}) {
        wire->setProperty("connectionType", QString::fromLatin1(text));
        const C::ConnectionType kind = wire->getConnectionType();
        EXPECT_EQ(kind, C::UnknownConnection) << text;
        EXPECT_EQ(int(kind), -1) << text;
        EXPECT_EQ(C::getStyle(kind), C::InvalidConnection) << text;
    }
    wire->setConnectionType(C::UnknownConnection);
    EXPECT_TRUE(wire->getProperty("connectionType").toString().isEmpty());

    // Every kind reads back as itself; a key the enumeration also accepts
    // (qualified by its class) still reads as that kind.
    for (int kind = C::InvalidConnection; kind <= C::VariableVariable; ++kind) {
        wire->setConnectionType(C::ConnectionType(kind));
        EXPECT_EQ(wire->getConnectionType(), C::ConnectionType(kind)) << kind;
    }
    wire->setProperty("connectionType", "ConnectionTypeReg::SlotSlot");
    EXPECT_EQ(wire->getConnectionType(), C::SlotSlot);

    // Loaded wires hold their ends as text.
    const QUuid uuid = QUuid::createUuid();
    wire->setProperty("sourceObject", uuid.toString());
    EXPECT_EQ(wire->getSourceObject(), uuid);
    // Text that does not parse as an id gives a null id.
    wire->setProperty("targetObject", "not a uuid");
    EXPECT_TRUE(wire->getTargetObject().isNull());
    wire->setTargetObject(uuid);
    // The setter stores a real QUuid while loading leaves text, so readers have to cope with both
    // forms.
    EXPECT_EQ(wire->getProperty("targetObject").userType(), qMetaTypeId<QUuid>());
}

// getEnds gives what the getters give, whatever form the values are stored
// in, and follows the current target; getEndsInPlace the same, its names
// where they are stored as texts and null where they are not.
TEST(Connection, EndsReadTogetherAreTheGettersValues)
{
    FlowcoreCatalogue catalogue;
    auto wire = catalogue.library()->createObject("_Connection").dynamicCast<Connection>();
    // Reads the same wire in three ways and expects them to agree; state names the step in failure
    // messages. It is called again after each change of how the values are stored.
    auto expectSame = [&wire](const char* state) {
        const Connection::Ends ends = wire->getEnds();
        EXPECT_EQ(ends.type, wire->getConnectionType()) << state;
        EXPECT_EQ(ends.sourceObject, wire->getSourceObject()) << state;
        EXPECT_EQ(ends.sourceConnector, wire->getSourceConnector()) << state;
        EXPECT_EQ(ends.targetObject, wire->getTargetObject()) << state;
        EXPECT_EQ(ends.targetConnector, wire->getTargetConnector()) << state;
        const Connection::EndsInPlace inPlace = wire->getEndsInPlace();
        EXPECT_EQ(inPlace.type, ends.type) << state;
        EXPECT_EQ(inPlace.sourceObject, ends.sourceObject) << state;
        EXPECT_EQ(inPlace.targetObject, ends.targetObject) << state;
        const std::pair<const QString*, const char*> names[]
            = {{inPlace.sourceConnector, "sourceConnector"}, {inPlace.targetConnector, "targetConnector"}};
        for (const auto& name : names) {
            const QVariant stored = wire->getProperty(name.second);
            const bool text = stored.isValid() && stored.userType() == QMetaType::QString;
            // A pointer is due only for a stored text that is not the default. This check must be
            // fatal, as the comparison below dereferences the pointer; ASSERT_EQ leaves just this
            // lambda, so the test itself goes on.
            ASSERT_EQ(name.first != nullptr, text && !wire->isPropertyDefault(name.second)) << state << name.second;
            if (name.first) {
                EXPECT_EQ(*name.first, stored.toString()) << state << name.second;
            }
        }
    };
    expectSame("new");
    const QUuid uuid = QUuid::createUuid();
    wire->setConnectionType(C::InputVariable);
    wire->setSourceObject(uuid);
    wire->setTargetObject(QUuid::createUuid());
    wire->setSourceConnector("value");
    wire->setTargetConnector("left");
    expectSame("set");
    // Compares with a known value, since getEnds and the getters could otherwise agree on the same
    // wrong id.
    ASSERT_EQ(wire->getEnds().sourceObject, uuid);
    wire->setProperty("sourceObject", uuid.toString());
    wire->setProperty("targetObject", "not a uuid");
    wire->setProperty("connectionType", "ConnectionTypeReg::SlotSlot");
    // A number in place of a name: getEnds must still match the getter, but there is no stored
    // text to point at, so getEndsInPlace must give null.
    wire->setProperty("targetConnector", 3);
    expectSame("as text");
    wire->setProperty("sourceConnector", QVariant());
    // From here on the kind can differ by target, so the joint readers must pick the same value as
    // the getter.
    wire->makePropertyTarget("connectionType");
    wire->setProperty("connectionType", QVariant());
    expectSame("reset");
}

TEST(Connection, DescriptionAndRegistration)
{
    FlowcoreCatalogue catalogue;
    auto meta = catalogue.library()->get("_Connection");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->displayName, "Connection");
    // Skips the four properties listed before the wire's own, so this also fails if their number
    // changes. The order of the five is checked too.
    EXPECT_EQ(meta->properties.keys().mid(4),
        QStringList({"connectionType", "sourceObject", "sourceConnector", "targetObject", "targetConnector"}));
    for (const char* name : {"connectionType", "sourceObject", "sourceConnector", "targetObject", "targetConnector"}) {
        const MetaProperty p = meta->properties.value(name);
        EXPECT_TRUE(p.readOnly && p.attribute) << name;
        // Properties that hold an object id must be hidden and the others must not be; all five
        // are read-only.
        EXPECT_EQ(p.hidden, p.role == MetaProperty::RoleUuid) << name;
        EXPECT_FALSE(p.defaultValue.isValid()) << name;
    }
    EXPECT_EQ(meta->properties.value("targetObject").role, int(MetaProperty::RoleUuid));

    Connection::registerMetaObjects(catalogue.library());
    // Compares the pointers: registering again must keep the very same description and not put an
    // equal one in its place.
    EXPECT_EQ(catalogue.library()->get("_Connection"), meta);
}

TEST(Connection, CandidateEndsAreTheNodesOfItsDocument)
{
    FlowcoreCatalogue catalogue;
    auto document = catalogue.newActorDocument();
    auto input = addNode(document->getNodeContainer(), "_LogicBlockInput", "in");
    // The timer goes into the actor container and the input into the node container, so the test
    // covers both places where a node can live.
    auto timer
        = addNode(document->findChildByType("_ActorContainer").dynamicCast<ContainerObject>(), "TestTimer", "timer");
    auto wire = addWire(document, input, "value", timer, "Start", C::SignalSlot);

    QList<QSharedPointer<BaseObject>> candidates;
    wire->listUuidPropertyValues("targetObject", [&](QSharedPointer<BaseObject> o) { candidates.append(o); });
    // The order counts as well: the node container's child comes before the actor. Neither the
    // wire nor the containers themselves may be offered as ends.
    EXPECT_EQ(candidates, QList<QSharedPointer<BaseObject>>({input, timer}));
}
