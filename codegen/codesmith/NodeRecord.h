#pragma once

#include "ResolvedConnection.h"
#include "SharedPointerRef.h"

#include <BaseObject.h>
#include <MetaObject.h>

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVarLengthArray>

#include <cstring>
#include <forward_list>
#include <utility>
#include <vector>

struct MetaFunction;
struct MetaLogicObject;

// What one generation knows about one node of the document: its C name and
// the wires that arrive at and leave from each of its connectors.
struct NodeRecord
{
    // What a wire is to the node it is recorded at.
    enum WireRole : unsigned char {
        // The single value wire feeding an input connector.
        InputWire,
        // The single update wire feeding a variable connector.
        UpdateWire,
        // A consumer of an output connector's value.
        OutputWire,
        // A slot that a signal connector calls.
        SignalWire,
        // A slot chained after a slot connector.
        SlotWire,
        // A variable that a writer connector writes.
        WriterWire,
    };

    struct Wire
    {
        WireRole role;
        ResolvedConnection const* connection;

        // The connector of the recorded node: the target end of an input or
        // update wire, the source end of every other.
        QString const& connector() const
        {
            return role == InputWire || role == UpdateWire ? connection->targetConnector()
                                                           : connection->sourceConnector();
        }
    };

    // Text equality, the lengths compared in place first: connector names
    // mostly differ in length. Names of four to eight characters, most of
    // those asked about, are compared in two overlapping steps of eight
    // bytes in place.
    static bool same(QString const& a, QString const& b)
    {
        if (a.size() != b.size())
            return false;
        char const* const x = reinterpret_cast<char const*>(a.constData());
        char const* const y = reinterpret_cast<char const*>(b.constData());
        if (x == y)
            return true;
        size_t const bytes = sizeof(QChar) * static_cast<size_t>(a.size());
        if (bytes < 8 || bytes > 16)
            return std::memcmp(x, y, bytes) == 0;
        return sameShortBytes(x, y, bytes);
    }
    // The characters of two texts of four to eight characters, `bytes`
    // long, compared in two overlapping steps of eight bytes in place.
    static bool sameShortBytes(char const* x, char const* y, size_t bytes)
    {
        quint64 x0, y0, x1, y1;
        std::memcpy(&x0, x, 8);
        std::memcpy(&y0, y, 8);
        std::memcpy(&x1, x + bytes - 8, 8);
        std::memcpy(&y1, y + bytes - 8, 8);
        return x0 == y0 && x1 == y1;
    }

    // Whether a wire of the role is recorded at the connector.
    bool hasWire(WireRole role, QString const& connector) const
    {
        for (Wire const& wire : wires) {
            if (wire.role == role && same(wire.connector(), connector))
                return true;
        }
        return false;
    }

    int countWires(WireRole role, QString const& connector) const
    {
        int count = 0;
        for (Wire const& wire : wires) {
            if (wire.role == role && same(wire.connector(), connector))
                ++count;
        }
        return count;
    }

    // Calls fn(target node, target connector) for each wire of the role at
    // the connector, in the order the wires were recorded.
    template <typename Fn>
    void forEachTarget(WireRole role, QString const& connector, Fn&& fn) const
    {
        for (Wire const& wire : wires) {
            if (wire.role == role && same(wire.connector(), connector))
                fn(wire.connection->targetNode(), wire.connection->targetConnector());
        }
    }

    // What the node is, looked up once per generation.
    enum Kind : unsigned char {
        OtherNode,
        // A built-in logic node (MetaLogicBuiltin).
        BuiltinNode,
        // An instance of a logic, actor, widget or page type.
        InstanceNode,
        // A library function (MetaFunction and its kinds).
        FunctionNode,
    };
    // The built-in node the node's type name names, the emitters tell
    // apart; OtherType for every other type.
    enum TypeTag : unsigned char {
        OtherType,
        BlockInput,
        BlockOutput,
        BlockVariable,
        BlockSlot,
        BlockSignal,
        BlockWriter,
        OperatorUnary,
        OperatorBinary,
        OperatorTernary,
        SwitchSelect,
        VariableWriter,
        Condition,
        ConditionBinary,
        Switch,
        Sequence,
        Watcher,
        WidgetInterface,
        IncludeHeader,
    };

    // The small fields come first, together: the passes over all records
    // mostly ask these alone, and so read one cache line per record.
    Kind kind = OtherNode;
    TypeTag tag = OtherType;
    // The node is a widget held through a pointer.
    bool dynamic = false;
    // The widget is instanced: its pointer may be null at any time.
    bool instanced = false;
    // The lazily allocated widget stays once it exists.
    bool persistent = false;
    // The type is an actor type (MetaActorObject), an update function or a
    // render function.
    bool actorType = false;
    bool updateFunction = false;
    bool renderFunction = false;
    // The node is a widget (WidgetObject).
    bool widget = false;
    // The node's type has a value type property (`_type`).
    bool hasValueType = false;
    // Whether an update wire, and a wire into the input
    // `_widgetContainer`, are recorded at the node: asked of every record.
    bool updated = false;
    bool containerInput = false;
    // Whether `y` was read, and whether the texts below are known.
    bool yKnown = false;
    mutable bool typeTextKnown = false;
    mutable bool operatorTextKnown = false;
    mutable bool watchedKnown = false;
    // OperatorEmitter::isRejected as a binary (0) and as a unary operator
    // (1), once known (-1 until then).
    mutable qint8 operatorRejected[2] = {-1, -1};
    // The node's position (`_y`), which orders the wires to it; read when
    // the first wire to the node is ordered.
    int y = 0;

    // The node's unique C identifier (until the name pass, the identifier
    // its name asks for).
    QString name;
    // The node's uuid, by which wires name it.
    QUuid uuid;
    // The node's wires in the order they were recorded; most nodes have a
    // few.
    QVarLengthArray<Wire, 4> wires;
    // The node's catalogue type (getSafeType), kept by the generation's
    // state once per type.
    SharedPointerRef<MetaObject const> meta;
    // The catalogue type seen as a logic type (built-in nodes and instances)
    // and as a function; null when it is none.
    MetaLogicObject const* logic = nullptr;
    MetaFunction const* function = nullptr;

    // What the emitters read of the node, read once per generation: a
    // node's properties do not change while it is being generated.
    struct Literal
    {
        QString property;
        QString type;
        QString literal;
        // The node's literal rendered before this one, or null.
        Literal const* next = nullptr;
    };
    Literal const* findLiteral(QString const& property) const
    {
        for (Literal const* known = literals; known; known = known->next) {
            if (same(known->property, property))
                return known;
        }
        return nullptr;
    }
    // The C type and literal of properties (GenerationState::literal), the
    // one rendered last first; the generation's state holds them, in one
    // store for all nodes.
    mutable Literal const* literals = nullptr;
    // Property texts (GenerationState::propertyText), in the same way; the
    // value type (`_type`), which nearly every emitter asks for, in a place
    // of its own, and so the operator.
    mutable std::forward_list<std::pair<QString, QString>> propertyTexts;
    mutable QString typeText;
    mutable QString operatorText;
    // GenerationState::valueType once known, where the state keeps it (a
    // pointer: no count of the text's users to change per node).
    mutable QString const* valueType = nullptr;
    // A watcher's `variables` texts (GenerationState::watchedTexts), once
    // read: the checks, the declarations and two emitters walk them.
    mutable QStringList watched;
};
