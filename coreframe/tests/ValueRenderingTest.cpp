/*
 * Pins the exact text and bits that the static functions of MetaVariable produce, using tables of
 * inputs and expected results. Keywords are parsed into a native type and an edit type, and those
 * two, together with a value and a number of fraction bits, decide how literalValue() writes C
 * source and how binaryValue() fills raw memory. Some values occur in both tables, so the two
 * renderings can be compared: -1.25 with 16 bits is a shifted sum in one and 0xFFFEC000 in the
 * other. The tests share no state and can run in any order.
 */
#include "TestCatalogue.h"

#include "MetaVariable.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using V = MetaVariable;

// Keywords match whatever their case, as "BOOL" and "Ptr" show. A word that is not known does not
// raise an error: "long" gives NativeVoid, the same as an empty text, and "nonsense" gives
// EditUnknown. "fixed16" is unknown too, so a bit count cannot be part of the keyword.
TEST(ValueRenderingTest, NativeAndEditKeywords)
{
    struct
    {
        char const* text;
        V::NativeType native;
    } const natives[] = {
        {"", V::NativeVoid},
        {"void", V::NativeVoid},
        {"BOOL", V::NativeBool},
        {"Int", V::NativeInt32},
        {"int32", V::NativeInt32},
        {"long", V::NativeVoid},
        {"int64", V::NativeInt64},
        {"uint", V::NativeUInt32},
        {"uintptr", V::NativeUIntPtr},
        {"intptr", V::NativeIntPtr},
        {"uint8", V::NativeUInt8},
        {"Ptr", V::NativePointer},
        {"latin1", V::NativeLatin1},
        {"UTF8", V::NativeUtf8},
        {"struct", V::NativeStruct},
        {"float", V::NativeFloat},
        {"double", V::NativeDouble},
        {"char", V::NativeChar},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed text names the row that
    // failed.
    for (auto const& c : natives)
        EXPECT_EQ(V::nativeFromString(c.text), c.native) << c.text;

    struct
    {
        char const* text;
        V::EditType edit;
    } const edits[] = {
        {"", V::EditUnknown},
        {"ColorRGB", V::EditColorRgb},
        {"colorargb", V::EditColorArgb},
        {"fixed16", V::EditUnknown},
        {"fixed", V::EditFixed},
        {"Str", V::EditString},
        {"bool", V::EditBoolean},
        {"integer", V::EditInteger},
        {"real", V::EditReal},
        {"library", V::EditLibrary},
        {"nonsense", V::EditUnknown},
    };
    for (auto const& c : edits)
        EXPECT_EQ(V::editFromString(c.text), c.edit) << c.text;

    // An edit type without a matching variant type, here EditLibrary, gives QVariant::Invalid.
    EXPECT_EQ(V::editVariantType(V::EditFixed), QVariant::Double);
    EXPECT_EQ(V::editVariantType(V::EditColorRgb), QVariant::Color);
    EXPECT_EQ(V::editVariantType(V::EditLibrary), QVariant::Invalid);
}

// The type form stays readable as C: spaces are trimmed and collapsed, a star is set apart, an
// array becomes a pointer and a const after the star is dropped. The symbol form must be an
// identifier, so the space and the star of "char *" each turn into an underscore. "char**" ends up
// as the same symbol, char__, which means that symbols are not unique per type.
TEST(ValueRenderingTest, TypeAndSymbolForms)
{
    struct
    {
        char const* in;
        char const* type;
        char const* symbol;
    } const cases[] = {
        {"  unsigned   int ", "unsigned int", "unsigned_int"},
        {"char**", "char **", "char__"},
        {"char *", "char *", "char__"},
        {"char * const", "char *", "char___const"},
        {"int[4]", "int *", "int_4_"},
        {"uint8_t", "uint8_t", "uint8_t"},
        {"3D view", "_D view", "_D_view"},
        {"a-b", "a_b", "a_b"},
        {"Main Screen", "Main Screen", "Main_Screen"},
        {"", "", ""},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
            "Gr__e", "Gr__e"},
    };
    // Decoding as UTF-8 first makes the replacement count characters, not bytes: the two accented
    // letters take four bytes but give two underscores.
    for (auto const& c : cases) {
        EXPECT_EQ(V::standardizeType(QString::fromUtf8(c.in)), QString::fromUtf8(c.type)) << c.in;
        EXPECT_EQ(V::standardizeSymbol(QString::fromUtf8(c.in)), QString::fromUtf8(c.symbol)) << c.in;
    }
}

