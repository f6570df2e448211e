#include "runtime/SnapshotConverter.h"

#include "core/Memory.h"

#include <algorithm>

namespace qb2xxemu {

namespace {

// Ordered-dither thresholds; entry [a][b] is at index a + 4b (a + 2b for
// the 2×2 table).
constexpr uint32_t T16[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
constexpr uint32_t T8[16] = {0, 4, 1, 5, 6, 2, 7, 3, 1, 5, 0, 4, 7, 3, 6, 2};
constexpr uint32_t T4[4] = {0, 2, 3, 1};

uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

uint32_t dithered(uint32_t value, uint32_t threshold, int shift, uint32_t limit)
{
    return std::min(limit, (value + threshold) >> shift);
}

} // namespace

uint16_t SnapshotConverter::toArgb4(uint32_t pixel, uint32_t x, uint32_t y)
{
    const uint32_t u = y & 3, v = (0u - y) & 3;
    const uint32_t xs = x & 3, xn = (0u - x) & 3;
    const uint32_t b = dithered(channel(pixel, 0), T16[u + 4 * xn], 4, 15);
    const uint32_t g = dithered(channel(pixel, 8), T16[u + 4 * xs], 4, 15);
    const uint32_t r = dithered(channel(pixel, 16), T16[v + 4 * xs], 4, 15);
    const uint32_t a = dithered(channel(pixel, 24), T16[v + 4 * xn], 4, 15);
    return static_cast<uint16_t>((a << 12) | (r << 8) | (g << 4) | b);
}

uint16_t SnapshotConverter::toRgb565(uint32_t pixel, uint32_t x, uint32_t y)
{
    const uint32_t u = y & 3, v = (0u - y) & 3;
    const uint32_t xs = x & 3, xn = (0u - x) & 3;
    const uint32_t b = dithered(channel(pixel, 0), T8[u + 4 * xn], 3, 31);
    const uint32_t g = dithered(channel(pixel, 8), T4[(y & 1) + 2 * (x & 1)], 2, 63);
    const uint32_t r = dithered(channel(pixel, 16), T8[v + 4 * xs], 3, 31);
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

void SnapshotConverter::convertRow(
    uint32_t format, const uint32_t* row, uint32_t width, uint32_t y, Memory& memory, uint32_t address)
{
    switch (format) {
    case FORMAT_ARGB4:
        // Pixels go in pairs, one 32-bit word each; an odd row's last word
        // is completed with a transparent black pixel.
        for (uint32_t x = 0; x < width; x += 2) {
            const uint32_t low = toArgb4(row[x], x, y);
            const uint32_t high = x + 1 < width ? toArgb4(row[x + 1], x + 1, y) : 0;
            memory.store32(address + 2 * x, low | (high << 16));
        }
        break;
    case FORMAT_RGB565:
        for (uint32_t x = 0; x < width; ++x)
            memory.store16(address + 2 * x, toRgb565(row[x], x, y));
        break;
    default:
        for (uint32_t x = 0; x < width; ++x)
            memory.store32(address + 4 * x, row[x]);
        break;
    }
}

} // namespace qb2xxemu
