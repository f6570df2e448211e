// Rendering of property values for the target program: C literals and raw
// integers of a fixed width.
#include "MetaVariable.h"

#include "DecimalText.h"

#include <QColor>
#include <QRgba64>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Fraction bits beyond 62 leave no room for a sign and an integer part in 64
// bits; a negative count means none.
int usableFixedBits(int fixedBits)
{
    return fixedBits <= 0 ? 0 : qMin(fixedBits, 62);
}

// A double truncated toward zero into 64 bits; NaN gives 0 and values out of
// range saturate.
qint64 truncatedInt64(double d)
{
    // NaN has to go first: it fails both range checks below, and casting it to an integer is
    // undefined.
    if (std::isnan(d))
        return 0;
    d = std::trunc(d);
    // As a double this constant is 2^63, the first value that no longer fits, hence the comparison
    // with >=.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

quint64 truncatedUInt64(double d)
{
    if (std::isnan(d))
        return 0;
    d = std::trunc(d);
    // Negative numbers wrap as a signed integer would: -1.5 becomes -1 and then the largest
    // quint64. A value such as -0.5 is already zero after the truncation and does not come here.
    if (d < 0)
        return static_cast<quint64>(truncatedInt64(d));
    // The constant rounds to 2^64 as a double, so every value that passes this check fits the
    // cast.
    if (d >= 18446744073709551615.0)
        return std::numeric_limits<quint64>::max();
    return static_cast<quint64>(d);
}

// The integer conversions of the renderers: the named QVariant conversion,
// and when that gives 0 the number truncated toward zero.
qint64 asInt(QVariant const& value)
{
    // Text such as "2.9" has no integer conversion and gives 0, so the fallback reads it as a
    // double and returns 2. A real zero takes the same way and stays 0. The fallback may exceed 32
    // bits, which is why the return type is wider and callers narrow the result.
    qint64 v = value.toInt();
    return v != 0 ? v : truncatedInt64(value.toDouble());
}

qint64 asLongLong(QVariant const& value)
{
    qint64 v = value.toLongLong();
    return v != 0 ? v : truncatedInt64(value.toDouble());
}

quint64 asUInt(QVariant const& value)
{
    quint64 v = value.toUInt();
    return v != 0 ? v : truncatedUInt64(value.toDouble());
}

quint64 asULongLong(QVariant const& value)
{
    quint64 v = value.toULongLong();
    return v != 0 ? v : truncatedUInt64(value.toDouble());
}

// The literal conversions of the narrow integer types: the QVariant
// conversion as it stands (not narrowed), and when that gives 0 the number
// truncated toward zero and narrowed to the type.
template <typename Narrow>
qint64 narrowSigned(QVariant const& value)
{
    // With qint8, the number 300 stays 300, while the text "300.5" fails toInt, is truncated to
    // 300 and then narrowed to 44.
    qint64 const v = value.toInt();
    return v != 0 ? v : static_cast<Narrow>(truncatedInt64(value.toDouble()));
}

template <typename Narrow>
quint64 narrowUnsigned(QVariant const& value)
{
    quint64 const v = value.toUInt();
    return v != 0 ? v : static_cast<Narrow>(truncatedUInt64(value.toDouble()));
}

QString decimal(qint64 v, char const* suffix = "")
{
    // The magnitude of the most negative value is computed without overflow.
    quint64 const magnitude = v < 0 ? quint64(0) - static_cast<quint64>(v) : static_cast<quint64>(v);
    return decimalText(magnitude, v < 0, suffix);
}

QString decimal(quint64 v, char const* suffix = "")
{
    return decimalText(v, false, suffix);
}

QString hex(quint64 v)
{
    return QString::number(v, 16);
}

QString signedDecimal(qint64 v)
{
    // The most negative value has no positive literal of its type.
    if (v == std::numeric_limits<qint64>::min())
        return QStringLiteral("(-9223372036854775807LL - 1)");
    return QString::number(v);
}

quint64 argb64(QColor const& color)
{
    QRgba64 const c = color.rgba64();
    // Each channel has 16 bits and must be widened before the shift, as shifting an int by 32 or
    // 48 would be undefined. Opaque red gives 0xffffffff00000000.
    return (quint64(c.alpha()) << 48) | (quint64(c.red()) << 32) | (quint64(c.green()) << 16) | quint64(c.blue());
}

quint64 rgb64(QColor const& color)
{
    QRgba64 const c = color.rgba64();
    // The alpha channel is left out and the top 16 bits stay zero, so opaque red gives
    // 0xffff00000000.
    return (quint64(c.red()) << 32) | (quint64(c.green()) << 16) | quint64(c.blue());
}

// Trailing zeros go, down to one digit after the point.
QString trimZeros(QString text)
{
    int const point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text;
    int end = text.size();
    // "1.500000" becomes "1.5" and "2.000000" stops at "2.0". Text without a point has returned
    // above, so the zeros of a whole number are never cut.
    while (end > point + 2 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    text.truncate(end);
    return text;
}

// A C floating literal needs a point or an exponent.
QString withPoint(QString text)
{
    // Without this, "2" would be an integer constant in C, and "2f" would not compile at all.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString specialReal(double d, bool isFloat)
{
    QString const zero = isFloat ? QStringLiteral("0.0f") : QStringLiteral("0.0");
    QString const one = isFloat ? QStringLiteral("1.0f") : QStringLiteral("1.0");
    if (std::isnan(d))
        return QStringLiteral("(") + zero + QStringLiteral(" / ") + zero + QStringLiteral(")");
    return QStringLiteral("(") + (d < 0 ? QStringLiteral("-") : QString()) + one + QStringLiteral(" / ") + zero
        + QStringLiteral(")");
}

// Doubles keep the familiar twelve-decimal form when it carries the value;
// values it would round (very small ones included) use the shortest exact
// form instead.
QString doubleLiteral(double d)
{
    if (!std::isfinite(d))
        return specialReal(d, false);
    // Negative zero compares equal to 0, so only the sign bit can keep its sign.
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    QString text = trimZeros(QString::number(d, 'f', 12));
    // Reading the text back shows whether anything was lost. 0.1 passes as "0.1", but 1e-13 turns
    // into "0.0" at twelve decimals and goes on to the loop, which gives "1e-13".
    if (text.toDouble() == d)
        return text;
    // Seventeen significant digits identify any double, so the last pass is exact even if the
    // earlier ones are not.
    for (int precision = 15; precision <= 17; ++precision) {
        text = QString::number(d, 'g', precision);
        if (text.toDouble() == d)
            break;
    }
    return withPoint(text);
}

QString floatLiteral(double d)
{
    // The value is narrowed first, so that the text is checked against the float the target will
    // hold and not against the double.
    float const f = static_cast<float>(d);
    // A finite double can still be too large for a float: 1e39 ends up as "(1.0f / 0.0f)".
    if (!std::isfinite(f))
        return specialReal(std::isnan(d) ? d : (d < 0 ? -HUGE_VAL : HUGE_VAL), true);
    if (f == 0)
        return std::signbit(f) ? QStringLiteral("-0.0f") : QStringLiteral("0.0f");
    QString text = trimZeros(QString::number(static_cast<double>(f), 'f', 6));
    if (static_cast<float>(text.toDouble()) != f) {
        // Nine significant digits identify any float. 1e-7 is lost at six decimals, and this loop
        // writes it as "1e-07".
        for (int precision = 6; precision <= 9; ++precision) {
            text = QString::number(static_cast<double>(f), 'g', precision);
            if (static_cast<float>(text.toDouble()) == f)
                break;
        }
        text = withPoint(text);
    }
    return text + QLatin1Char('f');
}

// Escapes bytes for a C character or string literal. Bytes outside printable
// ASCII become three-digit octal escapes, which end after three digits
// whatever follows; a '?' after a '?' is escaped so that no trigraph forms.
QString escapeBytes(QByteArray const& bytes, char quote)
{
    QString out;
    out.reserve(bytes.size() + 2);
    char previous = 0;
    for (char c : bytes) {
        // The unsigned copy keeps bytes above 0x7F from being negative in the range check and the
        // shifts. Byte 0xC3 becomes \303.
        unsigned char const byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        default:
            // Only the enclosing quote is escaped, so an apostrophe inside a string literal stays
            // as it is.
            if (c == quote) {
                out += QLatin1Char('\\');
                out += QLatin1Char(c);
            } else if (c == '?' && previous == '?') {
                out += QStringLiteral("\\?");
            } else if (byte >= 0x20 && byte <= 0x7F) {
                out += QLatin1Char(c);
            } else {
                out += QLatin1Char('\\');
                out += QLatin1Char(char('0' + ((byte >> 6) & 7)));
                out += QLatin1Char(char('0' + ((byte >> 3) & 7)));
                out += QLatin1Char(char('0' + (byte & 7)));
            }
            break;
        }
        // This remembers the source byte, not its escaped form, so in a row of question marks each
        // one after the first is escaped.
        previous = c;
    }
    return out;
}

// The suffix gives the constants of a fixed-point expression the width of the native type, so that
// its shift and product are computed in that width. Types without an entry use plain int
// constants.
QString fixedSuffix(MetaVariable::NativeType native)
{
    switch (native) {
    case MetaVariable::NativeInt64:
        return QStringLiteral("LL");
    case MetaVariable::NativeInt32:
        return QStringLiteral("L");
    case MetaVariable::NativeUInt64:
        return QStringLiteral("ULL");
    case MetaVariable::NativeUInt32:
        return QStringLiteral("UL");
    case MetaVariable::NativeUInt16:
        return QStringLiteral("U");
    default:
        return QString();
    }
}

QString fixedLiteral(double d, MetaVariable::NativeType native, int bits)
{
    // NaN and infinities have no fixed-point form. They become 0, with the reason left as a
    // comment in the generated code.
    if (std::isnan(d))
        return QStringLiteral("0 /* NaN */");
    if (std::isinf(d))
        return d < 0 ? QStringLiteral("0 /* -Infinity */") : QStringLiteral("0 /* Infinity */");
    QString const suffix = fixedSuffix(native);
    QString const sign = std::signbit(d) ? QStringLiteral("-") : QString();
    if (!std::isnormal(d))
        return sign + QLatin1Char('0') + suffix;
    // Scaling by a power of two is exact; magnitudes beyond 63 bits saturate.
    quint64 const scaled = static_cast<quint64>(truncatedInt64(std::ldexp(std::fabs(d), bits)));
    // The magnitude is split and the sign put in front of the whole expression. For 2.5 with 16
    // bits and NativeInt32, scaled is 163840, integer is 2 and fraction is 0x8000, which gives
    // "(2L * (1L << 16) + 0x8000L)". The shifts stay in range because callers limit bits to 62.
    quint64 const integer = scaled >> bits;
    quint64 const fraction = scaled & ((quint64(1) << bits) - 1);
    return sign + QLatin1Char('(') + QString::number(integer) + suffix + QStringLiteral(" * (1") + suffix
        + QStringLiteral(" << ") + QString::number(bits) + QStringLiteral(") + 0x") + hex(fraction) + suffix
        + QLatin1Char(')');
}

} // namespace

// The checks run in order of precedence: boolean editing ignores the native type, colors return
// early only for the two unsigned types that can hold them, and fixed bits come before the plain
// native forms. A color with another native type goes on to the later steps.
QString MetaVariable::literalValue(QVariant const& value, NativeType native, EditType edit, int fixedBits)
{
    if (edit == EditBoolean)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (edit == EditColorArgb || edit == EditColorRgb) {
        QColor const color = value.value<QColor>();
        bool const alpha = edit == EditColorArgb;
        // The 32-bit form is 0xAARRGGBB. Opaque red gives 0xffff0000UL with alpha and 0xff0000UL
        // without.
        if (native == NativeUInt32)
            return QStringLiteral("0x") + hex(alpha ? color.rgba() : (color.rgba() & 0x00FFFFFFu))
                + QStringLiteral("UL");
        if (native == NativeUInt64)
            return QStringLiteral("0x") + hex(alpha ? argb64(color) : rgb64(color)) + QStringLiteral("ULL");
    }
    int const bits = usableFixedBits(fixedBits);
    // Any positive bit count selects fixed point, whatever the edit type, so callers must pass 0
    // for other values.
    if (bits != 0)
        return fixedLiteral(value.toDouble(), native, bits);

    switch (native) {
    case NativeInt64: {
        qint64 const v = asLongLong(value);
        return v == std::numeric_limits<qint64>::min() ? signedDecimal(v) : decimal(v, "LL");
    }
    case NativeInt32:
        return decimal(narrowSigned<qint32>(value), "L");
    case NativeInt16:
        return decimal(narrowSigned<qint16>(value));
    case NativeInt8:
        return decimal(narrowSigned<qint8>(value));
    case NativeIntPtr:
        // Pointers are 64 bits wide on this platform.
        return signedDecimal(asLongLong(value));
    case NativeUInt64:
        return decimal(asULongLong(value), "ULL");
    case NativeUInt32:
        return decimal(narrowUnsigned<quint32>(value), "UL");
    case NativeUInt16:
        return decimal(narrowUnsigned<quint16>(value), "U");
    case NativeUInt8:
        return decimal(narrowUnsigned<quint8>(value));
    case NativeUIntPtr: {
        quint64 const v = asULongLong(value);
        // Above the signed range a decimal constant needs its unsigned suffix.
        return QString::number(v)
            + (v > quint64(std::numeric_limits<qint64>::max()) ? QStringLiteral("ULL") : QString());
    }
    case NativeDouble:
        return doubleLiteral(value.toDouble());
    case NativeFloat:
        return floatLiteral(value.toDouble());
    case NativeChar: {
        char byte = 0;
        // For text only the first character counts, and empty text gives the zero byte, written
        // '\000'. Otherwise the low eight bits of the number are the character: 65 and 321 both
        // give 'A'.
        if (edit == EditString) {
            QString const text = value.toString();
            byte = text.isEmpty() ? 0 : text.at(0).toLatin1();
        } else {
            byte = static_cast<char>(value.toInt() & 0xFF);
        }
        return QLatin1Char('\'') + escapeBytes(QByteArray(1, byte), '\'') + QLatin1Char('\'');
    }
    // The two string types differ only in their encoding: an e with an acute accent becomes
    // \303\251 in UTF-8 and \351 in Latin-1.
    case NativeUtf8:
        return QLatin1Char('"') + escapeBytes(value.toString().toUtf8(), '"') + QLatin1Char('"');
    case NativeLatin1:
        return QLatin1Char('"') + escapeBytes(value.toString().toLatin1(), '"') + QLatin1Char('"');
    case NativePointer:
        return QStringLiteral("0x") + hex(asULongLong(value));
    // Void and struct end here. The 0 keeps the generated expression valid C.
    default:
        return QStringLiteral("0 /* Invalid Type */");
    }
}

QString MetaVariable::literalEnum(QVariant const& value, bool flags)
{
    Q_UNUSED(flags)
    return value.toString();
}

void MetaVariable::binaryValue(
    int& kind, BinaryPropertyValue& out, QVariant value, NativeType native, EditType edit, int fixedBits)
{
    // Both outputs are set before anything else, so native types without a case below, such as
    // double, char or the pointer types, report BinaryNone with a zeroed value.
    kind = BinaryNone;
    std::memset(&out, 0, sizeof(out));

    // Booleans and colors are first turned into plain numbers in the local copy of value, so that
    // the switch below only has to deal with integers.
    if (edit == EditBoolean) {
        value = value.toBool() ? 1 : 0;
    } else if (edit == EditColorArgb || edit == EditColorRgb) {
        QColor const color = value.value<QColor>();
        bool const alpha = edit == EditColorArgb;
        if (native == NativeUInt32)
            value = static_cast<uint>(alpha ? color.rgba() : (color.rgba() & 0x00FFFFFFu));
        else if (native == NativeUInt64)
            value = static_cast<qulonglong>(alpha ? argb64(color) : rgb64(color));
    }

    int const bits = usableFixedBits(fixedBits);
    if (bits != 0) {
        double const d = value.toDouble();
        // The signed number is scaled as a whole: -2.5 with 16 bits gives -163840. Zero, subnormal
        // numbers, NaN and infinities store 0.
        value = static_cast<qlonglong>(std::isnormal(d) ? truncatedInt64(std::ldexp(d, bits)) : 0);
    }

    // Each case must set the kind that matches the member it writes, because the reader picks the
    // member by kind. The casts keep the low bits, so 300 as NativeInt8 is stored as 44.
    switch (native) {
    case NativeInt64:
        kind = BinaryInt64;
        out.asInt64 = asLongLong(value);
        break;
    case NativeInt32:
        kind = BinaryInt32;
        out.asInt32 = static_cast<int32_t>(asInt(value));
        break;
    case NativeInt16:
        kind = BinaryInt16;
        out.asInt16 = static_cast<int16_t>(asInt(value));
        break;
    case NativeInt8:
        kind = BinaryInt8;
        out.asInt8 = static_cast<int8_t>(asInt(value));
        break;
    case NativeUInt64:
        kind = BinaryUInt64;
        out.asUInt64 = asULongLong(value);
        break;
    case NativeUInt32:
        kind = BinaryUInt32;
        out.asUInt32 = static_cast<uint32_t>(asUInt(value));
        break;
    case NativeUInt16:
        kind = BinaryUInt16;
        out.asUInt16 = static_cast<uint16_t>(asUInt(value));
        break;
    case NativeUInt8:
        kind = BinaryUInt8;
        out.asUInt8 = static_cast<uint8_t>(asUInt(value));
        break;
    default:
        break;
    }
}
