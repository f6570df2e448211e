#pragma once

#include <QVariant>

// Whole numbers of every C width in one type: the signed 64-bit range and
// the unsigned 64-bit range together fit in 128 bits, so a row can hold,
// compare and step any of them without a wrap or a cut.
namespace IntegerValue {

using Wide = __int128;

constexpr Wide kLowest = -(Wide(1) << 63);
constexpr Wide kHighest = (Wide(1) << 64) - 1;

// A number held by a variant (integer, double or text); `fallback` when it
// holds none. Doubles are rounded to the nearest whole number, or, as limits,
// up (`roundUp`) or down.
Wide fromVariant(const QVariant& value, Wide fallback, int roundDirection = 0);
// The narrowest variant that holds the number: int, then qlonglong, then
// qulonglong (kept within kLowest and kHighest).
QVariant toVariant(Wide value);
QString toText(Wide value);
// The number a text spells in decimal, with an optional sign; false when it
// spells none or one beyond kLowest and kHighest.
bool parse(const QString& text, Wide& value);

} // namespace IntegerValue
