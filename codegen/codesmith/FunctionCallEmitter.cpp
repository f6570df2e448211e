/*
 * Turns a function node into C text: the expression emitter writes what fills each argument, the
 * operator emitter adjusts its scale, and the call comes last, once the locals it names hold their
 * values.
 */
#include "FunctionCallEmitter.h"

#include "ExpressionEmitter.h"
#include "GenerationState.h"
#include "OperatorEmitter.h"

#include <MetaFunction.h>
#include <MetaMethod.h>

#include <QStringList>

FunctionCallEmitter::FunctionCallEmitter(
    GenerationState& state, ExpressionEmitter& expressions, OperatorEmitter& operators)
    : s(state)
    , m_Expressions(expressions)
    , m_Operators(operators)
{ }

void FunctionCallEmitter::emitCall(
    QSharedPointer<BaseObject> const& node, QStringView target, QString const& declaredType, bool asReturn)
{
    // An argument may itself come from a function node and lead back into this method, so nesting
    // is bounded before any text is written.
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return;

    MetaFunction const* function = s.record(node).function;
    if (!function)
        return;

    QStringList arguments;
    for (QString const& parameter : function->parameters) {
        QStringView local = s.uniqueLocalName(parameter);
        QString const& type = m_Expressions.resolveInput(node, parameter, local, QString(), false);
        QString const& parameterType = s.storageType(function->properties.value(parameter).type);
        m_Operators.convertFixedInPlace(local, type, parameterType);
        arguments.append(local.toString());
    }

    QString call = node->getTypeName() + QLatin1Char('(');
    // A method takes the context first: locals a and b give "context, a, b", no locals give
    // "context" without a trailing comma.
    if (dynamic_cast<MetaMethod const*>(function))
        call += arguments.isEmpty() ? QStringLiteral("context") : QStringLiteral("context, ");
    call += arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
    s.writeStatement(s.storageType(function->returnType), target, declaredType, asReturn, call);
}
