#pragma once

#include <QSharedPointer>
#include <QString>

class BaseObject;
class GenerationState;

// Writes one call of a library function node: each parameter's value is
// computed into a local of its own (converted to the parameter's fixed-point
// scale where needed), then the call goes to the statement target.
class FunctionCallEmitter
{
public:
    explicit FunctionCallEmitter(GenerationState& state);

    void emitCall(QSharedPointer<BaseObject> const& node, QString const& target, QString const& declaredType,
                  bool asReturn);

private:
    GenerationState& s;
};
