#include "GraphicsChip.h"
#include "TypicalUiList.h"

#include <benchmark/benchmark.h>

#include <vector>

using qb2xxemu::test::GraphicsChip;
using qb2xxemu::bench::typicalList;

namespace {

constexpr uint32_t Width = 800;
constexpr uint32_t Height = 480;

void BM_TypicalUiFrame(benchmark::State& state)
{
    GraphicsChip chip;
    chip.setList(typicalList());
    std::vector<uint32_t> frame(size_t(Width) * Height);
    for (auto _ : state) {
        chip.processor->process(frame.data(), false, false, false, Width, Height, 0, 1);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (chip.errors() != 0)
        state.SkipWithError("the display list logged errors");
}
BENCHMARK(BM_TypicalUiFrame)->Unit(benchmark::kMillisecond);

} // namespace
