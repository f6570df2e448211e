// Every C source of the libraries compiles without a single warning, with
// gcc (C11, -Wall -Wextra) and with libtcc as the simulation runner
// compiles it, in both platform flavours.
#include "LibrarySources.h"
#include "TccProgram.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace LibrarySources;

TEST(LibrarySourcesCompile, WithoutWarningsWithGccAndTcc)
{
    QTemporaryDir dir;
    for (Flavour flavour : {Flavour::Simulation, Flavour::Desktop}) {
        SCOPED_TRACE(flavour == Flavour::Simulation ? "simulation" : "desktop");
        Files const f = files(flavour);
        // A missing or nearly empty source list would let the loop below pass without compiling
        // anything, so the test stops here instead.
        ASSERT_GT(f.sources.size(), 20);
        for (QString const& source : f.sources) {
            SCOPED_TRACE(QFileInfo(source).fileName().toStdString());
            QStringList arguments = compileArguments(flavour, f);
            // Overwrites the first entry of the shared argument list, so that list must not be
            // empty; the other entries stay as the flavour gave them.
            arguments.replace(0, QStringLiteral("-std=c11"));
            arguments << QStringLiteral("-Wall") << QStringLiteral("-Wextra") << QStringLiteral("-c")
                      << QStringLiteral("-o") << dir.filePath(QStringLiteral("out.o")) << source;
            int code = -1;
            QString const output = TestProcess::run(QStringLiteral("gcc"), arguments, code);
            EXPECT_EQ(code, 0);
            // gcc still exits with 0 when it only warns, so the empty output is what catches a
            // warning.
            EXPECT_EQ(output.toStdString(), "");

            // A new instance for each source keeps defines and collected messages apart, so the
            // errors checked below belong to this file alone.
            TccProgram tcc;
            if (flavour == Flavour::Simulation)
                tcc.define(QStringLiteral("KRO_SIMULATION"));
            for (QString const& include : f.includeDirs)
                tcc.addIncludePath(include);
            tcc.addIncludePath(QStringLiteral(LOOMWRIGHT_EMULATOR_INCLUDE_DIR));
            tcc.addIncludePath(QStringLiteral(LOOMWRIGHT_FLASH_INCLUDE_DIR));
            EXPECT_TRUE(tcc.addFile(source));
            EXPECT_EQ(tcc.errors().toStdString(), "");
        }
    }
}
