// Frames per second of a typical user-interface screen at 800x480 on one
// thread.
#include "RenderFrames.h"
#include "TypicalUiList.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TypicalUiFrame(benchmark::State& state)
{
    qb2xxemu::test::GraphicsChip chip;
    qb2xxemu::bench::renderFrames(state, chip, qb2xxemu::bench::typicalList(), 800, 480);
}
BENCHMARK(BM_TypicalUiFrame)->Unit(benchmark::kMillisecond);

} // namespace
