#pragma once

#include <QSharedPointer>
#include <QString>

#include <functional>

class BaseObject;
class MetaLibrary;
struct MetaObject;

// The C type an object's value type property names: the property's text,
// standardized (MetaVariable::standardizeType); possibly cached.
using ValueTypeOf = std::function<QString(BaseObject const& object, QString const& typeProperty)>;

// LogicCodesmith::makeLiteral of an object's current value of a property,
// for a caller that holds the object's catalogue type (getSafeType) already
// and reads value types through its own cache: the same text, with less
// asked of the object and the catalogue.
void makePropertyLiteral(MetaLibrary const* library, MetaObject const& meta, QSharedPointer<BaseObject> const& object,
    QString const& property, ValueTypeOf const& valueTypeOf, QString& type, QString& literal);
