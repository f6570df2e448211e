// The simulation's main entry when the runner refuses to start the
// emulator: that happens while the designer is stopping the program to run
// it anew, and then the refusal is no error; at any other time it is one.
#include "LibrarySources.h"
#include "TccProgram.h"

#include "qb2xxemu.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace LibrarySources;

namespace {

// The runner's run wrapper while it stops the program: no emulator.
void refuseRun(uint32_t, QB2XXEMU_Emulator** out, QB2XXEMU_EmulatorParameters const*)
{
    *out = nullptr;
}

// The runner's host functions, the program's "still to run" answer set by
// the test, and the errors it logs counted.
char const kHost[] = R"(
typedef struct QB2XXEMU_Emulator QB2XXEMU_Emulator;
void Vx_Main__Start(void) { }
void Vx_Main__Update(void) { }
void Vx_Main__Render(void) { }
void Vx_Main__Idle(void) { }
void Vx_Main__End(void) { }
int g_Running;
int g_Errors;
int Vx_Main__Running__KRO(void) { return g_Running; }
void Vx_Main__Start__KRO(void) { }
void Vx_Main__Update__KRO(void) { }
void Vx_Main__Render__KRO(void) { }
void Vx_Main__Idle__KRO(void) { }
void Vx_Main__End__KRO(void) { }
void LogError__KRO(const char *text) { (void)text; ++g_Errors; }
void LogWarning__KRO(const char *text) { (void)text; }
void LogMessage__KRO(const char *text) { (void)text; }
void Vx_Sleep__KRO(int milliseconds) { (void)milliseconds; }
void Vx_MainReady__KRO(QB2XXEMU_Emulator *emulator) { (void)emulator; }
)";

TEST(HalMainRun, ARefusedStartIsAnErrorOnlyWhileTheProgramIsToRun)
{
    Files const f = files(Flavour::Simulation);
    QTemporaryDir dir;
    QString const host = dir.filePath(QStringLiteral("host.c"));
    {
        QFile file(host);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kHost);
    }
    TccProgram tcc;
    tcc.define(QStringLiteral("KRO_SIMULATION"));
    tcc.define(QStringLiteral("VX_KRO_NO_MAIN"));
    for (QString const& include : f.includeDirs)
        tcc.addIncludePath(include);
    tcc.addIncludePath(QStringLiteral(LOOMWRIGHT_EMULATOR_INCLUDE_DIR));
    tcc.addIncludePath(QStringLiteral(LOOMWRIGHT_FLASH_INCLUDE_DIR));
    for (auto const& [name, function] : std::initializer_list<std::pair<char const*, void const*>>{
             {"QB2XXEMU_defaults", reinterpret_cast<void const*>(&QB2XXEMU_defaults)},
             {"QB2XXEMU_run", reinterpret_cast<void const*>(&refuseRun)},
             {"QB2XXEMU_stop", reinterpret_cast<void const*>(&QB2XXEMU_stop)},
             {"QB2XXEMU_destroy", reinterpret_cast<void const*>(&QB2XXEMU_destroy)},
             {"QB2XXEMU_isRunning", reinterpret_cast<void const*>(&QB2XXEMU_isRunning)},
             {"QB2XXEMU_transfer", reinterpret_cast<void const*>(&QB2XXEMU_transfer)},
             {"QB2XXEMU_chipSelect", reinterpret_cast<void const*>(&QB2XXEMU_chipSelect)}})
        tcc.addSymbol(name, function);
    bool compiled = tcc.addFile(host);
    for (QString const& source : f.sources)
        compiled = tcc.addFile(source) && compiled;
    ASSERT_TRUE(compiled) << tcc.errors().toStdString();
    ASSERT_TRUE(tcc.relocate()) << tcc.errors().toStdString();

    auto mainRun = tcc.symbol<int (*)(void*, void*)>("Vx_Hal_MainRun");
    auto* running = tcc.symbol<int*>("g_Running");
    auto* errors = tcc.symbol<int*>("g_Errors");
    ASSERT_TRUE(mainRun && running && errors);

    *running = 1;
    EXPECT_EQ(mainRun(nullptr, nullptr), 1);
    EXPECT_EQ(*errors, 1) << "a refusal while the program is to run";

    *running = 0;
    EXPECT_EQ(mainRun(nullptr, nullptr), 1);
    EXPECT_EQ(*errors, 1) << "a refusal while the program is being stopped";
}

} // namespace
