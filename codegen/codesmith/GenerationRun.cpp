#include "GenerationRun.h"

#include "BodyEmitter.h"
#include "ChildAllocationEmitter.h"
#include "CIdentifiers.h"
#include "ConnectionOrder.h"
#include "DeclarationEmitter.h"
#include "Declarations.h"
#include "DocumentChecks.h"
#include "ExpressionEmitter.h"
#include "FileLayoutEmitter.h"
#include "FunctionCallEmitter.h"
#include "GenerationState.h"
#include "GeneratorHelpers.h"
#include "LogicCodesmith.h"
#include "NodeSummary.h"
#include "OperatorEmitter.h"
#include "PositionSort.h"
#include "SignalFlowEmitter.h"
#include "TypeText.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaFunction.h>
#include <MetaLogicObject.h>
#include <MetaLibrary.h>
#include <MetaVariable.h>
#include <UuidLookup.h>
#include <WidgetDocument.h>
#include <YSortedContainerObject.h>
#include <ProxyObject.h>

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <deque>
#include <vector>

namespace {

QString const kType = QStringLiteral("_type");
QString const kOperator = QStringLiteral("operator");
QString const kWidgetContainer = QStringLiteral("_widgetContainer");

void seedNames(GenerationState& s)
{
    // Made once for the program, not converted again for every document.
    static QString const names[]
        = {QString(), QStringLiteral("_"), QStringLiteral("NULL"), QStringLiteral("if"), QStringLiteral("while"),
            QStringLiteral("do"), QStringLiteral("throw"), QStringLiteral("define"), QStringLiteral("void"),
            QStringLiteral("const"), QStringLiteral("Parent"), QStringLiteral("parent"), QStringLiteral("Owner"),
            QStringLiteral("owner"), QStringLiteral("Context"), QStringLiteral("context"), QStringLiteral("c"),
            QStringLiteral("Layout"), QStringLiteral("layout"), QStringLiteral("Widget"), QStringLiteral("widget"),
            QStringLiteral("CLASSID"), QStringLiteral("ClassId"), QStringLiteral("classId"), QStringLiteral("classid")};
    for (QString const& name : names)
        s.reserveName(name);
    s.reserveName(s.typeName);
    s.reserveName(s.typeName + QStringLiteral("__Initializer"));
}

// Every property value that renders as a bare word (an enumeration
// constant, a function name) is kept free, so no node or local shadows it.
// Only enumeration values and library function references render as
// identifiers; numbers, texts, colours and structures never do.
class LiteralReservation
{
public:
    explicit LiteralReservation(GenerationState& state)
        : s(state)
        , m_Types(state.nodeTypes())
    { }

    void reserve(QSharedPointer<BaseObject> const& node, NodeRecord const& record, NodeTypeFacts::Type& type)
    {
        // The candidates of a node mostly follow one value type property.
        QString const* typeProperty = nullptr;
        bool typeIsWord = false;
        for (NodeTypeFacts::Candidate const& candidate : m_Types.candidatesOf(type)) {
            if (candidate.typeProperty && candidate.typeProperty != typeProperty) {
                typeProperty = candidate.typeProperty;
                typeIsWord = m_Types.isWordTypeText(s.propertyText(record, *node, *typeProperty));
            }
            bool const word = candidate.typeProperty ? typeIsWord : candidate.word;
            if (!word)
                continue;
            QString const& literal = s.literalOf(node, candidate.name).literal;
            if (NodeTypeFacts::startsLikeIdentifier(literal))
                s.reserveName(literal);
        }
    }

private:
    GenerationState& s;
    NodeTypeFacts& m_Types;
};

// The nodes of a document in walk order, referred to where the document
// keeps them (it is not changed while it is generated): a copy of each would
// be one more visit to memory per node to take it and one to release it. The
// nodes the walk meets as copies only are held here.
struct WalkedNodes
{
    std::vector<QSharedPointer<BaseObject> const*> nodes;
    // Each node's position (`_y`) where the walk read it to order the nodes
    // (`read` tells where it did).
    struct Position
    {
        int y;
        bool read;
    };
    std::vector<Position> positions;
    std::deque<QSharedPointer<BaseObject>> held;

