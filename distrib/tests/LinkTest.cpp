// Every function the libraries' headers declare is defined: a program that
// takes the address of each one links, with gcc into a program and in memory
// with libtcc as the simulation runner links, in both platform flavours.
#include "LibrarySources.h"
#include "TccProgram.h"
#include "TestProcess.h"

#include "qb2xxemu.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace LibrarySources;

namespace {

// The functions found in the headers, in header order, and the path of the C file that refers to
// them all.
struct Declared
{
    QStringList names;
    QString tablePath;
};

// Gives the test a temporary folder for its generated C files and the linked program; the folder
// goes away with the fixture.
class LinkTest : public ::testing::Test
{
protected:
    // Overwrites a file of the same name, as happens to table.c on the second flavour. The file is
    // closed on return, so the compilers see the whole text. A failed open is only recorded, since
    // a fatal assertion cannot be used in a function that returns a value.
    QString write(QString const& name, QByteArray const& text)
    {
        QString const path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    // A program whose main takes the address of every declared function.
    Declared functionTable(Files const& files)
    {
        Declared declared;
        QByteArray text = "#include <stdio.h>\n";
        for (QString const& header : files.headers) {
            // The bare file name suffices because files() lists the folder of each header as an
            // include folder.
            text += "#include \"" + QFileInfo(header).fileName().toUtf8() + "\"\n";
            declared.names.append(declaredFunctions(header));
        }
        // The addresses sit in a static initializer, so each name must be resolved at link time
        // though nothing is called. The cast brings all signatures to one type.
        text += "typedef void (*Function)(void);\nstatic Function const table[] = {\n";
        for (QString const& name : declared.names)
            text += "\t(Function)" + name.toUtf8() + ",\n";
        // The closing 0 keeps the array valid when no name was found, and is taken off the printed
        // count: 3 functions make 4 entries and print 3. With no functions the first entry is 0
        // and the program exits with 1.
        text += "\t0\n};\nint main(void)\n{\n\tprintf(\"%d\\n\", (int)(sizeof(table) / sizeof(table[0])) - 1);\n"
                "\treturn table[0] == 0;\n}\n";
        declared.tablePath = write(QStringLiteral("table.c"), text);
        return declared;
    }

    QTemporaryDir dir;
};

TEST_F(LinkTest, EveryDeclaredFunctionLinksWithGccAndTcc)
{
    // Written once for both flavours, since its host functions are switched by KRO_SIMULATION at
    // compile time.
    QString const stubs = write(QStringLiteral("stubs.c"), programStubs());
    for (Flavour flavour : {Flavour::Simulation, Flavour::Desktop}) {
        SCOPED_TRACE(flavour == Flavour::Simulation ? "simulation" : "desktop");
        Files const f = files(flavour);
        Declared const declared = functionTable(f);
        // These two known names guard against a header scan that finds too little: the table would
        // then still link and its count still agree.
        EXPECT_TRUE(declared.names.contains(QStringLiteral("Vx_Kro_Layout_Switch__Initializer")));
        EXPECT_TRUE(declared.names.contains(QStringLiteral("Vx_Kro_Widget_InsertBottom")));

        QString const binary = dir.filePath(QStringLiteral("linked"));
        // The emulator library's folder is also recorded in the program as a run path, because the
        // program is started below and must find the library then.
        QStringList arguments = compileArguments(flavour, f);
        // The table program brings its own main.
        arguments << QStringLiteral("-DVX_KRO_NO_MAIN") << QStringLiteral("-o") << binary << declared.tablePath << stubs << f.sources
                  << QStringLiteral(LOOMWRIGHT_EMULATOR_LIBRARY)
                  << QStringLiteral("-Wl,-rpath,") + QFileInfo(QStringLiteral(LOOMWRIGHT_EMULATOR_LIBRARY)).absolutePath();
        int code = -1;
        QString output = TestProcess::run(QStringLiteral("gcc"), arguments, code);
        // This must stop the test: on the second flavour the first one's program still lies at the
        // same path and would be run instead.
        ASSERT_EQ(code, 0) << output.toStdString();
        output = TestProcess::run(binary, {}, code);
        EXPECT_EQ(code, 0);
        // Names are counted with repeats on both sides, so a function declared in two headers does
        // not upset the comparison.
        EXPECT_EQ(output.trimmed().toInt(), declared.names.size()) << output.toStdString();

        // A new program for each flavour, so defines and symbols of the previous one cannot leak
        // in.
        TccProgram tcc;
        tcc.define(QStringLiteral("VX_KRO_NO_MAIN"));
        if (flavour == Flavour::Simulation)
            tcc.define(QStringLiteral("KRO_SIMULATION"));
        for (QString const& include : f.includeDirs)
            tcc.addIncludePath(include);
        tcc.addIncludePath(QStringLiteral(LOOMWRIGHT_EMULATOR_INCLUDE_DIR));
        tcc.addIncludePath(QStringLiteral(LOOMWRIGHT_FLASH_INCLUDE_DIR));
        // The emulator functions, as the runner adds them to every program.
        tcc.addSymbol("QB2XXEMU_version", reinterpret_cast<void const*>(&QB2XXEMU_version));
        tcc.addSymbol("QB2XXEMU_defaults", reinterpret_cast<void const*>(&QB2XXEMU_defaults));
        tcc.addSymbol("QB2XXEMU_run", reinterpret_cast<void const*>(&QB2XXEMU_run));
        tcc.addSymbol("QB2XXEMU_stop", reinterpret_cast<void const*>(&QB2XXEMU_stop));
        tcc.addSymbol("QB2XXEMU_destroy", reinterpret_cast<void const*>(&QB2XXEMU_destroy));
        tcc.addSymbol("QB2XXEMU_isRunning", reinterpret_cast<void const*>(&QB2XXEMU_isRunning));
        tcc.addSymbol("QB2XXEMU_transfer", reinterpret_cast<void const*>(&QB2XXEMU_transfer));
        tcc.addSymbol("QB2XXEMU_chipSelect", reinterpret_cast<void const*>(&QB2XXEMU_chipSelect));
        tcc.addSymbol("QB2XXEMU_hasInterrupt", reinterpret_cast<void const*>(&QB2XXEMU_hasInterrupt));
        tcc.addSymbol("QB2XXEMU_touchSetXY", reinterpret_cast<void const*>(&QB2XXEMU_touchSetXY));
        tcc.addSymbol("QB2XXEMU_touchResetXY", reinterpret_cast<void const*>(&QB2XXEMU_touchResetXY));
        // The table goes through the same compiler as the libraries, so its references are
        // resolved in relocate() below.
        bool compiled = tcc.addFile(declared.tablePath) && tcc.addFile(stubs);
        for (QString const& source : f.sources)
            compiled = tcc.addFile(source) && compiled;
        ASSERT_TRUE(compiled) << tcc.errors().toStdString();
        // A function declared but not defined shows up here, not while compiling, where its
        // prototype is enough.
        EXPECT_TRUE(tcc.relocate()) << tcc.errors().toStdString();
        // The libraries are compiled without their own main, so the one found is the table's.
        EXPECT_NE(tcc.rawSymbol("main"), nullptr);
    }
}

} // namespace
