/*
 * Converts coverage to stored glyph data cell by cell, with one branch per format. The one-bit and
 * four-bit branches OR pixels into a zeroed buffer, while the ASTC branch gathers 8x8 texels,
 * encodes them and copies each block to its computed offset. A failure returns at once and leaves
 * the output partly filled. The statistics are added to and not reset, so one object can total
 * several calls.
 */
#include "GlyphPacker.h"

#include "AstcLuminanceEncoder.h"

#include <cstring>

namespace romfont {

uint32_t GlyphPacker::astcBlockOffset(uint32_t bx, uint32_t by, uint32_t stride, uint32_t blockRows)
{
    // With stride 80 and 7 block rows, blocks (0,0), (0,1), (1,1) and (1,0) land at 0, 16, 32 and
    // 48. The next pair starts at 160, and the lone row 6 at 480.
    const uint32_t pairBase = (by / 2) * 2 * stride;
    uint32_t k;
    if ((blockRows & 1) && by == blockRows - 1)
        k = bx;
    else if ((bx & 1) == 0)
        k = 4 * (bx / 2) + (by & 1);
    else
        k = 4 * (bx / 2) + 3 - (by & 1);
    return pairBase + 16 * k;
}

bool GlyphPacker::pack(
    const FontSlot& slot, const GlyphCells& cells, std::vector<uint8_t>& out, Statistics& stats, std::string& error)
{
    const uint32_t cellBytes = slot.cellBytes();
    out.assign(size_t(cellBytes) * 128, 0);
    for (int cell = 0; cell < 128; ++cell) {
        uint8_t* base = out.data() + size_t(cellBytes) * cell;
        switch (slot.format) {
        case GlyphFormat::L1:
            // The leftmost pixel is the top bit: x = 10 sets 0x20 in the row's second byte.
            for (uint32_t y = 0; y < slot.height; ++y)
                for (uint32_t x = 0; x < slot.width; ++x)
                    if (cells.at(cell, x, y) >= 128)
                        base[y * slot.stride + x / 8] |= uint8_t(0x80 >> (x % 8));
            break;
        case GlyphFormat::L4:
            for (uint32_t y = 0; y < slot.height; ++y) {
                for (uint32_t x = 0; x < slot.width; ++x) {
                    // Rounds to the nearest of 16 levels: 8 gives 0, 9 gives 1, 128 gives 8 and
                    // 255 gives 15, so the result fits its nibble.
                    const uint32_t nibble = (uint32_t(cells.at(cell, x, y)) * 15 + 127) / 255;
                    base[y * slot.stride + x / 2] |= uint8_t((x & 1) ? nibble : nibble << 4);
                }
            }
            break;
        case GlyphFormat::Astc8x8: {
            const uint32_t blocksAcross = slot.stride / 16;
            const uint32_t blockRows = slot.layoutRows();
            if (blocksAcross * 8 < slot.width) {
                error = "ASTC stride too small for the glyph width";
                return false;
            }
            for (uint32_t by = 0; by < blockRows; ++by) {
                for (uint32_t bx = 0; bx < blocksAcross; ++bx) {
                    uint8_t texels[64];
                    for (uint32_t y = 0; y < 8; ++y) {
                        for (uint32_t x = 0; x < 8; ++x) {
                            const uint32_t px = bx * 8 + x, py = by * 8 + y;
                            // Blocks can overhang the glyph: at width 36, columns 36 to 39 are
                            // padded with 0. The range test must come first because at() does not
                            // check its indices.
                            texels[y * 8 + x] = (px < slot.width && py < slot.height) ? cells.at(cell, px, py) : 0;
                        }
                    }
                    const AstcLuminanceEncoder::Result r = AstcLuminanceEncoder::encode(8, 8, texels);
                    if (!r.verified) {
                        error = "an encoded ASTC block does not decode as the encoder expected";
                        return false;
                    }
                    std::memcpy(base + astcBlockOffset(bx, by, slot.stride, blockRows), r.block, 16);
                    ++stats.astcBlocks;
                    stats.astcSquaredError += r.squaredError;
                }
            }
            break;
        }
        }
    }
    return true;
}

} // namespace romfont
