#include "DisplayListEncoder.h"
#include "GraphicsChip.h"

#include <benchmark/benchmark.h>

#include <vector>

using qb2xxemu::test::DisplayListEncoder;
using qb2xxemu::test::GraphicsChip;
using D = DisplayListEncoder;

namespace {

// Whole pixels as a fractional vertex (1/16 pixel, up to 1023 pixels).
uint32_t at(uint32_t x, uint32_t y)
{
    return D::vertex(int32_t(16 * x), int32_t(16 * y));
}

constexpr uint32_t Width = 800;
constexpr uint32_t Height = 480;

// A screen as a user interface draws it: a cleared background, a filled
// gauge from edge strips, 20 rounded panels and buttons, 10 lines and 150
// glyph-sized dots standing in for text.
std::vector<uint32_t> typicalList()
{
    std::vector<uint32_t> l;
    l.push_back(D::clearRgb(0x202830));
    l.push_back(D::clear(true, true, true));

    // Gauge: the region below a polyline, then right of another.
    l.push_back(D::rgb(0x305070));
    l.push_back(D::begin(D::EdgeBelow));
    for (int i = 0; i <= 10; ++i)
        l.push_back(at(40 + 24 * uint32_t(i), 380 - uint32_t(i * i) * 2));
    l.push_back(D::rgb(0x406040));
    l.push_back(D::begin(D::EdgeRight));
    l.push_back(at(560, 200));
    l.push_back(at(600, 300));
    l.push_back(at(560, 400));

    // Panels and buttons.
    l.push_back(D::begin(D::Rectangles));
    for (int i = 0; i < 20; ++i) {
        l.push_back(D::tag(uint32_t(i + 1)));
        l.push_back(D::rgb(0x506070 + uint32_t(i) * 0x040404));
        l.push_back(D::alpha(i % 3 == 0 ? 0xC0 : 0xFF));
        l.push_back(D::lineWidth(16 * (2 + i % 6)));
        const uint32_t x = 20 + uint32_t(i % 5) * 155;
        const uint32_t y = 20 + uint32_t(i / 5) * 110;
        l.push_back(at(x, y));
        l.push_back(at(x + 120, y + 70));
    }
    l.push_back(D::alpha(0xFF));

    // Lines and a strip.
    l.push_back(D::rgb(0xE0E0E0));
    l.push_back(D::lineWidth(24));
    l.push_back(D::begin(D::Lines));
    for (int i = 0; i < 10; ++i) {
        l.push_back(D::vertex(16 * (10 + 75 * i), 16 * 450));
        l.push_back(D::vertex(16 * (60 + 75 * i), 16 * (300 + 13 * i)));
    }

    // Text-sized dots.
    l.push_back(D::rgb(0xFFFFFF));
    l.push_back(D::pointRadius(96));
    l.push_back(D::begin(D::Points));
    for (int i = 0; i < 150; ++i)
        l.push_back(at(30 + uint32_t(i % 50) * 15, 60 + uint32_t(i / 50) * 110));
    l.push_back(D::end());
    return l;
}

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
