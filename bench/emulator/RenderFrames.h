#pragma once

// Whole frames of one display list rendered on the calling thread, the
// measure of the graphics engine's frame benchmarks.

#include "GraphicsChip.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace qb2xxemu::bench {

// Shows the list and renders it as a width × height frame once per
// iteration; reports frames per second, and fails when the list logged an
// error.
inline void renderFrames(benchmark::State& state, test::GraphicsChip& chip, const std::vector<uint32_t>& list,
    uint32_t width, uint32_t height)
{
    chip.setList(list);
    std::vector<uint32_t> frame(size_t(width) * height);
    for (auto _ : state) {
        chip.processor->process(frame.data(), false, false, false, width, height, 0, 1);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (chip.errors() != 0)
        state.SkipWithError("the display list logged errors");
}

} // namespace qb2xxemu::bench
