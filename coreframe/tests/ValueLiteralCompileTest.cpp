// The rendered literals are compiled as static initialisers of a small C
// program, which checks that each means the value it was made from.
#include "MetaVariable.h"

#include <gtest/gtest.h>

#include "TestProcess.h"

#include <QColor>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using V = MetaVariable;

// One row of the test. The first four fields are the arguments of literalValue(), cType is the
// type of the static that receives the literal, and check is the test made on it once the program
// runs.
struct CompiledCase
{
    QVariant value;
    V::NativeType native;
    V::EditType edit;
    // Fraction bits, used by the EditFixed rows and 0 in the others. With 8 bits, 2.5 is stored as
    // 2.5 * 256 = 640.
    int bits;
    // program() writes const after this type, so "const char *" gives a constant pointer to
    // constant characters.
    char const* cType;
    // A C expression over `v` that holds when the literal means the value.
    QString check;
};

// The exact value of a double as a C hexadecimal floating constant.
QString exactly(double d)
{
    // %a loses no digits, so the comparison in C does not depend on decimal rounding. The result
    // is a C constant for finite values only, which is why the NaN and infinity rows use isnan and
    // isinf instead.
    char text[64];
    std::snprintf(text, sizeof(text), "%a", d);
    return QString::fromLatin1(text);
}

// Rounds to float first, because that is what the static will hold: 16777217 is 2^24 + 1, which a
// float cannot represent, and becomes 16777216. The f suffix keeps the constant a float. Without
// both steps 0.1 would be compared with the nearest double and differ.
QString exactlyFloat(double d)
{
    return exactly(static_cast<double>(static_cast<float>(d))) + QLatin1Char('f');
}

// A check that a string equals the given bytes, terminator included.
QString bytesOf(QByteArray const& bytes)
{
    QString list;
    // The cast matters where char is signed: the byte 0xC3 must be listed as 195, not -61. The
    // text "?A" becomes {63,65,0} with a length of 3, and an empty text becomes {0} with a length
    // of 1.
    for (char c : bytes)
        list += QString::number(static_cast<unsigned char>(c)) + QLatin1Char(',');
    list += QLatin1Char('0');
    return QStringLiteral("same(v, (const unsigned char[]){") + list + QStringLiteral("}, ")
        + QString::number(bytes.size() + 1) + QLatin1Char(')');
}

