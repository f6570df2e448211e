/*
 * Converts between variants, text and Wide. Doubles and text are brought into the span from
 * kLowest to kHighest or rejected, so later arithmetic has ample headroom in 128 bits. Conversions
 * back to 64-bit types choose signed or unsigned by the number's sign or size.
 */
#include "IntegerValue.h"

#include <QString>

#include <cmath>
#include <limits>

namespace IntegerValue {

namespace {

Wide fromDouble(double value, int roundDirection)
{
    // Must come first: NaN fails both range comparisons, and casting it to an integer is
    // undefined.
    if (std::isnan(value))
        return 0;
    // Direction 0 rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    value = roundDirection > 0 ? std::ceil(value) : roundDirection < 0 ? std::floor(value) : std::round(value);
    // Beyond the two 64-bit ranges a double only saturates.
    if (value <= -9223372036854775808.0)
        return kLowest;
    // Compares with 2^64 because 2^64 - 1 has no exact double.
    if (value >= 18446744073709551616.0)
        return kHighest;
    // Positive numbers above 2^63 - 1 fit only the unsigned cast, negative ones only the signed.
    return value < 0 ? Wide(static_cast<qint64>(value)) : Wide(static_cast<quint64>(value));
}

} // namespace

Wide fromVariant(const QVariant& value, Wide fallback, int roundDirection)
{
    bool ok = false;
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Read as unsigned, so that values above 2^63 - 1 do not turn negative.
        return Wide(value.toULongLong());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return Wide(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble(), roundDirection);
    case QMetaType::QString: {
        Wide parsed = 0;
        // Whole numbers are parsed exactly first, since a double loses digits above 2^53. Text
        // such as "2.5" or "1e3" then goes through the double, and "12abc" yields the fallback.
        if (parse(value.toString().trimmed(), parsed))
            return parsed;
        const double d = value.toString().toDouble(&ok);
        return ok ? fromDouble(d, roundDirection) : fallback;
    }
    default: {
        const qlonglong v = value.toLongLong(&ok);
        return ok ? Wide(v) : fallback;
    }
    }
}

// 5 becomes an int, 3000000000 a qlonglong and 10^19 a qulonglong.
QVariant toVariant(Wide value)
{
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return static_cast<int>(value);
    if (value < kLowest)
        value = kLowest;
    if (value > kHighest)
        value = kHighest;
    if (value <= std::numeric_limits<qint64>::max())
        return static_cast<qlonglong>(value);
    return static_cast<qulonglong>(value);
}

// Expects a value within kLowest and kHighest; the casts would cut anything beyond.
QString toText(Wide value)
{
    if (value < 0)
        return QString::number(static_cast<qlonglong>(value));
    return QString::number(static_cast<qulonglong>(value));
}

// `value` is written only on success. Spaces are not skipped, so callers trim first.
bool parse(const QString& text, Wide& value)
{
    int at = 0;
    bool negative = false;
    if (at < text.size() && (text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
    if (at == text.size())
        return false;
    Wide result = 0;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        result = result * 10 + (c.unicode() - '0');
        // Stopping here keeps long digit strings from overflowing Wide. The limits proper are
        // checked once the sign is applied, which is what rejects -9223372036854775809.
        if (result > kHighest + 1)
            return false;
    }
    result = negative ? -result : result;
    if (result < kLowest || result > kHighest)
        return false;
    value = result;
    return true;
}

} // namespace IntegerValue
