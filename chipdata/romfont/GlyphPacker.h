#pragma once

#include "GlyphCells.h"
#include "RomFontLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace romfont {

// Turns the coverage cells of a handle into its glyph data in the handle's
// layout format: 128 cells of stride x rows bytes each, cell c at
// c * stride * rows. ASTC cells are split into 8x8 blocks, each encoded and
// placed in the chip's block order.
class GlyphPacker
{
public:
    struct Statistics
    {
        uint64_t astcBlocks = 0;
        uint64_t astcSquaredError = 0;
    };

    static bool pack(const FontSlot& slot, const GlyphCells& cells, std::vector<uint8_t>& out, Statistics& stats,
        std::string& error);

    // Byte offset of block (bx, by) in an ASTC cell: block rows are stored
    // in pairs, column pairs in groups of four (top-left, bottom-left,
    // bottom-right, top-right); a lone last row runs left to right.
    static uint32_t astcBlockOffset(uint32_t bx, uint32_t by, uint32_t stride, uint32_t blockRows);
};

} // namespace romfont