    void reserve(size_t count)
    {
        nodes.reserve(count);
        positions.reserve(count);
    }
    void add(QSharedPointer<BaseObject> const* node, bool read, int position)
    {
        nodes.push_back(node);
        positions.push_back(Position{position, read});
    }
    void hold(QSharedPointer<BaseObject> node)
    {
        held.push_back(std::move(node));
        add(&held.back(), false, 0);
    }
};

// The nodes of the document by uuid, where the uuid lookup answers that
// uuid with the node itself (two objects may share a uuid, and the lookup
// knows an object by the uuid it had when it entered the tree): the ends of
// most wires are found here, in one small table, and only the others are
// asked of the lookup.
class RecordsByUuid
{
public:
    // Room for `count` nodes; `lookup` may be null (no node is found then).
    RecordsByUuid(int count, UuidLookup const* lookup)
        : m_Lookup(lookup)
    {
        size_t buckets = 16;
        while (buckets < 2 * static_cast<size_t>(count))
            buckets *= 2;
        m_Slots.assign(buckets, Slot());
    }

    // Enters a node, as the records hold it, with its filled record: the
    // record pass does, while both are at hand.
    void add(QSharedPointer<BaseObject> const& node, NodeRecord& record)
    {
        if (!m_Lookup || m_Lookup->find(record.uuid) != node.data())
            return;
        size_t const mask = m_Slots.size() - 1;
        Bits const bits = bitsOf(record.uuid);
        size_t i = slotOf(bits) & mask;
        while (m_Slots[i].record)
            i = (i + 1) & mask;
        m_Slots[i] = Slot{bits, &node, &record};
    }

    // The node of a uuid, or nulls.
    std::pair<QSharedPointer<BaseObject> const*, NodeRecord*> find(QUuid const& uuid) const
    {
        size_t const mask = m_Slots.size() - 1;
        Bits const bits = bitsOf(uuid);
        for (size_t i = slotOf(bits) & mask; m_Slots[i].record; i = (i + 1) & mask) {
            if (m_Slots[i].bits.high == bits.high && m_Slots[i].bits.low == bits.low)
                return {m_Slots[i].node, m_Slots[i].record};
        }
        return {nullptr, nullptr};
    }

private:
    // A uuid's sixteen bytes as two numbers: compared as two numbers, not
    // field by field and byte by byte as QUuid compares them (equal uuids
    // are equal bytes).
    struct Bits
    {
        quint64 high;
        quint64 low;
    };
    static Bits bitsOf(QUuid const& uuid)
    {
        static_assert(sizeof(QUuid) == sizeof(Bits), "a uuid is sixteen bytes");
        Bits bits;
        std::memcpy(&bits, &uuid, sizeof bits);
        return bits;
    }

    // Uuids are random bits mostly, but not always: all of them are mixed.
    static size_t slotOf(Bits const& bits)
    {
        quint64 mixed = bits.high ^ (bits.low >> 32 | bits.low << 32);
        mixed = (mixed ^ (mixed >> 33)) * 0xff51afd7ed558ccdull;
        mixed = (mixed ^ (mixed >> 33)) * 0xc4ceb9fe1a85ec53ull;
        return static_cast<size_t>(mixed ^ (mixed >> 33));
    }

