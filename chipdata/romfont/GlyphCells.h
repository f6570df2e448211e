#pragma once

#include <cstdint>
#include <vector>

namespace romfont {

// The 128 glyph cells of one ROM font handle as coverage (0..255 per pixel,
// width x height each) and the width byte of each character.
struct GlyphCells
{
    uint32_t width = 0;
    uint32_t height = 0;
    int pixelSize = 0; // the size the glyphs were drawn at
    std::vector<std::vector<uint8_t>> cells; // 128 cells, row by row
    uint8_t widths[128] = {};

    uint8_t at(int cell, uint32_t x, uint32_t y) const { return cells[cell][y * width + x]; }
};

} // namespace romfont
