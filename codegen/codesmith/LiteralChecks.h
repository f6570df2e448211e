#pragma once

#include "codesmith_export.h"

#include <QString>
#include <QVariant>

class MetaLibrary;
struct MetaEnum;

// The checks that keep property values from becoming arbitrary C text: the
// running program compiles and runs rendered literals on every live edit, so
// a value that names a library function or an enumeration value is taken
// only when it is exactly that.
class CODESMITH_EXPORT LiteralChecks
{
public:
    enum Result {
        // No value: the caller renders its zero.
        Empty,
        Valid,
        Invalid,
    };

    // A C identifier: a letter or '_' followed by letters, digits and '_'.
    static bool isCIdentifier(QString const& text);

    // A reference to a library function: the name (one trailing '(' and
    // surrounding blanks dropped) must be a C identifier that the catalogue
    // knows as a function. "0" and an empty text are no reference.
    static Result libraryFunction(MetaLibrary const* library, QVariant const& value, QString& name);

    // An enumeration value: one of the enumeration's value names, or "0", or
    // for a flag enumeration a '|'-joined set of them. An empty text is no
    // value. `literal` receives the value as C text.
    static Result enumerationValue(MetaEnum const& enumeration, QVariant const& value, QString& literal);
};
