#pragma once

#include "ConnectorMap.h"

#include <BaseObject.h>
#include <MetaObject.h>

#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVector>

struct MetaFunction;
struct MetaLogicObject;

// One end of a wire as the generator sees it: the node and its connector.
using NodeEnd = QPair<QSharedPointer<BaseObject>, QString>;
using NodeEndList = QVector<NodeEnd>;

// What one generation knows about one node of the document: its C name and
// the wires that arrive at and leave from each of its connectors.
struct NodeRecord
{
    // The node's unique C identifier.
    QString name;
    // Input connector to the single value wire feeding it.
    ConnectorMap<NodeEnd> inputs;
    // Variable connector to the single update wire feeding it.
    ConnectorMap<NodeEnd> updates;
    // Output connector to every consumer of its value.
    ConnectorMap<NodeEndList> outputs;
    // Slot connector to every signal or slot that calls it.
    ConnectorMap<NodeEndList> slotCallers;
    // Signal connector to every slot it calls.
    ConnectorMap<NodeEndList> signalTargets;
    // Slot connector to every slot chained after it.
    ConnectorMap<NodeEndList> slotTargets;
    // Writer connector to every variable it writes.
    ConnectorMap<NodeEndList> writerTargets;
    // The node is a widget held through a pointer.
    bool dynamic = false;
    // The widget is instanced: its pointer may be null at any time.
    bool instanced = false;
    // The lazily allocated widget stays once it exists.
    bool persistent = false;

    // What the node is, looked up once per generation.
    enum Kind
    {
        OtherNode,
        // A built-in logic node (MetaLogicBuiltin).
        BuiltinNode,
        // An instance of a logic, actor, widget or page type.
        InstanceNode,
        // A library function (MetaFunction and its kinds).
        FunctionNode,
    };
    Kind kind = OtherNode;
    // The node's catalogue type (getSafeType).
    QSharedPointer<MetaObject const> meta;
    // The catalogue type seen as a logic type (built-in nodes and instances)
    // and as a function; null when it is none.
    MetaLogicObject const* logic = nullptr;
    MetaFunction const* function = nullptr;
    // The type is an actor type (MetaActorObject), an update function or a
    // render function.
    bool actorType = false;
    bool updateFunction = false;
    bool renderFunction = false;
    // The node is a widget (WidgetObject).
    bool widget = false;
};
