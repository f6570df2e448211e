// Frames per second of user-interface screens at 800x480: the engine's
// typical list on one thread, and a fuller screen (ROM-font text, a
// full-screen image, widgets) on one, two and all render threads.
#include "RenderFrames.h"
#include "TypicalUiList.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

void BM_TypicalUiFrame(benchmark::State& state)
{
    qb2xxemu::test::GraphicsChip chip;
    qb2xxemu::bench::renderFrames(state, chip, qb2xxemu::bench::typicalList(), 800, 480);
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
    qb2xxemu::bench::renderFrames(state, chip, qb2xxemu::bench::fullerList(chip.memory), 800, 480);
}
BENCHMARK(BM_FullerUiFrame)->Arg(1)->Arg(2)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