QList<CompiledCase> cases()
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // Texts that are awkward inside a C string. Several put a digit or a hex letter straight after
    // a byte that needs an escape, such as 0x7F before "7", where a badly chosen escape would
    // swallow the next character. The split literals here avoid the same trap in this source, and
    // the escaped question marks keep it free of trigraphs.
    QString const utf8Texts[] = {
        QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                          "e"),
        QString::fromUtf8("\xC2\x80"
                          "abc"),
        QString::fromUtf8("\xC3\xA9"
                          "1f"),
        QStringLiteral("a\"b'c"),
        QStringLiteral("back\\slash\t\r\n\f"),
        QStringLiteral("?\?=?\?/?\?'?\?("),
        QString::fromUtf8("\xF0\x9F\x98\x80 emoji"),
        QString::fromUtf8("\x01\x1F\x7F"
                          "7"),
        QString(),
    };
    // The rows favour the ends of each integer range and values that must be converted. Fixed
    // point scales by 2^bits, so -1.25 with 16 bits is -81920, while NaN and infinity become 0. A
    // 64-bit colour repeats each 8-bit channel, so red 1 becomes 0x0101. The euro sign has no
    // Latin-1 byte and turns into a question mark. Character 200 is compared through unsigned char
    // because plain char may be signed. The intptr_t rows holding 5000000000 need 64-bit pointers.
    QList<CompiledCase> list = {
        {5, V::NativeInt32, V::EditInteger, 0, "int32_t", "v == 5"},
        {std::numeric_limits<int>::min(), V::NativeInt32, V::EditInteger, 0, "int32_t", "v == INT32_MIN"},
        {std::numeric_limits<qlonglong>::min(), V::NativeInt64, V::EditInteger, 0, "int64_t", "v == INT64_MIN"},
        {std::numeric_limits<qlonglong>::max(), V::NativeInt64, V::EditInteger, 0, "int64_t", "v == INT64_MAX"},
        {std::numeric_limits<qulonglong>::max(), V::NativeUInt64, V::EditInteger, 0, "uint64_t", "v == UINT64_MAX"},
        {4294967295u, V::NativeUInt32, V::EditInteger, 0, "uint32_t", "v == UINT32_MAX"},
        {65535, V::NativeUInt16, V::EditInteger, 0, "uint16_t", "v == 65535"},
        {255, V::NativeUInt8, V::EditInteger, 0, "uint8_t", "v == 255"},
        {-128, V::NativeInt8, V::EditInteger, 0, "int8_t", "v == -128"},
        {-32768, V::NativeInt16, V::EditInteger, 0, "int16_t", "v == -32768"},
        {"3.7", V::NativeInt32, V::EditInteger, 0, "int32_t", "v == 3"},
        {Q_INT64_C(5000000000), V::NativeIntPtr, V::EditInteger, 0, "intptr_t", "v == 5000000000LL"},
        {"-5000000000.5", V::NativeIntPtr, V::EditInteger, 0, "intptr_t", "v == -5000000000LL"},
        {std::numeric_limits<qlonglong>::min(), V::NativeIntPtr, V::EditInteger, 0, "intptr_t", "v == INTPTR_MIN"},
        {std::numeric_limits<qulonglong>::max(), V::NativeUIntPtr, V::EditInteger, 0, "uintptr_t", "v == UINTPTR_MAX"},
        {Q_UINT64_C(0x7fff00001234), V::NativePointer, V::EditInteger, 0, "uintptr_t", "v == 0x7fff00001234ULL"},
        {"false", V::NativeBool, V::EditBoolean, 0, "_Bool", "v == 0"},
        {true, V::NativeBool, V::EditBoolean, 0, "_Bool", "v == 1"},
        {QColor(Qt::red), V::NativeUInt32, V::EditColorArgb, 0, "uint32_t", "v == 0xffff0000u"},
        {QColor(0x12, 0x34, 0x56, 0x78), V::NativeUInt32, V::EditColorRgb, 0, "uint32_t", "v == 0x123456u"},
        {QColor(1, 2, 3, 4), V::NativeUInt64, V::EditColorArgb, 0, "uint64_t", "v == 0x0404010102020303ULL"},
        {QColor(1, 2, 3, 4), V::NativeUInt64, V::EditColorRgb, 0, "uint64_t", "v == 0x010102020303ULL"},
        {2.5, V::NativeInt32, V::EditFixed, 8, "int32_t", "v == 640"},
        {-1.25, V::NativeInt32, V::EditFixed, 16, "int32_t", "v == -81920"},
        {0.75, V::NativeUInt16, V::EditFixed, 8, "uint16_t", "v == 192"},
        {100.0625, V::NativeInt16, V::EditFixed, 4, "int16_t", "v == 1601"},
        {-3.5, V::NativeInt64, V::EditFixed, 32, "int64_t", "v == -15032385536LL"},
        {1e-9, V::NativeInt32, V::EditFixed, 16, "int32_t", "v == 0"},
        {nan, V::NativeInt32, V::EditFixed, 16, "int32_t", "v == 0"},
        {-inf, V::NativeInt32, V::EditFixed, 16, "int32_t", "v == 0"},
        {10, V::NativeChar, V::EditInteger, 0, "char", "v == 10"},
        {39, V::NativeChar, V::EditInteger, 0, "char", "v == 39"},
        {92, V::NativeChar, V::EditInteger, 0, "char", "v == 92"},
        {63, V::NativeChar, V::EditInteger, 0, "char", "v == 63"},
        {200, V::NativeChar, V::EditInteger, 0, "char", "(unsigned char)v == 200"},
        {QString::fromUtf8("\xC3\xA9"), V::NativeChar, V::EditString, 0, "char", "(unsigned char)v == 0xE9"},
        {"", V::NativeChar, V::EditString, 0, "char", "v == 0"},
        {nan, V::NativeDouble, V::EditReal, 0, "double", "isnan(v)"},
        {inf, V::NativeDouble, V::EditReal, 0, "double", "isinf(v) && v > 0"},
        {-inf, V::NativeDouble, V::EditReal, 0, "double", "isinf(v) && v < 0"},
        {-0.0, V::NativeDouble, V::EditReal, 0, "double", "v == 0 && signbit(v)"},
        {nan, V::NativeFloat, V::EditReal, 0, "float", "isnan(v)"},
        {-inf, V::NativeFloat, V::EditReal, 0, "float", "isinf(v) && v < 0"},
        {1e39, V::NativeFloat, V::EditReal, 0, "float", "isinf(v) && v > 0"},
        {QString::fromUtf8("\xE2\x82\xAC"
                           "A"),
            V::NativeLatin1, V::EditString, 0, "const char *", bytesOf(QByteArray("?A"))},
        {QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                           "e"),
            V::NativeLatin1, V::EditString, 0, "const char *",
            bytesOf(QByteArray("Gr\xFC\xDF"
                               "e"))},
    };
    // The decimal literal has to round back to the identical double. The list includes the
    // smallest subnormal, the largest finite value and 0.30000000000000004, which needs 17
    // significant digits.
    for (double d : {1.5, 2.0, 0.1, 1.0 / 3.0, 1e-15, -2.5e-300, 5e-324, 1.7976931348623157e308, 1e20, 123456.789,
             0.30000000000000004})
        list.append({d, V::NativeDouble, V::EditReal, 0, "double", "v == " + exactly(d)});
    // 1e-45 rounds to the smallest subnormal float, and 3.4e38 lies just below the largest finite
    // one.
    for (double d : {1.5, 0.1, 1e-10, 3.4e38, 1e-45, -7.25, 16777217.0})
        list.append({d, V::NativeFloat, V::EditReal, 0, "float", "v == " + exactlyFloat(d)});
    for (QString const& text : utf8Texts)
        list.append({text, V::NativeUtf8, V::EditString, 0, "const char *", bytesOf(text.toUtf8())});
    return list;
}

