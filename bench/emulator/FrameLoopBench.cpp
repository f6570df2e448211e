// Frames per second of the emulator's whole frame loop (clock, swap, change
// detection, rendering, delivery) at 800 × 480 on the graphics engine's
// benchmark list, with one and with two render threads. The loop's waits are
// left out, so the figure is what the loop can deliver, not the paced rate.
#include "TestChip.h"
#include "UiScreenLists.h"

#include "graphics/GraphicsProcessor.h"
#include "runtime/BufferFrameOutput.h"
#include "runtime/FrameLoop.h"
#include "runtime/FrameTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace qb2xxemu;

namespace {

class UnpacedTiming : public FrameTiming
{
public:
    explicit UnpacedTiming(System& system)
        : m_system(system)
    { }
    int64_t nowMicros() override { return m_system.getMicros(); }
    void wait(int) override { }
    bool consumeWake() override { return false; }
    void yield() override { }

private:
    System& m_system;
};

void BM_FrameLoop800x480(benchmark::State& state)
{
    TestChip chip(0x815);
    Memory& memory = *chip.memory;
    GraphicsProcessor graphics(&chip.system, &memory, chip.touch.get(), true);
    const int threads = int(state.range(0));
    graphics.setProcessorCount(threads);
    graphics.enableMultithread(threads > 1);

    int64_t delivered = 0;
    int lastFlags = 0;
    BufferFrameOutput output(0x1000000, [&](bool, const uint32_t*, uint32_t, uint32_t, int flags) {
        ++delivered;
        lastFlags = flags;
        return true;
    });
    UnpacedTiming timing(chip.system);
    ThreadState master;
    FrameLoop loop(FrameLoop::Links{memory, graphics, *chip.touch, output, timing, chip.frameLock, master,
                       chip.mcuThread, chip.coprocessorThread},
        FrameLoop::Settings());

    const ChipMap& m = memory.map();
    const auto list = test::typicalList();
    std::copy(list.begin(), list.end(), reinterpret_cast<uint32_t*>(memory.ram() + m.RAM_DL));
    memory.store32(m.REG_SCREEN_WIDTH, 800);
    memory.store32(m.REG_SCREEN_HEIGHT, 480);
    memory.store32(m.REG_PIXEL_CLOCK_DIVISOR, 255);
    memory.store32(m.REG_LIST_SWAP, 2);
    loop.start(true);

    for (auto _ : state) {
        memory.addChange(); // something changed: every tick renders
        loop.tick();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (delivered != int64_t(state.iterations()) || !(lastFlags & 1))
        state.SkipWithError("frames were not rendered and delivered");
}
BENCHMARK(BM_FrameLoop800x480)->Arg(1)->Arg(2)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
