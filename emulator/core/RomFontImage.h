#pragma once

#include "core/ChipMap.h"

#include <cstddef>
#include <cstdint>

namespace qb2xxemu {

// The font region of a generation's built-in ROM: the glyphs of font
// handles 16 to 31, drawn at build time from free fonts by the ROM font
// generator (chipdata/romfont), and the font table that describes them. The
// region lies at the end of the ROM, just below the last word, which holds
// the table's chip address.
struct RomFontImage
{
    uint32_t romArea; // chip address of the ROM the region was laid out for
    uint32_t romSize; // bytes of that ROM
    uint32_t offset; // where the region's bytes go in the ROM
    const uint8_t* bytes;
    uint32_t size;
    uint32_t tableAddress; // chip address of the font table

    // Defined in the generated source; null for an unknown generation.
    static const RomFontImage* forGeneration(Generation generation);

    // Copies the region into a ROM image and points its last word at the
    // font table. False, and nothing written, when the image is not the size
    // the region was laid out for.
    bool writeInto(uint8_t* rom, std::size_t romSize) const;
};

} // namespace qb2xxemu
