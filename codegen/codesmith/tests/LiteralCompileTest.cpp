// Rendered literals compiled with the framework's headers and checked by
// value, with gcc and with the Tiny C Compiler the simulation runner uses.
#include "CodesmithFixture.h"

#include <QColor>
#include <QStandardPaths>
#include <QTextStream>

namespace {

struct CompiledValue
{
    const char* property;
    // An invalid value leaves the property unset, so the literal shows its default: i16 then has
    // to read as -5.
    QVariant value;
    // A C expression over `v` that holds when the literal means the value.
    QString check;
};

// Compares bytes instead of a string literal, so that the check does not depend on the escaping it
// is meant to test. The cast keeps bytes above 127 from turning negative where char is signed. The
// closing 0 is compared too: the text "a" gives same(v, (const unsigned char[]){97,0}, 2).
QString bytesOf(QByteArray const& bytes)
{
    QString list;
    for (char c : bytes)
        list += QString::number(static_cast<unsigned char>(c)) + QLatin1Char(',');
    return QStringLiteral("same(v, (const unsigned char[]){") + list + QStringLiteral("0}, ")
        + QString::number(bytes.size() + 1) + QLatin1Char(')');
}

QList<CompiledValue> values()
{
    // The literal is split after \x9F because the e behind it would be read as part of the hex
    // escape. The 1f after the tab sets the same trap for the generated text.
    QString const awkward = QString::fromUtf8("a \"b\" \\c // d /* e */ Gr\xC3\xB6\xC3\x9F"
                                              "e \xE2\x82\xAC\n\t1f");
    // The fixed values are scaled by 65536, so 2.5 becomes 163840. Entries with exit(1) or a
    // second statement must come out as zero; copied into the program, they would end it early or
    // change v.
    return {
        {"i16", QVariant(), "v == -5"},
        {"i16", -32768, "v == -32768"},
        {"u16", 65535, "v == 65535"},
        {"flag", true, "v == 1"},
        {"flag", "false", "v == 0"},
        {"colour", QColor(1, 2, 3), "v == 0x010203"},
        {"fixed", 2.5, "v == 163840"},
        {"fixed", -1.25, "v == -81920"},
        {"fixed", 0.75, "v == 49152"},
        {"text", awkward, bytesOf(awkward.toUtf8())},
        {"ratio", 1.5, "v == 1.5f"},
        {"precise", 0.1, "v == 0.1"},
        {"big", "9000000000", "v == 9000000000LL"},
        {"rect", QVariant(), "v.X == 0 && v.Width == 0"},
        {"style", "GAUGE_ROUND", "v == 2"},
        {"style", "GAUGE_ROUND; v = 7", "v == 0"},
        {"flags", "GAUGE_LABEL|GAUGE_TICKS", "v == 3"},
        {"flags", "GAUGE_LABEL | exit(1)", "v == 0"},
        {"font", "Gauge_Font_Large", "v == &largeFont"},
        {"font", "exit(1)", "v == 0"},
        {"font", "0", "v == 0"},
        {"point", "Gauge_Point_Centre", "v.X == 240 && v.Y == 136"},
        {"point", "exit(1)", "v.X == 0 && v.Y == 0"},
    };
}

class LiteralCompileTest : public CodesmithFixture
{
protected:
    QString program()
    {
        QString source;
        QTextStream out(&source);
        out.setCodec("UTF-8");
        out << "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n"
            << "#include \"Gauge.h\"\n\n"
            << "static const int largeFont = 1;\n"
            << "Gauge_Font Gauge_Font_Large(void) { return &largeFont; }\n"
            << "Gauge_Point Gauge_Point_Centre(void) { Gauge_Point p = { 240, 136 }; return p; }\n"
            << "static int same(const char *a, const unsigned char *b, size_t n) { return memcmp(a, b, n) == 0; }\n\n"
            << "int main(void)\n{\n\tint failures = 0;\n";
        QList<CompiledValue> const list = values();
        for (int i = 0; i < list.size(); ++i) {
            CompiledValue const& c = list.at(i);
            QSharedPointer<BaseObject> probe = create("Gauge_Probe");
            if (c.value.isValid())
                probe->setProperty(QString::fromLatin1(c.property), c.value);
            QString type;
            QString literal;
            LogicCodesmith::makeLiteral(library.get(), type, literal, probe, QString::fromLatin1(c.property));
            // Every case has a block of its own, so v can be declared again with another type. A
            // failing case prints its index in the list and adds to the exit code.
            out << "\t{\n\t\t" << type << " v = " << literal << ";\n"
                << "\t\tif (!(" << c.check << ")) { printf(\"case " << i << "\\n\"); ++failures; }\n\t}\n";
        }
        out << "\tprintf(\"checked " << list.size() << "\\n\");\n\treturn failures;\n}\n";
        out.flush();
        return writeFile("literals.c", source);
    }

    // The exit code alone is not enough: a program that stopped early with 0 would pass. The
    // closing line with the number of cases shows that it ran to its end.
    void expectChecked(QString const& output, int code)
    {
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("checked %1").arg(values().size()))) << output.toStdString();
    }
};

TEST_F(LiteralCompileTest, GccCompilesEveryLiteralToItsValue)
{
    QString const gcc = QStandardPaths::findExecutable("gcc");
    ASSERT_FALSE(gcc.isEmpty());
    QString const binary = dir.filePath("literals");
    int code = 0;
    QString output = run(gcc,
        {"-std=c11", "-Wall", "-Wextra", "-Werror", "-Wno-unused-variable", "-I", frameworkDir(), "-I", fixturesDir(),
            "-o", binary, program()},
        code);
    // Stops here when compiling fails, because there would be no fresh binary to run.
    ASSERT_EQ(code, 0) << output.toStdString();
    output = run(binary, {}, code);
    expectChecked(output, code);
}

TEST_F(LiteralCompileTest, TinyCCompilesEveryLiteralToItsValue)
{
    QString const tcc = QStandardPaths::findExecutable("tcc");
    if (tcc.isEmpty())
        GTEST_SKIP() << "tcc is not installed";
    int code = 0;
    // With -run the compiler executes the program at once, so the code covers both compiling and
    // checking.
    QString const output = run(tcc, {"-Werror", "-I", frameworkDir(), "-I", fixturesDir(), "-run", program()}, code);
    expectChecked(output, code);
}

} // namespace
