#pragma once

#include <QSharedPointer>
#include <QString>

class BaseObject;
class ExpressionEmitter;
class GenerationState;
class OperatorEmitter;

// Writes one call of a library function node: each parameter's value is
// computed into a local of its own (converted to the parameter's fixed-point
// scale where needed), then the call goes to the statement target.
class FunctionCallEmitter
{
public:
    FunctionCallEmitter(GenerationState& state, ExpressionEmitter& expressions, OperatorEmitter& operators);

    void emitCall(
        QSharedPointer<BaseObject> const& node, QStringView target, QString const& declaredType, bool asReturn);

private:
    GenerationState& s;
    ExpressionEmitter& m_Expressions;
    OperatorEmitter& m_Operators;
};
