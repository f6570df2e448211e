#pragma once

#include <QSet>
#include <QSharedPointer>
#include <QString>

class BaseObject;
class ChildAllocationEmitter;
class DataInputs;
class FunctionCallEmitter;
class GenerationState;
class OperatorEmitter;

// Writes the data side of a graph: the value that arrives at one input of
// one node, computed depth first into uniquely named locals, one statement
// per intermediate value, and given to a target (a new local, an existing
// lvalue, a return, or a statement of its own). Reports the C type of the
// value, or an empty text when nothing could be written; the type lives at
// least as long as the generation (the state keeps it), so every level of an
// expression passes it on without a copy.
class ExpressionEmitter
{
public:
    // `inputs` are the wires feeding the nodes' data inputs and
    // `returnHelpers` the result helper functions the declarations made (a
    // function's value is read through its helper where it has one); both
    // must outlive the emitter.
    ExpressionEmitter(GenerationState& state, ChildAllocationEmitter& children, DataInputs const& inputs,
        QSet<QString> const& returnHelpers);

    // The emitters of operator and function nodes. They compute their inputs
    // here and so are made after this emitter, which learns them by this
    // call once, before anything is written.
    void setNodeEmitters(OperatorEmitter& operators, FunctionCallEmitter& calls);

    QString const& resolveInput(QSharedPointer<BaseObject> const& node, QString const& connector, QStringView target,
        QString const& declaredType, bool asReturn);

    // The value of an output of a built-in node (operators, interface
    // nodes).
    QString const& emitBuiltinValue(QSharedPointer<BaseObject> const& node, QString const& connector,
        QStringView target, QString const& declaredType, bool asReturn, QString const& sourceName,
        QSharedPointer<BaseObject> const& source, QString const& sourceConnector);

    // The value of an output connector of a child object.
    QString const& emitChildOutput(QSharedPointer<BaseObject> const& source, QString const& output, QStringView target,
        QString const& declaredType, bool asReturn);

private:
    QString const& emitChildValue(QSharedPointer<BaseObject> const& source, QString const& sourceConnector,
        QStringView target, QString const& declaredType, bool asReturn);
    QString const& emitPropertyRead(QSharedPointer<BaseObject> const& source, QString const& property,
        QStringView target, QString const& declaredType, bool asReturn);
    QString const& emitFunctionValue(
        QSharedPointer<BaseObject> const& source, QStringView target, QString const& declaredType, bool asReturn);
    QString const& emitUnconnected(QSharedPointer<BaseObject> const& node, QString const& connector, QStringView target,
        QString const& declaredType, bool asReturn);
    QString const& emitWidgetInterfaceValue(
        QString const& connector, QStringView target, QString const& declaredType, bool asReturn);

    GenerationState& s;
    ChildAllocationEmitter& m_Children;
    DataInputs const& m_Inputs;
    QSet<QString> const& m_ReturnHelpers;
    OperatorEmitter* m_Operators = nullptr;
    FunctionCallEmitter* m_Calls = nullptr;
};
