#pragma once

#include "core/ChipMap.h"

#include <cstddef>
#include <cstdint>

namespace qb2xxemu {

// The font table of a built-in ROM image without glyphs: 16 standard
// blocks of 148 bytes for handles 16 to 31 (one advance width per character,
// then layout format, stride, glyph width, glyph height and data address),
// just below the ROM's last word, which holds the table's chip address. All
// handles point at one blank glyph area in the ROM, so text draws nothing
// until a ROM with glyphs takes its place.
class RomFontSkeleton {
public:
    static constexpr uint32_t BLOCK_SIZE = 148;
    static constexpr uint32_t HANDLE_COUNT = 16;
    static constexpr uint32_t TABLE_SIZE = BLOCK_SIZE * HANDLE_COUNT;
    // Where the blank glyphs start, from the ROM's start (past the first
    // word, which the first generation overwrites with the chip-id word).
    static constexpr uint32_t BLANK_GLYPHS_OFFSET = 0x100;

    struct Font {
        uint32_t format;
        uint32_t stride;
        uint32_t width;
        uint32_t height;
    };

    // The layout of handle 16 + i in a generation's ROM.
    static Font font(Generation generation, uint32_t i);
    // Writes the table into rom, the generation's ROM image of romSize bytes
    // for chip address romArea; false, and nothing written, when the size is
    // not the generation's.
    static bool writeInto(Generation generation, uint8_t* rom, std::size_t romSize);
};

} // namespace qb2xxemu
