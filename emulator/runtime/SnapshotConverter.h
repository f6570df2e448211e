#pragma once

#include <cstdint>

namespace qb2xxemu {

class Memory;

// Converts one rendered row into the chip's line-capture area in the pixel
// format the snapshot format register asks for: 6 gives A4R4G4B4, 7 gives
// R5G6B5 (both ordered-dithered, 16 bits a pixel), any other value the
// 32-bit pixels unchanged. Written little-endian from the area's start.
class SnapshotConverter
{
public:
    static constexpr uint32_t FORMAT_ARGB4 = 6;
    static constexpr uint32_t FORMAT_RGB565 = 7;

    static uint16_t toArgb4(uint32_t pixel, uint32_t x, uint32_t y);
    static uint16_t toRgb565(uint32_t pixel, uint32_t x, uint32_t y);

    // Writes width pixels of row (line y of the screen) at address.
    static void convertRow(
        uint32_t format, const uint32_t* row, uint32_t width, uint32_t y, Memory& memory, uint32_t address);
};

} // namespace qb2xxemu
