#include "core/RomFontSkeleton.h"

#include <cstring>

namespace qb2xxemu {

namespace {

// Handles 16 to 30, the same in every generation: 8×8 and 8×16 cells, one
// bit per texel (format 1) up to handle 25, four bits (format 2) above.
constexpr RomFontSkeleton::Font COMMON[15] = {
    {1, 1, 8, 8},   {1, 1, 8, 8},   {1, 1, 8, 16},  {1, 1, 8, 16},  {1, 2, 10, 13},
    {1, 2, 13, 17}, {1, 2, 14, 20}, {1, 3, 17, 22}, {1, 3, 24, 29}, {1, 4, 30, 38},
    {2, 7, 14, 16}, {2, 8, 16, 20}, {2, 9, 18, 25}, {2, 11, 22, 28}, {2, 14, 28, 36},
};

// Handle 31, the largest size: ASTC 8×8 blocks where the chip decodes them,
// four bits per texel on the second generation, one bit on the first.
constexpr RomFontSkeleton::Font LARGEST_THIRD = {0x93B7, 80, 36, 49};
constexpr RomFontSkeleton::Font LARGEST_SECOND = {2, 18, 36, 49};
constexpr RomFontSkeleton::Font LARGEST_FIRST = {1, 5, 36, 49};

void putWord(uint8_t* dest, uint32_t value)
{
    std::memcpy(dest, &value, 4);
}

} // namespace

RomFontSkeleton::Font RomFontSkeleton::font(Generation generation, uint32_t i)
{
    if (i < 15)
        return COMMON[i];
    switch (generation) {
    case Generation::First: return LARGEST_FIRST;
    case Generation::Second: return LARGEST_SECOND;
    case Generation::Third: break;
    }
    return LARGEST_THIRD;
}

bool RomFontSkeleton::writeInto(Generation generation, uint8_t* rom, std::size_t romSize)
{
    const ChipMap& map = ChipMap::forGeneration(generation);
    if (romSize != map.ROM_SIZE)
        return false;
    const uint32_t tableOffset = map.ROM_SIZE - 4 - TABLE_SIZE;
    const uint32_t blankGlyphs = map.ROM_AREA + BLANK_GLYPHS_OFFSET;
    for (uint32_t i = 0; i < HANDLE_COUNT; ++i) {
        uint8_t* block = rom + tableOffset + BLOCK_SIZE * i;
        const Font f = font(generation, i);
        // Printable characters advance by the cell width.
        for (uint32_t c = 0; c < 128; ++c)
            block[c] = static_cast<uint8_t>(c >= 32 ? f.width : 0);
        putWord(block + 128, f.format);
        putWord(block + 132, f.stride);
        putWord(block + 136, f.width);
        putWord(block + 140, f.height);
        putWord(block + 144, blankGlyphs);
    }
    putWord(rom + map.ROM_SIZE - 4, map.ROM_AREA + tableOffset);
    return true;
}

} // namespace qb2xxemu