// The result is the number of fraction bits the value needs, up to the given limit, and the sign
// plays no part: 0.75 is binary 0.11 and needs 2. A fraction too small for the limit, NaN and
// infinity give 0. The double nearest 0.1 is 0x1.999999999999a times 2^-4, whose last set bit is
// the 51st after the point, so it needs 51 + 4 = 55.
TEST(ValueRenderingTest, FractionBitsNeeded)
{
    EXPECT_EQ(V::optimizeFixedPoint(0.5, 16), 1);
    EXPECT_EQ(V::optimizeFixedPoint(0.75, 16), 2);
    EXPECT_EQ(V::optimizeFixedPoint(-0.75, 16), 2);
    EXPECT_EQ(V::optimizeFixedPoint(3.0, 16), 0);
    EXPECT_EQ(V::optimizeFixedPoint(0.5, 0), 0);
    EXPECT_EQ(V::optimizeFixedPoint(1e-9, 8), 0);
    EXPECT_EQ(V::optimizeFixedPoint(std::nan(""), 8), 0);
    EXPECT_EQ(V::optimizeFixedPoint(HUGE_VAL, 8), 0);
    // 0.1 needs every fraction bit of its double.
    EXPECT_EQ(V::optimizeFixedPoint(0.1, 200), 55);
}

// The inputs of literalValue() and the exact C source text expected for them.
struct LiteralCase
{
    QVariant value;
    V::NativeType native;
    V::EditType edit;
    int bits;
    char const* literal;
};

