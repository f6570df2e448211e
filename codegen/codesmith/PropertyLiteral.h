#pragma once

#include <QSharedPointer>
#include <QString>

#include <functional>

class BaseObject;
class MetaLibrary;
struct MetaObject;

// Standardizes a C type text (MetaVariable::standardizeType), possibly
// through a cache.
using StandardizeType = std::function<QString(QString const&)>;

// LogicCodesmith::makeLiteral of an object's current value of a property,
// for a caller that holds the object's catalogue type (getSafeType) already
// and standardizes type texts through its own cache: the same text, with
// less asked of the object and the catalogue.
void makePropertyLiteral(MetaLibrary const* library, MetaObject const& meta, QSharedPointer<BaseObject> const& object,
                         QString const& property, StandardizeType const& standardize, QString& type,
                         QString& literal);
