#include "FunctionCallEmitter.h"

#include "ExpressionEmitter.h"
#include "GenerationState.h"
#include "OperatorEmitter.h"

#include <MetaFunction.h>
#include <MetaMethod.h>

#include <QStringList>

FunctionCallEmitter::FunctionCallEmitter(GenerationState& state)
    : s(state)
{
}

void FunctionCallEmitter::emitCall(QSharedPointer<BaseObject> const& node, QString const& target,
                                   QString const& declaredType, bool asReturn)
{
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return;

    MetaFunction const* function = s.record(node).function;
    if (!function)
        return;

    QStringList arguments;
    for (QString const& parameter : function->parameters) {
        QString const local = s.uniqueLocalName(parameter);
        QString const type = s.expressions->resolveInput(node, parameter, local, QString(), false);
        QString const parameterType = s.storageType(function->properties.value(parameter).type);
        arguments.append(s.operators->convertFixed(local, type, parameterType));
    }

    QString call = node->getTypeName() + QLatin1Char('(');
    if (dynamic_cast<MetaMethod const*>(function))
        call += arguments.isEmpty() ? QStringLiteral("context") : QStringLiteral("context, ");
    call += arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
    s.writeStatement(s.storageType(function->returnType), target, declaredType, asReturn, call);
}