// Fixed point is written as whole part times 2^bits plus fraction, so the generated source stays
// readable: 2.5 with 8 bits is 2 * 256 + 0x80 = 640. A negative value is negated outside the
// brackets, so the parts inside stay positive. NaN and infinity become 0 with a comment naming
// them, and a combination that cannot be rendered becomes 0 marked as an invalid type.
TEST(ValueRenderingTest, Literals)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // The suffix follows the native type, such as L for NativeInt32 and ULL for NativeUInt64. The
    // lowest 64-bit value is written as a subtraction because C reads a minus sign as an operator
    // on a constant that would be too large. Whole reals keep ".0", since "2f" is not valid C.
    // Octal escapes end after three digits, so the Latin-1 byte 233 followed by "1" can be written
    // as \3511. A single quote is escaped only in character literals and a double quote only in
    // strings.
    LiteralCase const cases[] = {
        {5, V::NativeUInt16, V::EditInteger, 0, "5U"},
        {5, V::NativeUInt8, V::EditInteger, 0, "5"},
        {"3.7", V::NativeInt32, V::EditInteger, 0, "3L"},
        {70000, V::NativeInt16, V::EditInteger, 0, "70000"},
        {"70000.5", V::NativeInt16, V::EditInteger, 0, "4464"},
        {-5, V::NativeInt64, V::EditInteger, 0, "-5LL"},
        {std::numeric_limits<qlonglong>::min(), V::NativeInt64, V::EditInteger, 0, "(-9223372036854775807LL - 1)"},
        {7u, V::NativeUInt32, V::EditInteger, 0, "7UL"},
        {Q_UINT64_C(18446744073709551615), V::NativeUInt64, V::EditInteger, 0, "18446744073709551615ULL"},
        {"5000000000.5", V::NativeIntPtr, V::EditInteger, 0, "5000000000"},
        {"5000000000.5", V::NativeUIntPtr, V::EditInteger, 0, "5000000000"},
        {Q_UINT64_C(18446744073709551615), V::NativeUIntPtr, V::EditInteger, 0, "18446744073709551615ULL"},
        {255, V::NativePointer, V::EditInteger, 0, "0xff"},
        {1.5, V::NativeDouble, V::EditReal, 0, "1.5"},
        {2, V::NativeDouble, V::EditReal, 0, "2.0"},
        {0.1, V::NativeDouble, V::EditReal, 0, "0.1"},
        {1e-15, V::NativeDouble, V::EditReal, 0, "1e-15"},
        {1.0 / 3.0, V::NativeDouble, V::EditReal, 0, "0.3333333333333333"},
        {nan, V::NativeDouble, V::EditReal, 0, "(0.0 / 0.0)"},
        {-inf, V::NativeDouble, V::EditReal, 0, "(-1.0 / 0.0)"},
        {1.5, V::NativeFloat, V::EditReal, 0, "1.5f"},
        {2, V::NativeFloat, V::EditReal, 0, "2.0f"},
        {1e-10, V::NativeFloat, V::EditReal, 0, "1e-10f"},
        {inf, V::NativeFloat, V::EditReal, 0, "(1.0f / 0.0f)"},
        {QColor(Qt::red), V::NativeUInt32, V::EditColorArgb, 0, "0xffff0000UL"},
        {QColor(Qt::red), V::NativeUInt32, V::EditColorRgb, 0, "0xff0000UL"},
        {QColor(0, 0, 0, 0), V::NativeUInt32, V::EditColorArgb, 0, "0x0UL"},
        {QColor(1, 2, 3, 4), V::NativeUInt64, V::EditColorArgb, 0, "0x404010102020303ULL"},
        {QColor(1, 2, 3, 4), V::NativeUInt64, V::EditColorRgb, 0, "0x10102020303ULL"},
        {"false", V::NativeBool, V::EditBoolean, 0, "0"},
        {"yes", V::NativeInt32, V::EditBoolean, 0, "1"},
        {10, V::NativeChar, V::EditInteger, 0, "'\\n'"},
        {39, V::NativeChar, V::EditInteger, 0, "'\\''"},
        {34, V::NativeChar, V::EditInteger, 0, "'\"'"},
        {200, V::NativeChar, V::EditInteger, 0, "'\\310'"},
        {"", V::NativeChar, V::EditString, 0, "'\\000'"},
        {"ab", V::NativeChar, V::EditString, 0, "'a'"},
        {"a\"b'c", V::NativeUtf8, V::EditString, 0, "\"a\\\"b'c\""},
        {"back\\slash\t\r\n\f", V::NativeUtf8, V::EditString, 0, "\"back\\\\slash\\t\\r\\n\\f\""},
        {QString::fromUtf8("\xC2\x80"
                           "abc"),
            V::NativeUtf8, V::EditString, 0, "\"\\302\\200abc\""},
        {"?\?=?\?/", V::NativeUtf8, V::EditString, 0, "\"?\\?=?\\?/\""},
        {QString::fromUtf8("\xC3\xA9"
                           "1"),
            V::NativeLatin1, V::EditString, 0, "\"\\3511\""},
        {2.5, V::NativeInt32, V::EditFixed, 8, "(2L * (1L << 8) + 0x80L)"},
        {-1.25, V::NativeInt32, V::EditFixed, 16, "-(1L * (1L << 16) + 0x4000L)"},
        {0.75, V::NativeUInt16, V::EditFixed, 8, "(0U * (1U << 8) + 0xc0U)"},
        {1e-9, V::NativeInt16, V::EditFixed, 8, "(0 * (1 << 8) + 0x0)"},
        {0.0, V::NativeInt64, V::EditFixed, 8, "0LL"},
        {nan, V::NativeInt32, V::EditFixed, 8, "0 /* NaN */"},
        {-inf, V::NativeInt32, V::EditFixed, 8, "0 /* -Infinity */"},
        {1.0, V::NativeVoid, V::EditUnknown, 0, "0 /* Invalid Type */"},
        {1.0, V::NativeStruct, V::EditUnknown, 0, "0 /* Invalid Type */"},
        {1.0, V::NativeBool, V::EditUnknown, 0, "0 /* Invalid Type */"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(V::literalValue(c.value, c.native, c.edit, c.bits), QString::fromUtf8(c.literal))
            << c.value.toString().toStdString() << " native " << c.native << " bits " << c.bits;
    }
    // An enumerator name comes back as it is, without quotes.
    EXPECT_EQ(V::literalEnum("AlignLeft", true), "AlignLeft");
}

