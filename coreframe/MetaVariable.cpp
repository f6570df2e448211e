/*
 * Turns type keywords into storage and edit kinds, brings C type names and free text into a
 * uniform spelling, and works out how many fraction bits a number really needs. The functions are
 * independent of each other and share no state beyond constant lookup tables, built on first use.
 * Unknown input never raises an error: it falls back to a neutral kind, an underscore or 0.
 */
#include "MetaVariable.h"

#include <QHash>

#include <cmath>
#include <cstring>

MetaVariable::NativeType MetaVariable::nativeFromString(QString const& text)
{
    static QHash<QString, NativeType> const table = {
        {QString(), NativeVoid},
        {QStringLiteral("void"), NativeVoid},
        {QStringLiteral("int64"), NativeInt64},
        {QStringLiteral("int"), NativeInt32},
        {QStringLiteral("int32"), NativeInt32},
        {QStringLiteral("int16"), NativeInt16},
        {QStringLiteral("int8"), NativeInt8},
        {QStringLiteral("intptr"), NativeIntPtr},
        {QStringLiteral("uint64"), NativeUInt64},
        {QStringLiteral("uint"), NativeUInt32},
        {QStringLiteral("uint32"), NativeUInt32},
        {QStringLiteral("uint16"), NativeUInt16},
        {QStringLiteral("uint8"), NativeUInt8},
        {QStringLiteral("uintptr"), NativeUIntPtr},
        {QStringLiteral("double"), NativeDouble},
        {QStringLiteral("float"), NativeFloat},
        {QStringLiteral("char"), NativeChar},
        {QStringLiteral("bool"), NativeBool},
        {QStringLiteral("utf8"), NativeUtf8},
        {QStringLiteral("latin1"), NativeLatin1},
        {QStringLiteral("pointer"), NativePointer},
        {QStringLiteral("ptr"), NativePointer},
        {QStringLiteral("struct"), NativeStruct},
    };
    // Case does not matter. A misspelled keyword gives NativeVoid, the same as "void" or empty
    // text, so a caller cannot tell them apart.
    return table.value(text.toLower(), NativeVoid);
}

MetaVariable::EditType MetaVariable::editFromString(QString const& text)
{
    static QHash<QString, EditType> const table = {
        {QString(), EditUnknown},
        {QStringLiteral("unknown"), EditUnknown},
        {QStringLiteral("int"), EditInteger},
        {QStringLiteral("integer"), EditInteger},
        {QStringLiteral("real"), EditReal},
        {QStringLiteral("boolean"), EditBoolean},
        {QStringLiteral("bool"), EditBoolean},
        {QStringLiteral("string"), EditString},
        {QStringLiteral("str"), EditString},
        {QStringLiteral("fixed"), EditFixed},
        {QStringLiteral("colorargb"), EditColorArgb},
        {QStringLiteral("colorrgb"), EditColorRgb},
        {QStringLiteral("library"), EditLibrary},
    };
    // Only the bare word "fixed" matches here. Text with a number attached, such as "fixed16",
    // gives EditUnknown, so the number has to be split off before this lookup.
    return table.value(text.toLower(), EditUnknown);
}

QVariant::Type MetaVariable::editVariantType(EditType edit)
{
    switch (edit) {
    case EditInteger:
        return QVariant::Int;
    // Fixed-point values are held as plain doubles; the scaling happens only when a value is
    // rendered.
    case EditReal:
    case EditFixed:
        return QVariant::Double;
    case EditBoolean:
        return QVariant::Bool;
    case EditString:
        return QVariant::String;
    case EditColorArgb:
    case EditColorRgb:
        return QVariant::Color;
    default:
        return QVariant::Invalid;
    }
}

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QString MetaVariable::standardizeType(QString const& type)
{
    QByteArray const text = type.toLatin1();
    QByteArray result;
    result.reserve(text.size() + 2);
    bool pendingSpace = false;
    bool pointerMode = false;
    // "char*" and "char  * " both become "char *", and "int[4]" becomes "int *": a bracket counts
    // as a star, and the first other character after it ends the scan.
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            pendingSpace = true;
            continue;
        }
        if (c == '*' || c == '[') {
            if (!pointerMode)
                result.append(' ');
            pointerMode = true;
            result.append('*');
            continue;
        }
        if (pointerMode)
            break;
        if (pendingSpace && !result.isEmpty())
            result.append(' ');
        pendingSpace = false;
        // A digit in first place becomes an underscore, as a C identifier cannot start with one.
        if (isAsciiLetter(c) || (isAsciiDigit(c) && !result.isEmpty()))
            result.append(c);
        else
            result.append('_');
    }
    return QString::fromLatin1(result);
}

QString MetaVariable::standardizeSymbol(QString const& text)
{
    QByteArray const latin1 = text.toLatin1();
    QByteArray result;
    result.reserve(latin1.size());
    bool pending = false;
    for (char c : latin1) {
        if (c == ' ' || c == '\t') {
            pending = true;
            continue;
        }
        // A run of blanks gives one underscore, and blanks at either end give none: " My  Value 2
        // " becomes "My_Value_2". Different texts can meet in one symbol, as "a b" and "a-b" do.
        if (pending && !result.isEmpty())
            result.append('_');
        pending = false;
        if (isAsciiLetter(c) || (isAsciiDigit(c) && !result.isEmpty()))
            result.append(c);
        else
            result.append('_');
    }
    return QString::fromLatin1(result);
}

int MetaVariable::optimizeFixedPoint(double value, int bits)
{
    if (bits <= 0 || value == 0.0 || !std::isnormal(value))
        return 0;
    // A fraction of more than 62 bits does not fit beside a sign and an
    // integer part.
    bits = qMin(bits, 62);
    double const magnitude = std::fabs(value);
    double const fraction = magnitude - std::floor(magnitude);
    // Only the fraction is scaled, so the result stays below 2^62 however large the value is. For
    // 0.75 and 16 bits it is 49152 (0xC000), which has 14 trailing zero bits, so 2 bits are
    // enough.
    uint64_t const scaled = static_cast<uint64_t>(std::ldexp(fraction, bits));
    uint64_t const mask = (uint64_t(1) << bits) - 1;
    uint64_t const low = scaled & mask;
    // Whole numbers end here, and so do fractions too small for the given bits. The loop below
    // relies on a set bit to stop.
    if (low == 0)
        return 0;
    int trailing = 0;
    for (uint64_t v = low; (v & 1) == 0; v >>= 1)
        ++trailing;
    return bits - trailing;
}
