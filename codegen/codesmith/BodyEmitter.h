#pragma once

#include "NodeRecord.h"

#include <QSharedPointer>
#include <QString>

class BaseObject;
class ChildAllocationEmitter;
class ExpressionEmitter;
class FunctionCallEmitter;
class GenerationState;
class SignalFlowEmitter;
struct Declarations;
struct NodeSummary;

// Writes the function bodies after the declarations: the built-in slot
// functions that forward each frame's slots to the children and refresh
// the values fed by update wires, the functions of single nodes (outputs,
// slot nodes, child getters, signals and writers, result helpers, the
// container accessor), the application's entry points and the simulation
// block at the end of the source.
class BodyEmitter
{
public:
    // `summary` and `declared` must outlive the emitter.
    BodyEmitter(GenerationState& state, NodeSummary const& summary, Declarations const& declared,
        ExpressionEmitter& expressions, SignalFlowEmitter& flow, FunctionCallEmitter& calls,
        ChildAllocationEmitter& children);

    void write();

private:
    void writeBuiltinSlot(QString const& slot);
    void writeUpdateRefresh(QSharedPointer<BaseObject> const& node, NodeRecord const& record);
    void writeSlotForwarding(QSharedPointer<BaseObject> const& node, QString const& slot);
    void writeNodeFunctions(QSharedPointer<BaseObject> const& node, NodeRecord const& record);
    void writeOutputFunction(QSharedPointer<BaseObject> const& node);
    void writeSlotNodeFunction(QSharedPointer<BaseObject> const& node);
    void writeInstanceFunctions(QSharedPointer<BaseObject> const& node);
    void writeReturnHelper(QSharedPointer<BaseObject> const& node);
    void writeContainerFunction(QSharedPointer<BaseObject> const& node);
    void writeApplicationEntryPoints();
    void writeSimulationBlock();

    // The call of the generated slot body or of the base widget's slot from
    // inside the slot node named `slot`.
    void writeBaseSlotLine(QString const& slot);

    GenerationState& s;
    NodeSummary const& m_Summary;
    Declarations const& m_Declared;
    ExpressionEmitter& m_Expressions;
    SignalFlowEmitter& m_Flow;
    FunctionCallEmitter& m_Calls;
    ChildAllocationEmitter& m_Children;
};