    struct Slot
    {
        Bits bits = {0, 0};
        QSharedPointer<BaseObject> const* node = nullptr;
        NodeRecord* record = nullptr;
    };
    UuidLookup const* m_Lookup;
    std::vector<Slot> m_Slots;
};

// One record per node, in the order the nodes are first met. Returns what
// the nodes need of the document as a whole. Each node is checked, its
// literals that may read as words are reserved and it is entered into
// `byUuid` as soon as its record is filled, while the node is at hand (each
// of these concerns the node alone): in a large document each pass that goes
// back to the nodes waits for memory again.
NodeSummary recordPass(GenerationState& s, NodeRecordMap& records, WalkedNodes const& nodes, RecordsByUuid& byUuid,
    GenerationRun::IncludeCollector* includes)
{
    NodeSummary summary;
    DocumentChecks checks(s);
    LiteralReservation reservation(s);
    // Before any text of a node is rendered: a bad type is replaced. The
    // node is handed on where the records refer to it.
    auto checkAndReserve = [&checks, &reservation](QSharedPointer<BaseObject> const& held, NodeRecord const& record,
                               NodeTypeFacts::Type& type) {
        checks.check(held, record);
        reservation.reserve(held, record, type);
    };
    for (size_t i = 0; i < nodes.nodes.size(); ++i) {
        QSharedPointer<BaseObject> const& node = *nodes.nodes[i];
        auto const added = records.add(node);
        NodeRecord& record = *added.first;
        if (!added.second) {
            if (includes)
                includes->visit(*node, nullptr);
            NodeTypeFacts::Type* type = s.nodeTypes().find(record.meta.data());
            checkAndReserve(records.keyOf(record), record, type ? *type : s.nodeTypes().typeOf(*node));
            continue;
        }
        NodeTypeFacts::Type& type = s.learnType(record, node);
        QString const allocation = ChildAllocationEmitter::readAllocation(*node, record);
        // What the later passes read of every node, read while the node is
        // at hand: in a large document each pass that goes back to the
        // nodes waits for memory again.
        // The identifier the node's name asks for, made unique by the name
        // pass once every name that must stay free is taken; read here
        // while the node is at hand.
        record.name = CIdentifiers::annotatedName(node->getName());
        record.uuid = node->getUuid();
        record.y = nodes.positions[i].read ? nodes.positions[i].y : node->getY();
        record.yKnown = true;
        QString const* typeText = record.hasValueType ? &s.propertyText(record, *node, kType) : nullptr;
        // The include walk reads the node while it is at hand: one pass
        // over the nodes fewer on large documents.
        if (includes)
            includes->visit(*node, typeText);
        if (record.tag == NodeRecord::OperatorUnary || record.tag == NodeRecord::OperatorBinary
            || record.tag == NodeRecord::ConditionBinary)
            s.propertyText(record, *node, kOperator);

        if (record.updateFunction && node->getProperty(QStringLiteral("_active")).toBool())
            summary.needsUpdate = true;
        if (record.widget && allocation == QLatin1String("Static"))
            summary.hasStaticChildWidget = true;
        if (record.kind == NodeRecord::InstanceNode || record.kind == NodeRecord::FunctionNode)
            records.noteInstanceOrFunction(record);
        if (record.dynamic && !record.instanced) {
            summary.hasLazyChild = true;
            if (!record.persistent)
                summary.hasTransientLazyChild = true;
        }
        QSharedPointer<BaseObject> const& held = records.keyOf(record);
        byUuid.add(held, record);
        checkAndReserve(held, record, type);
    }
    return summary;
}

// Whether a node's name is that of a built-in slot.
bool isBuiltinSlotName(QString const& name)
{
    // The names of the built-in slots differ in length but for three, which
    // differ in their first letter: one comparison at most per node name.
    QLatin1String slot;
    switch (name.size()) {
    case 3:
        slot = QLatin1String("End");
        break;
    case 4:
        slot = QLatin1String("Idle");
        break;
    case 5:
        slot = QLatin1String("Start");
        break;
    case 6:
        switch (name.at(0).unicode()) {
        case 'E':
            slot = QLatin1String("Enable");
            break;
        case 'U':
            slot = QLatin1String("Update");
            break;
        case 'R':
            slot = QLatin1String("Render");
            break;
        default:
            return false;
        }
        break;
    case 7:
        slot = QLatin1String("Disable");
        break;
    case 10:
        slot = QLatin1String("Initialize");
        break;
    default:
        return false;
    }
    return name.at(0) == slot.at(0) && name == slot;
}

// Every node's C identifier, in record order, after the names that must
// stay free are taken. Returns the nodes named like a built-in slot, by
// that name.
QHash<QString, QSharedPointer<BaseObject>> namePass(GenerationState& s, NodeRecordMap& records)
{
    QHash<QString, QSharedPointer<BaseObject>> slotNamed;
    for (auto it = records.begin(); it != records.end(); ++it) {
        it.value().name = s.uniqueName(it.value().name);
        if (isBuiltinSlotName(it.value().name))
            slotNamed.insert(it.value().name, it.key());
    }
    return slotNamed;
}

// The document's own child of that type, else the first in its subtree.
QSharedPointer<ContainerObject> findContainer(QSharedPointer<LogicDocument> const& document, QString const& type)
{
    for (QSharedPointer<BaseObject> const& child : document->getChildren()) {
        if (child->getTypeName() == type) {
            if (auto container = child.dynamicCast<ContainerObject>())
                return container;
        }
    }
    return document->findChildByType(type).dynamicCast<ContainerObject>();
}

// What the walk asks of each object's class, asked once per class: nodes
// are of a few classes.
class ClassFacts
{
public:
    // Whether objects of the class may hold more objects (containers and
    // proxies), which the walk goes into.
    bool holdsMore(BaseObject const& object)
    {
        std::type_info const* const type = &typeid(object);
        for (auto const& known : m_Classes) {
            if (known.first == type)
                return known.second;
        }
        bool const more = dynamic_cast<ContainerObject const*>(&object) || dynamic_cast<ProxyObject const*>(&object);
        m_Classes.emplace_back(type, more);
        return more;
    }

private:
    std::vector<std::pair<std::type_info const*, bool>> m_Classes;
};

// The walk of YSortedContainerObject::visitBelow over a container of exactly
// that class, which keeps the positions it orders by.
void visitSorted(YSortedContainerObject& container, WalkedNodes& nodes, ClassFacts& classes)
{
    QSet<QSharedPointer<BaseObject>> const& children = container.getChildren();
    std::vector<std::pair<int, QSharedPointer<BaseObject> const*>> keyed;
    keyed.reserve(static_cast<size_t>(children.size()));
    for (QSharedPointer<BaseObject> const& child : children)
        keyed.emplace_back(child->getY(), &child);
    // The position moved to the unsigned range keeps its order.
    PositionSort::sort(
        keyed, [](auto const& entry) { return quint64(static_cast<quint32>(entry.first) ^ 0x80000000u); },
        [&container](auto const& a, auto const& b) { return container.ContainerObject::less(*a.second, *b.second); });
    for (auto const& entry : keyed) {
        QSharedPointer<BaseObject> const& child = *entry.second;
        if (classes.holdsMore(*child)) {
            child->recurse(
                [&nodes](QSharedPointer<BaseObject> object) {
                    nodes.hold(std::move(object));
                    return true;
                },
                true);
        } else {
            nodes.add(&child, true, entry.first);
        }
    }
}

// Every node of the document in the order of LogicDocument::iterateNodes
// and its overrides: the logic nodes; then the actors of an actor document;
// then, of a widget or page document, the widgets at every depth; of an
// application, its pages. The containers are looked for among the
// document's own children first, which spares a sorted walk through every
// wire.
void walkNodes(QSharedPointer<LogicDocument> const& document, WalkedNodes& nodes)
{
    QStringList containers{QStringLiteral("_NodeContainer")};
    if (dynamic_cast<ActorDocument*>(document.data()))
        containers << QStringLiteral("_ActorContainer");
    if (dynamic_cast<WidgetDocument*>(document.data()))
        containers << QStringLiteral("_WidgetContainer");
    if (dynamic_cast<ApplicationDocument*>(document.data()))
        containers << QStringLiteral("_PageContainer");
    ClassFacts classes;
    for (QString const& type : containers) {
        QSharedPointer<ContainerObject> const container = findContainer(document, type);
        if (!container)
            continue;
        nodes.reserve(nodes.nodes.size() + static_cast<size_t>(container->getChildren().size()));
        if (typeid(*container) == typeid(YSortedContainerObject)) {
            visitSorted(static_cast<YSortedContainerObject&>(*container), nodes, classes);
            continue;
        }
        LogicDocument::visitBelow(
            container, [&nodes](QSharedPointer<BaseObject> node) { nodes.hold(std::move(node)); });
    }
}

} // namespace

