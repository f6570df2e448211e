#pragma once

#include "NodeRecord.h"

#include <QSharedPointer>
#include <QString>

class BaseObject;
class ChildAllocationEmitter;
class ExpressionEmitter;
class FunctionCallEmitter;
class GenerationState;
class OperatorEmitter;

// Writes the control side of a graph: for each (node, slot) a signal or slot
// reaches, what invoking that slot means — a child's slot call, a function
// call, the block's own signal, variable writes, or a control structure
// (condition, switch, sequence, watcher) whose branches continue through the
// node's own signals. Slots chained to a slot run after it.
class SignalFlowEmitter
{
public:
    SignalFlowEmitter(GenerationState& state, ExpressionEmitter& expressions, OperatorEmitter& operators,
        FunctionCallEmitter& calls, ChildAllocationEmitter& children);

    // The flow through every wire of the role at one connector of a node.
    void emitFlow(NodeRecord const& record, NodeRecord::WireRole role, QString const& connector);
    void emitSignal(QSharedPointer<BaseObject> const& node, QString const& signal);
    // The writes of one writer connector of a node.
    void emitWriters(NodeRecord const& record, QString const& writer, QStringView value, QString const& valueType);

private:
    void emitBuiltin(QSharedPointer<BaseObject> const& node, QString const& slot);
    void emitVariableWriter(QSharedPointer<BaseObject> const& node);
    void emitCondition(QSharedPointer<BaseObject> const& node, bool binary);
    void emitSwitch(QSharedPointer<BaseObject> const& node);
    void emitSequence(QSharedPointer<BaseObject> const& node);
    void emitWatcherCheck(QSharedPointer<BaseObject> const& node);
    void emitWatcherReset(QSharedPointer<BaseObject> const& node);
    void emitChildSlot(QSharedPointer<BaseObject> const& node, QString const& slot);
    void emitFunction(QSharedPointer<BaseObject> const& node);
    void emitWriter(QSharedPointer<BaseObject> const& target, QString const& connector, QStringView value,
        QString const& valueType);

    GenerationState& s;
    ExpressionEmitter& m_Expressions;
    OperatorEmitter& m_Operators;
    FunctionCallEmitter& m_Calls;
    ChildAllocationEmitter& m_Children;
};
