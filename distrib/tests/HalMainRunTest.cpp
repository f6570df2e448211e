// The simulation's main entry when the runner refuses to start the
// emulator: that happens while the designer is stopping the program to run
// it anew, and then the refusal is no error; at any other time it is one.
#include "LibrarySources.h"
#include "TccProgram.h"

#include "qb2xxemu.h"

#include <gtest/gtest.h>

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
    QTemporaryDir dir;
    TccProgram tcc;
    ASSERT_TRUE(compileSimulation(tcc, kHost, dir.path(), reinterpret_cast<void const*>(&refuseRun)))
        << tcc.errors().toStdString();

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
