// Frames per second of full-screen bitmaps at 800x480 on one thread.
#include "DisplayListEncoder.h"
#include "GraphicsChip.h"
#include "RenderFrames.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using qb2xxemu::bench::renderFrames;
using qb2xxemu::test::DisplayListEncoder;
using qb2xxemu::test::GraphicsChip;
using D = DisplayListEncoder;

namespace {

constexpr uint32_t Width = 800;
constexpr uint32_t Height = 480;
constexpr uint32_t Rgb565At = 0x000000; // 800 x 480 x 2 bytes
constexpr uint32_t Argb4At = 0x0C0000; // 256 x 256 x 2 bytes
constexpr uint32_t AstcAt = 0x0E0000; // 100 x 60 blocks of 16 bytes

// BITMAP_FORMAT with the high entry, BITMAP_EXTENT with the high entry.
void layout(std::vector<uint32_t>& l, uint32_t format, uint32_t stride, uint32_t rows, uint32_t w, uint32_t h,
    uint32_t filter, uint32_t wrap)
{
    l.push_back(D::bitmapFormat(format, stride, rows));
    l.push_back(D::formatHigh(stride >> 10, rows >> 9));
    l.push_back(D::bitmapExtent(filter, wrap, wrap, w, h));
    l.push_back(D::extentHigh(w >> 9, h >> 9));
}

void BM_FullScreenRgb565(benchmark::State& state)
{
    GraphicsChip chip;
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x)
            chip.memory.store16(
                Rgb565At + 2 * (y * Width + x), uint16_t((x * 31 / Width) << 11 | (y * 63 / Height) << 5));
    std::vector<uint32_t> l = {D::clear(true, true, true), D::bitmapAddress(Rgb565At)};
    layout(l, 7, 2 * Width, Height, Width, Height, 0, 0);
    l.insert(l.end(), {D::begin(D::Bitmaps), D::vertexInt(0, 0, 0, 0), D::end()});
    renderFrames(state, chip, l, Width, Height);
}
BENCHMARK(BM_FullScreenRgb565)->Unit(benchmark::kMillisecond);

void BM_RotatedScaledBilinearArgb4(benchmark::State& state)
{
    GraphicsChip chip;
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            chip.memory.store16(Argb4At + 2 * (y * 256 + x), uint16_t(0xF000 | ((x ^ y) & 0xFF) << 4 | (y >> 4)));
    // Rotated by 30 degrees and magnified 1.5 times (the transform maps
    // screen to texels, so it holds the inverse), about the screen centre.
    const double angle = 30.0 * 3.14159265358979 / 180.0, scale = 1.0 / 1.5;
    const int32_t a = int32_t(std::lround(std::cos(angle) * scale * 256));
    const int32_t b = int32_t(std::lround(std::sin(angle) * scale * 256));
    std::vector<uint32_t> l = {D::clear(true, true, true), D::bitmapAddress(Argb4At)};
    layout(l, 6, 512, 256, Width, Height, 1, 1);
    l.insert(l.end(),
        {D::matrix('A', uint32_t(a) & 0x1FFFF), D::matrix('B', uint32_t(b) & 0x1FFFF),
            D::matrix('C', uint32_t(128 * 256) & 0x1FFFFF), D::matrix('D', uint32_t(-b) & 0x1FFFF),
            D::matrix('E', uint32_t(a) & 0x1FFFF), D::matrix('F', uint32_t(64 * 256) & 0x1FFFFF), D::begin(D::Bitmaps),
            D::vertexInt(0, 0, 0, 0), D::end()});
    renderFrames(state, chip, l, Width, Height);
}
BENCHMARK(BM_RotatedScaledBilinearArgb4)->Unit(benchmark::kMillisecond);

void BM_FullScreenAstc8x8(benchmark::State& state)
{
    GraphicsChip chip;
    // Every block single-partition RGBA (endpoint mode 12) on a 4x4 grid of
    // 2-bit weights (block mode 0x042), its contents varied.
    uint32_t seed = 12345;
    for (uint32_t block = 0; block < 100 * 60; ++block) {
        uint8_t bytes[16];
        for (uint8_t& byte : bytes) {
            seed = seed * 1103515245u + 12345u;
            byte = uint8_t(seed >> 16);
        }
        // Bits 0-10 block mode, 11-12 one partition, 13-16 endpoint mode;
        // the endpoints and weights keep their varied bits.
        const uint32_t header = 0x042 | (12u << 13);
        bytes[0] = uint8_t(header);
        bytes[1] = uint8_t(header >> 8);
        bytes[2] = uint8_t((bytes[2] & 0xFE) | ((header >> 16) & 1));
        for (int i = 0; i < 16; ++i)
            chip.memory.store8(AstcAt + 16 * block + uint32_t(i), bytes[i]);
    }
    std::vector<uint32_t> l = {D::clear(true, true, true), D::bitmapAddress(AstcAt)};
    layout(l, 31, 100 * 16, 60, Width, Height, 0, 0);
    l.insert(l.end(), {D::formatExt(0x93B7), D::begin(D::Bitmaps), D::vertexInt(0, 0, 0, 0), D::end()});
    renderFrames(state, chip, l, Width, Height);
}
BENCHMARK(BM_FullScreenAstc8x8)->Unit(benchmark::kMillisecond);

} // namespace