QVector<QSharedPointer<BaseObject>> GenerationRun::nodesOf(QSharedPointer<LogicDocument> const& document)
{
    WalkedNodes walked;
    walkNodes(document, walked);
    QVector<QSharedPointer<BaseObject>> nodes;
    nodes.reserve(static_cast<int>(walked.nodes.size()));
    for (QSharedPointer<BaseObject> const* node : walked.nodes)
        nodes.append(*node);
    return nodes;
}

namespace {

// Whether the target connector of a wire that calls a slot or writes a
// variable is one the target node's type declares. Such connectors are
// written into the C as names (the slot function, the member written), so
// no other text may pass: a stored wire is the document author's text.
bool declaresSlot(NodeRecord const& target, QString const& connector)
{
    if (target.function)
        return connector == QLatin1String("_call");
    if (!target.logic)
        return false;
    if (target.logic->slotCallbacks.contains(connector))
        return true;
    // The slots the designer offers on widgets allocated at run time.
    return target.dynamic && (connector == QLatin1String("_activate") || connector == QLatin1String("_destroy"));
}

bool declaresVariable(NodeRecord const& target, QString const& connector)
{
    return target.meta && target.meta->properties.contains(connector);
}

// The wires of a document, and the same in the order of ConnectionOrder
// with the records of both ends of each wire (null when an end is no node of
// the document): what the resolve phase hands to the attach phase. The wires
// stay where they were read; the order refers to them.
struct OrderedWires
{
    std::vector<ResolvedConnection> wires;
    std::vector<ResolvedConnection const*> order;
    std::vector<std::pair<NodeRecord*, NodeRecord*>> ends;
    // The ends that are no nodes of the document, which the wires refer to.
    std::deque<QSharedPointer<BaseObject>> others;
    // The connector names that wires keep as no text, converted.
    std::deque<QString> convertedNames;
};

// What ConnectionOrder compares first, wires to missing targets last and
// the others by their targets' positions, as one number; and the wire's
// place among those read.
struct PositionKey
{
    quint64 position;
    size_t index;

