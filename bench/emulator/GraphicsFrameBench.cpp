// Frames per second of user-interface screens at 800x480: the engine's
// typical list on one thread, and a fuller screen (ROM-font text, a
// full-screen image, widgets) on one, two and all render threads. Goal for
// the fuller screen: 200 frames per second on one thread, 400 on two. The
// yardstick is a plain clear of the same frame, what the memory alone
// allows.
#include "RenderFrames.h"
#include "UiScreenLists.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

void BM_TypicalUiFrame(benchmark::State& state)
{
    qb2xxemu::test::GraphicsChip chip;
    qb2xxemu::bench::renderFrames(state, chip, qb2xxemu::test::typicalList(), 800, 480);
}
BENCHMARK(BM_TypicalUiFrame)->Unit(benchmark::kMillisecond);

// Render threads, the calling one included; 0 = one per processor.
void BM_FullerUiFrame(benchmark::State& state)
{
    qb2xxemu::test::GraphicsChip chip;
    const int threads = state.range(0) > 0 ? int(state.range(0)) : int(std::thread::hardware_concurrency());
    chip.processor->setProcessorCount(threads);
    chip.processor->enableMultithread(threads > 1);
    state.counters["threads"] = threads;
    qb2xxemu::bench::renderFrames(state, chip, qb2xxemu::test::fullerList(chip.memory), 800, 480);
}
BENCHMARK(BM_FullerUiFrame)->Arg(1)->Arg(2)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: the same 800 × 480 frame filled with one colour on one
// thread.
void BM_FrameClear(benchmark::State& state)
{
    constexpr uint32_t width = 800, height = 480;
    std::vector<uint32_t> frame(size_t(width) * height);
    uint32_t colour = 0;
    for (auto _ : state) {
        std::fill(frame.begin(), frame.end(), ++colour);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_FrameClear)->Unit(benchmark::kMillisecond);

} // namespace
