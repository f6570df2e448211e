/*
 * Colours one pixel of a text cell from its glyph row and attribute byte.
 */
#include "graphics/TexelExpansion.h"

namespace qb2xxemu {

namespace {
// The 16-colour text palette of the character-cell format (alpha 0).
constexpr uint32_t kTextPalette[16] = {
    0x00000000,
    0x000000AA,
    0x0000AA00,
    0x0000AAAA,
    0x00AA0000,
    0x00AA00AA,
    0x00AA5500,
    0x00AAAAAA,
    0x00555555,
    0x005555FF,
    0x0055FF55,
    0x0055FFFF,
    0x00FF5555,
    0x00FF55FF,
    0x00FFFF55,
    0x00FFFFFF,
};
} // namespace

uint32_t TexelExpansion::characterCell(uint32_t glyphRow, uint32_t attribute, int64_t tx)
{
    // Bit 7 is the leftmost pixel. Attribute 0x1E gives 0xFFFFFF55 for a set bit (entry 14) and
    // 0x000000AA for a clear one (entry 1).
    if ((glyphRow >> (7 - (tx & 7))) & 1)
        return kTextPalette[attribute & 15] | 0xFF000000u;
    return kTextPalette[(attribute >> 4) & 15];
}

} // namespace qb2xxemu