    static PositionKey of(bool missing, int position, size_t index)
    {
        // The position moved to the unsigned range keeps its order.
        quint64 const y = static_cast<quint32>(position) ^ 0x80000000u;
        return PositionKey{(missing ? quint64(1) << 32 : 0) | y, index};
    }
};

// The object of a uuid that the table of the document's nodes does not
// answer (see resolveConnections): the uuid lookup's answer, through its
// record where it has one, else held in `others` from here on; nulls when
// there is none. Kept apart from the path nearly every wire end takes, which
// then needs little setting up.
Q_NEVER_INLINE std::pair<QSharedPointer<BaseObject> const*, NodeRecord*> otherEndOf(
    QUuid const& uuid, NodeRecordMap& records, UuidLookup const* lookup, std::deque<QSharedPointer<BaseObject>>& others)
{
    BaseObject const* object = lookup ? lookup->find(uuid) : nullptr;
    if (!object)
        return {nullptr, nullptr};
    auto const found = records.locate(object);
    if (found.first)
        return found;
    others.push_back(lookup->get(uuid));
    return {&others.back(), nullptr};
}

// The first phase of the connection pass: every wire is read and its ends
// looked up once, then put in order. It needs the records only to find the
// ends and to learn the targets' positions.
OrderedWires resolveConnections(NodeRecordMap& records, RecordsByUuid const& nodes, UuidLookup* lookup,
    QSharedPointer<ContainerObject> const& container)
{
    ConnectionOrder const order(lookup);
    OrderedWires ordered;
    std::vector<ResolvedConnection>& wires = ordered.wires;
    // The records of both ends of each wire (null when an end is no node
    // of the document), found once.
    std::vector<std::pair<NodeRecord*, NodeRecord*>> ends;
    // Most wires are told apart by their targets' positions alone: the sort
    // moves small entries that carry them, and asks the whole order of the
    // keys only on a tie.
    std::vector<PositionKey> positions;
    // The wires are mostly the container's own children.
    size_t const expected = container ? static_cast<size_t>(container->getChildren().size()) : 0;
    wires.reserve(expected);
    ends.reserve(expected);
    positions.reserve(expected);
    // The whole key of a wire, made where the order needs it.
    auto keyOf = [&](size_t i) {
        ResolvedConnection const& resolved = wires[i];
        NodeRecord const* targetRecord = ends[i].first;
        // A node of the document: its position is in its record, and its
        // name is read only where the order needs it.
        ConnectionOrder::KeyView key = targetRecord
            ? ConnectionOrder::KeyView{false, targetRecord->y, nullptr, resolved.targetNode().data(),
                &resolved.targetUuid, &resolved.targetConnector(), QUuid(), nullptr}
            : order.keyView(resolved.targetUuid, resolved.targetConnector(), QUuid(), resolved.targetNode());
        key.wire = resolved.connection;
        return key;
    };
    // The object of a uuid: a node of the document is found through its
    // record, which refers to where it is kept, mostly in the small table.
    auto endOf = [&](QUuid const& uuid) -> std::pair<QSharedPointer<BaseObject> const*, NodeRecord*> {
        auto const node = nodes.find(uuid);
        return node.first ? node : otherEndOf(uuid, records, lookup, ordered.others);
    };
    // Each wire is read as the walk meets it, while it is at hand; nothing
    // refers to a wire by address before all are read.
    ConnectionOrder::forEach(container, [&](Connection const* connection) {
        size_t const i = wires.size();
        wires.emplace_back();
        ResolvedConnection& resolved = wires.back();
        resolved.read(*connection, ordered.convertedNames);
        auto const target = endOf(resolved.targetUuid);
        auto const source = endOf(resolved.sourceUuid);
        resolved.target = target.first;
        resolved.source = source.first;
        NodeRecord* targetRecord = target.second;
        ends.emplace_back(targetRecord, source.second);
        if (targetRecord) {
            if (!targetRecord->yKnown) {
                targetRecord->y = resolved.targetNode()->getY();
                targetRecord->yKnown = true;
            }
            positions.push_back(PositionKey::of(false, targetRecord->y, i));
        } else {
            ConnectionOrder::KeyView const key = keyOf(i);
            positions.push_back(PositionKey::of(key.missing, key.y, i));
        }
    });
    PositionSort::sort(
        positions, [](PositionKey const& key) { return key.position; },
        [&keyOf](PositionKey const& a, PositionKey const& b) {
            return ConnectionOrder::less(keyOf(a.index), keyOf(b.index));
        });
    ordered.order.reserve(positions.size());
    ordered.ends.reserve(positions.size());
    for (PositionKey const& key : positions) {
        ordered.order.push_back(&wires[key.index]);
        ordered.ends.push_back(ends[key.index]);
    }
    return ordered;
}

// The second phase of the connection pass: each wire is checked against
// the types of its ends and entered into their records, which refer to it
// by address. `wires` must therefore stay where it is for the rest of the
// generation. Problems go to `log`. True when a wire updates a variable (the
// document then needs its update function).
bool attachConnections(std::vector<ResolvedConnection const*> const& wires,
    std::vector<std::pair<NodeRecord*, NodeRecord*>> const& ends, GenerationState const& s)
{
    bool needsUpdate = false;
    for (size_t i = 0; i < wires.size(); ++i) {
        ResolvedConnection const& resolved = *wires[i];
        QSharedPointer<BaseObject> const& target = resolved.targetNode();
        QSharedPointer<BaseObject> const& source = resolved.sourceNode();
        if (!ends[i].first) {
            s.log(ErrorTypeError,
                QStringLiteral("Connection target uuid ") + resolved.targetUuid.toString()
                    + QStringLiteral(" missing\n"));
            continue;
        }
        if (!ends[i].second) {
            s.log(ErrorTypeError,
                QStringLiteral("Connection source uuid ") + resolved.sourceUuid.toString()
                    + QStringLiteral(" missing\n"));
            continue;
        }
        QString const& tc = resolved.targetConnector();
        NodeRecord& targetRecord = *ends[i].first;
        NodeRecord& sourceRecord = *ends[i].second;
        auto between = [&]() -> QString {
            return QStringLiteral("Connection from ") + source->getName() + QStringLiteral(" to ") + target->getName();
        };
        int const kind = resolved.kind;
        bool const slotWire = kind == Connection::SignalSlot || kind == Connection::SlotSlot;
        if ((slotWire && !declaresSlot(targetRecord, tc))
            || (kind == Connection::WriterVariable && !declaresVariable(targetRecord, tc))) {
            s.log(ErrorTypeError,
                between() + QStringLiteral(" names connector '") + tc + QStringLiteral("' that type ")
                    + target->getTypeName() + QStringLiteral(" does not declare; the connection is ignored\n"));
            continue;
        }
        switch (kind) {
        case Connection::InvalidConnection:
            s.log(ErrorTypeError, between() + QStringLiteral(" is unknown\n"));
            break;
        case Connection::SignalSlot:
            sourceRecord.wires.append({NodeRecord::SignalWire, &resolved});
            break;
        case Connection::SlotSlot:
            sourceRecord.wires.append({NodeRecord::SlotWire, &resolved});
            break;
        case Connection::OutputInput:
        case Connection::InputInput:
        case Connection::VariableInput:
            if (targetRecord.hasWire(NodeRecord::InputWire, tc)) {
                s.log(ErrorTypeError,
                    QStringLiteral("Connection target ") + target->getName() + QStringLiteral(" property ") + tc
                        + QStringLiteral(" has more than one incoming connection\n"));
                break;
            }
            targetRecord.wires.append({NodeRecord::InputWire, &resolved});
            if (NodeRecord::same(tc, kWidgetContainer))
                targetRecord.containerInput = true;
            if (kind == Connection::OutputInput)
                sourceRecord.wires.append({NodeRecord::OutputWire, &resolved});
            break;
        case Connection::WriterVariable:
            sourceRecord.wires.append({NodeRecord::WriterWire, &resolved});
            break;
        case Connection::OutputVariable:
        case Connection::InputVariable:
        case Connection::VariableVariable:
            if (targetRecord.hasWire(NodeRecord::UpdateWire, tc)) {
                s.log(ErrorTypeError,
                    QStringLiteral("Connection target ") + target->getName() + QStringLiteral(" variable ") + tc
                        + QStringLiteral(" has more than one incoming update connection\n"));
                break;
            }
            targetRecord.wires.append({NodeRecord::UpdateWire, &resolved});
            targetRecord.updated = true;
            if (kind == Connection::OutputVariable)
                sourceRecord.wires.append({NodeRecord::OutputWire, &resolved});
            needsUpdate = true;
            break;
        default:
            s.log(ErrorTypeError, between() + QStringLiteral(" is unsupported ") + QString::number(kind));
            break;
        }
    }
    return needsUpdate;
}

} // namespace

