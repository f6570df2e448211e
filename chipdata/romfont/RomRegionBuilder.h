#pragma once

#include "GlyphCells.h"
#include "RomFontLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace romfont {

// The font region of one ROM image: the glyph data of handles 16 to 31
// followed by the font table (16 blocks of 148 bytes), placed at the end of
// the ROM just below its last word, which is to hold the table's address.
struct RomRegion
{
    uint32_t offset = 0; // byte offset of the region in the ROM
    uint32_t tableAddress = 0; // chip address of the font table
    std::vector<uint8_t> bytes;
};

class RomRegionBuilder
{
public:
    static constexpr uint32_t BlockSize = 148;

    // glyphData: the packed glyph data of each slot, in slot order.
    static bool build(const GenerationLayout& layout, const std::vector<const GlyphCells*>& cells,
        const std::vector<const std::vector<uint8_t>*>& glyphData, RomRegion& region, std::string& error);
};

} // namespace romfont