// Writes one static per row, named v0, v1 and so on, then a main() that tests them in the same
// order. A static initialiser must be a constant expression, so a literal that needed run-time
// evaluation would not compile.
QString program(QList<CompiledCase> const& list)
{
    QString source;
    QTextStream out(&source);
    out << "#include <math.h>\n#include <stdint.h>\n#include <stdio.h>\n#include <string.h>\n\n"
        << "static int same(const char *a, const unsigned char *b, size_t n) { return memcmp(a, b, n) == 0; }\n\n";
    for (int i = 0; i < list.size(); ++i) {
        CompiledCase const& c = list.at(i);
        out << "static " << c.cType << " const v" << i << " = " << V::literalValue(c.value, c.native, c.edit, c.bits)
            << ";\n";
    }
    out << "\nint main(void)\n{\n    int failures = 0;\n";
    for (int i = 0; i < list.size(); ++i) {
        QString check = list.at(i).check;
        // The word boundaries limit the replacement to the bare name v, leaving any v inside a
        // longer word alone. In row 3, "isinf(v) && v > 0" would become "isinf(v3) && v3 > 0".
        check.replace(QRegularExpression(QStringLiteral("\\bv\\b")), QStringLiteral("v%1").arg(i));
        out << "    if (!(" << check << ")) { printf(\"case %d\\n\", " << i << "); ++failures; }\n";
    }
    // The exit code is the number of failed rows. The closing line shows that main() reached its
    // end, so an exit code of 0 alone does not pass the tests.
    out << "    printf(\"checked %d\\n\", " << list.size() << ");\n    return failures;\n}\n";
    return source;
}

QString run(QString const& program, QStringList const& arguments, int& exitCode)
{
    return TestProcess::run(program, arguments, exitCode);
}

// Each test gets its own fixture object, and so its own directory and freshly written program.
class ValueLiteralCompileTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so no compiler is started on a
    // missing source. QFile::copy does not overwrite, so an older kept copy has to be deleted
    // before a new one can be written.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        list = cases();
        source = dir.filePath("literals.c");
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(program(list).toUtf8());
        // Closing flushes the text to disk before a compiler opens the file.
        file.close();
        // Set to keep a copy of the program for reading.
        if (qEnvironmentVariableIsSet("COREFRAME_KEEP_LITERALS"))
            QFile::copy(source, qEnvironmentVariable("COREFRAME_KEEP_LITERALS"));
    }

    // Deletes the directory with the source and the binary when the fixture is destroyed.
    QTemporaryDir dir;
    QList<CompiledCase> list;
    QString source;
};

// A missing gcc fails this test, whereas a missing tcc only skips the other one. With trigraphs
// on, an unescaped pair of question marks in a literal could change its bytes, and with warnings
// as errors an out-of-range constant stops the build. The maths library comes after the source
// because the linker resolves names in order.
TEST_F(ValueLiteralCompileTest, GccCompilesEveryLiteralToItsValue)
{
    QString const gcc = QStandardPaths::findExecutable("gcc");
    ASSERT_FALSE(gcc.isEmpty()) << "gcc is part of build-essential";
    QString const binary = dir.filePath("literals");
    int code = 0;
    // Strict C99 with trigraphs on, warnings as errors.
    QString output = run(
        gcc, {"-std=c99", "-pedantic", "-trigraphs", "-Wall", "-Wextra", "-Werror", "-o", binary, source, "-lm"}, code);
    // Stops here on a compile error, since there would be no binary to run.
    ASSERT_EQ(code, 0) << output.toStdString();
    output = run(binary, {}, code);
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("checked %1").arg(list.size()))) << output.toStdString();
}

TEST_F(ValueLiteralCompileTest, TinyCCompilesEveryLiteralToItsValue)
{
    // The simulation runner compiles generated code with libtcc.
    QString const tcc = QStandardPaths::findExecutable("tcc");
    if (tcc.isEmpty())
        GTEST_SKIP() << "tcc is not installed";
    int code = 0;
    // -run compiles and executes in one step, so this one exit code covers both compile errors and
    // failed rows.
    QString const output = run(tcc, {"-Werror", "-run", source}, code);
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("checked %1").arg(list.size()))) << output.toStdString();
}

} // namespace
