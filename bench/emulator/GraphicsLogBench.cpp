// Frames per second of a full-screen 800x480 rectangle drawn with invalid
// blend and stencil codes, so that every fragment reports both errors: with
// a log callback that receives the lines, and with no receiver at all; and,
// for comparison, the same rectangle with valid codes.
#include "DisplayListEncoder.h"
#include "GraphicsChip.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

using qb2xxemu::test::GraphicsChip;
using D = qb2xxemu::test::DisplayListEncoder;

namespace {

std::vector<uint32_t> fill(bool valid)
{
    return {D::clear(true, true, true), valid ? D::blend(2, 4) : D::blend(6, 7),
        valid ? D::stencilAction(1, 2) : D::stencilAction(6, 7), D::begin(D::Rectangles), D::vertexInt(0, 0),
        D::vertexInt(799, 479), D::end()};
}

void BM_BlendAndStencilFullScreen(benchmark::State& state)
{
    GraphicsChip chip;
    const bool withCallback = state.range(0) != 0;
    std::atomic<long> lines{0};
    if (withCallback)
        chip.system.setLogCallback([&](int, const char*) { ++lines; });
    else
        chip.system.setLogCallback(nullptr);
    chip.setList(fill(state.range(1) != 0));
    std::vector<uint32_t> frame(800 * 480);
    for (auto _ : state) {
        chip.processor->process(frame.data(), false, false, false, 800, 480, 0, 1);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines/frame"] = double(lines.load()) / double(state.iterations());
}
BENCHMARK(BM_BlendAndStencilFullScreen)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->ArgNames({"callback", "valid"})
    ->Unit(benchmark::kMillisecond);

} // namespace