GenerationRun::GenerationRun(MetaLibrary const* library, WidgetPropertyTables const& tables, LogFunction log,
    IncludeFunction includes, NodeTypeFacts* nodeTypes, LiteralCache* literals)
    : m_Library(library)
    , m_Tables(tables)
    , m_Log(std::move(log))
    , m_Includes(std::move(includes))
    , m_NodeTypes(nodeTypes)
    , m_Literals(literals)
{ }

QString GenerationRun::typeNameFor(QString const& name)
{
    QString result = CIdentifiers::annotatedName(name);
    if (CIdentifiers::isReserved(result))
        result += QLatin1Char('_');
    return result;
}

GenerationRun::Output GenerationRun::run(
    QSharedPointer<LogicDocument> const& document, QString const& name, QString const& headerFileName)
{
    QString const typeName = typeNameFor(name);
    if (typeName != name && m_Log)
        m_Log(ErrorTypeWarning,
            QStringLiteral("Type name '") + name
                + QStringLiteral("' is no usable C identifier; the type is generated as '") + typeName
                + QLatin1Char('\''));
    // Filled by the passes below; the emitters read them through the state.
    NodeRecordMap records;
    if (m_NodeTypes)
        m_NodeTypes->startGeneration();
    if (m_Literals)
        m_Literals->checkCatalogue(m_Library);
    GenerationState s(m_Library, m_Tables, m_Log, document, typeName, headerFileName, records, m_NodeTypes, m_Literals);
    // Each emitter is handed the emitters it writes through and what the
    // emitters before it found.
    ChildAllocationEmitter children(s);
    GeneratorHelpers helpers(s, children);
    DeclarationEmitter declarations(s, helpers, children);
    FileLayoutEmitter layout(s);

    auto const container = findContainer(document, QStringLiteral("_ConnectionContainer"));
    WalkedNodes nodes;
    walkNodes(document, nodes);
    int const count = static_cast<int>(nodes.nodes.size());

    records.reserve(count);
    // Every node takes a name; locals and helpers mostly take numbered ones,
    // which are not kept one by one.
    s.expectNames(64 + 2 * count);
    // Room for the text a node usually gives, so that the texts are not
    // copied over and over as they grow.
    s.reserveTexts(64 * count + 1024, 256 * count + 4096);
    seedNames(s);
    std::unique_ptr<IncludeCollector> const includes = m_Includes ? m_Includes() : nullptr;
    UuidLookup* const lookup = document->getUuidLookup();
    RecordsByUuid byUuid(count, lookup);
    NodeSummary summary = recordPass(s, records, nodes, byUuid, includes.get());
    summary.slotNamedNodes = namePass(s, records);
    // The connection pass: the wires resolved and ordered, kept here for
    // the whole generation (the records will refer to them by address),
    // then attached.
    OrderedWires const wires = resolveConnections(records, byUuid, lookup, container);
    if (attachConnections(wires.order, wires.ends, s))
        summary.needsUpdate = true;

    layout.writeHeads();
    QSet<QString> headerIncludes;
    QSet<QString> sourceIncludes;
    if (includes)
        includes->finish(headerIncludes, sourceIncludes);
    layout.writeIncludes(headerIncludes, sourceIncludes, summary.hasLazyChild);
    layout.writeFallbackMacros();
    Declarations const declared = declarations.write(summary, wires.order);
    // The bodies' emitters follow what the declarations fixed. The data side
    // is recursive, so the expressions learn the operators and calls once
    // all exist.
    ExpressionEmitter expressions(s, children, declared.dataInputs, declared.returnHelpers);
    OperatorEmitter operators(s, expressions);
    FunctionCallEmitter calls(s, expressions, operators);
    expressions.setNodeEmitters(operators, calls);
    SignalFlowEmitter flow(s, expressions, operators, calls, children);
    BodyEmitter bodies(s, summary, declared, expressions, flow, calls, children);
    bodies.write();
    layout.writeEnds();

    GenerationState::Texts texts = s.takeTexts();
    return Output{std::move(texts.header), std::move(texts.source), typeName};
}
