/*
 * Checks property values before they are used as C text. Each catalogue check first puts the
 * normalized text into its output argument and then judges it, so the output is filled even for
 * Invalid and callers have to go by the result.
 */
#include "LiteralChecks.h"

#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLibrary.h>
#include <MetaVariable.h>

#include <QStringList>

bool LiteralChecks::isCIdentifier(QString const& text)
{
    if (text.isEmpty())
        return false;
    for (int i = 0; i < text.size(); ++i) {
        // Compared by code unit, as QChar::isLetter would also accept letters outside ASCII.
        ushort const c = text.at(i).unicode();
        bool const letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool const digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

LiteralChecks::Result LiteralChecks::libraryFunction(MetaLibrary const* library, QVariant const& value, QString& name)
{
    name = value.toString().trimmed();
    // `foo (` becomes `foo`, but `foo((` leaves `foo(`, which fails the identifier check.
    if (name.endsWith(QLatin1Char('(')))
        name = name.left(name.size() - 1).trimmed();
    if (name.isEmpty() || name == QLatin1String("0"))
        return Empty;
    if (isCIdentifier(name) && library && library->get(name).dynamicCast<MetaFunction const>())
        return Valid;
    return Invalid;
}

LiteralChecks::Result LiteralChecks::enumerationValue(
    MetaEnum const& enumeration, QVariant const& value, QString& literal)
{
    literal = MetaVariable::literalEnum(value, enumeration.flags).trimmed();
    if (literal.isEmpty())
        return Empty;
    auto known = [&enumeration](
                     QString const& name) { return name == QLatin1String("0") || enumeration.values.contains(name); };
    if (known(literal))
        return Valid;
    if (!enumeration.flags || !literal.contains(QLatin1Char('|')))
        return Invalid;
    // Each part has to be known by itself: with A and B known, `A|B` becomes `A | B`, while `A|C`
    // is Invalid.
    QStringList parts = literal.split(QLatin1Char('|'));
    for (QString& part : parts) {
        part = part.trimmed();
        if (!known(part))
            return Invalid;
    }
    literal = parts.join(QStringLiteral(" | "));
    return Valid;
}
