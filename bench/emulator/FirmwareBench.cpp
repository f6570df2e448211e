// The built-in firmware on a typical screen: one list start, 30 texts, 10
// buttons and a swap. Goal: such a screen is processed in under 2 ms of
// host time.
//
// TypicalScreenStepped runs the firmware on the calling thread (the
// coprocessor interpreter and firmware alone); TypicalScreenOnEmulator
// sends the screen to a running emulator through the C interface and times
// from the last ring write until the new list is shown (the swap, with the
// pixel clock stopped, happens on the firmware's request at once).
#include "EmulatorTarget.h"
#include "FirmwareCommands.h"
#include "FirmwareHost.h"

#include "core/ChipMap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

using namespace fw;

namespace {

constexpr int kCommands = 1 + 30 + 10 + 1;

// The screen, with a clear colour that tells one sending from the next.
std::vector<uint32_t> typicalScreen(uint32_t clearColor)
{
    std::vector<uint32_t> b = {CMD_LIST_START, 0x02000000 | (clearColor & 0xFFFFFF), 0x26000007};
    const char* labels[] = {"Temperature", "Set point", "Fan speed", "Mode: auto", "Alarm 3", "12:45:07"};
    for (int i = 0; i < 30; ++i)
        text(b, 10 + (i % 3) * 260, 10 + (i / 3) * 30, 20 + i % 9, i % 4 == 0 ? OPTION_CENTER_Y : 0, labels[i % 6]);
    for (int i = 0; i < 10; ++i)
        button(
            b, 10 + (i % 5) * 150, 320 + (i / 5) * 70, 140, 60, 27, i % 2 ? OPTION_FLAT : 0, i % 2 ? "Cancel" : "OK");
    b.push_back(0); // the end of the list
    b.push_back(CMD_LIST_SWAP);
    return b;
}

void TypicalScreenStepped(benchmark::State& state)
{
    FirmwareHost host(0x815);
    host.start();
    uint32_t color = 0;
    for (auto _ : state) {
        host.execute(typicalScreen(++color), 100000000);
        if (!host.idle() || host.faulted()) {
            state.SkipWithError("the firmware did not finish the screen");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.counters["commands/s"]
        = benchmark::Counter(static_cast<double>(state.iterations() * kCommands), benchmark::Counter::kIsRate);
}
BENCHMARK(TypicalScreenStepped)->Unit(benchmark::kMicrosecond);

void TypicalScreenOnEmulator(benchmark::State& state)
{
    EmulatorTarget chip(0x815);
    uint32_t color = 0;
    double total = 0;
    for (auto _ : state) {
        const uint32_t word = 0x02000000 | (++color & 0xFFFFFF);
        chip.send(typicalScreen(color));
        const uint32_t* shown = QB2XXEMU_getDisplayList(chip.emulator());
        while (__atomic_load_n(&shown[0], __ATOMIC_ACQUIRE) != word)
            shown = QB2XXEMU_getDisplayList(chip.emulator());
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - chip.lastWrite()).count();
        state.SetIterationTime(seconds);
        total += seconds;
        chip.waitIdle();
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.counters["last write to swap (us)"] = total / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(TypicalScreenOnEmulator)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