// The kind follows the native type: 1 to 4 stand for signed 64, 32, 16 and 8 bits and 5 to 8 for
// the unsigned widths in the same order. Kind 0 means that no binary form exists, as for
// NativeBool, NativeDouble and text. A value beyond the range of NativeInt64 is clamped, so 1e300
// gives the highest one.
TEST(ValueRenderingTest, BinaryValues)
{
    struct
    {
        QVariant value;
        V::NativeType native;
        V::EditType edit;
        int bits;
        int kind;
        // The whole 64-bit content of the result. A -1 in NativeInt16 must read as 0xFFFF, without
        // sign extension into the upper bytes.
        quint64 raw;
    } const cases[] = {
        {-1, V::NativeInt16, V::EditInteger, 0, 3, 0xFFFF},
        {0.75, V::NativeInt32, V::EditFixed, 8, 2, 192},
        {-1.25, V::NativeInt32, V::EditFixed, 16, 2, 0xFFFEC000},
        {true, V::NativeBool, V::EditBoolean, 0, 0, 0},
        {"true", V::NativeUInt8, V::EditBoolean, 0, 8, 1},
        {QColor(Qt::red), V::NativeUInt32, V::EditColorArgb, 0, 6, 0xFFFF0000},
        {QColor(Qt::red), V::NativeUInt32, V::EditColorRgb, 0, 6, 0xFF0000},
        {QColor(1, 2, 3, 4), V::NativeUInt64, V::EditColorArgb, 0, 5, Q_UINT64_C(0x0404010102020303)},
        {"3.7", V::NativeInt64, V::EditInteger, 0, 1, 3},
        {-2, V::NativeInt8, V::EditInteger, 0, 4, 0xFE},
        {70000, V::NativeUInt16, V::EditInteger, 0, 7, 70000 & 0xFFFF},
        {std::nan(""), V::NativeInt32, V::EditFixed, 8, 2, 0},
        {1e300, V::NativeInt64, V::EditFixed, 8, 1, Q_UINT64_C(0x7FFFFFFFFFFFFFFF)},
        {5, V::NativeIntPtr, V::EditInteger, 0, 0, 0},
        {5, V::NativeDouble, V::EditReal, 0, 0, 0},
        {"text", V::NativeUtf8, V::EditString, 0, 0, 0},
    };
    for (auto const& c : cases) {
        // No row expects -1, so a call that left kind untouched would fail.
        int kind = -1;
        BinaryPropertyValue out;
        // Fills the result with a pattern that is not zero, so bytes that binaryValue() fails to
        // clear show up in the comparison.
        std::memset(&out, 0xAB, sizeof(out));
        V::binaryValue(kind, out, c.value, c.native, c.edit, c.bits);
        EXPECT_EQ(kind, c.kind) << c.value.toString().toStdString();
        // Only the bytes of the chosen width are written; the rest stay zero.
        EXPECT_EQ(out.asUInt64, c.raw) << c.value.toString().toStdString();
    }
}

} // namespace
