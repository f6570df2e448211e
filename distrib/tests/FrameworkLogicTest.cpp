// The framework's logic without a chip (page switch, allocators, timers,
// touch dispatch), checked by a C program of its own built with gcc and
// with libtcc.
#include "LibrarySources.h"
#include "TccProgram.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

TEST(FrameworkLogic, SwitchAllocatorsTimersAndTouchDispatch)
{
    QString const program = QStringLiteral(LOOMWRIGHT_TEST_PROGRAMS "/FrameworkLogic.c");
    // Both compilers below get these same sources and include folders.
    LibrarySources::Files const framework =
        LibrarySources::files(LibrarySources::Flavour::Desktop, {QStringLiteral("VX_Kro_Framework")});
    QTemporaryDir dir;
    QString const binary = QDir(dir.path()).filePath(QStringLiteral("FrameworkLogic"));
    QStringList arguments{QStringLiteral("-std=c11"), QStringLiteral("-Wall"), QStringLiteral("-Wextra"),
                          QStringLiteral("-o"), binary, program};
    for (QString const& include : framework.includeDirs)
        arguments << QStringLiteral("-I") + include;
    arguments << framework.sources;
    int code = -1;
    QString output = TestProcess::run(QStringLiteral("gcc"), arguments, code);
    ASSERT_EQ(code, 0) << output.toStdString();
    // Warnings leave the exit code at 0, so they show only as output.
    EXPECT_EQ(output.toStdString(), "");
    output = TestProcess::run(binary, {}, code);
    EXPECT_EQ(code, 0) << output.toStdString();
    // An exit code of 0 could also come from a program that ended before its checks; the printed
    // summary shows that it got to the end.
    EXPECT_TRUE(output.contains(QStringLiteral("0 failures"))) << output.toStdString();

    TccProgram tcc;
    for (QString const& include : framework.includeDirs)
        tcc.addIncludePath(include);
    bool compiled = tcc.addFile(program);
    // addFile() stands first in the condition so that the remaining sources are still compiled
    // after a failure and their errors are reported together.
    for (QString const& source : framework.sources)
        compiled = tcc.addFile(source) && compiled;
    ASSERT_TRUE(compiled) << tcc.errors().toStdString();
    // Relocation places the compiled code in memory and has to come before the symbol lookup.
    ASSERT_TRUE(tcc.relocate()) << tcc.errors().toStdString();
    auto main = tcc.symbol<int (*)()>("main");
    ASSERT_TRUE(main);
    // The program's main runs inside this process, so its output is captured here and shown only
    // if the check below fails.
    testing::internal::CaptureStdout();
    int const failures = main();
    std::string const printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(failures, 0) << printed;
}
