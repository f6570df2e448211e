#include "core/BuiltinImages.h"

#include "core/ChipMap.h"
#include "core/RomFontImage.h"

#include <cstring>

namespace qb2xxemu {

namespace {

// Size of the ROM font table: 16 blocks of 148 bytes for handles 16 to 31.
constexpr uint32_t FONT_TABLE_SIZE = 16 * 148;

void putWord(uint8_t* dest, uint32_t value)
{
    std::memcpy(dest, &value, 4);
}

} // namespace

// The main ROM holds the fonts drawn at build time (RomFontImage). Without
// them it would be an empty ROM whose last word points at a font table of 16
// empty font blocks just below it. The OTP image holds only the chip-id word.

void BuiltinImages::copyMainRom(int mode, uint8_t* dest, std::size_t size)
{
    std::memset(dest, 0, size);
    Generation generation;
    if (!ChipMap::generationForMode(mode, generation))
        return;
    const ChipMap& map = ChipMap::forGeneration(generation);
    if (size != map.ROM_SIZE)
        return;
    // The fonts drawn at build time, when made for this ROM.
    const RomFontImage* fonts = RomFontImage::forGeneration(generation);
    if (fonts && fonts->romArea == map.ROM_AREA && fonts->writeInto(dest, size))
        return;
    const uint32_t tableOffset = map.ROM_SIZE - 4 - FONT_TABLE_SIZE;
    putWord(dest + map.ROM_SIZE - 4, map.ROM_AREA + tableOffset);
}

void BuiltinImages::copyOtp(int mode, uint8_t* dest, std::size_t size)
{
    std::memset(dest, 0, size);
    if (size >= 4)
        putWord(dest + size - 4, chipIdWord(mode));
}

uint32_t BuiltinImages::chipIdWord(int mode)
{
    return 0x00010008u | ((static_cast<uint32_t>(mode) & 0xFF) << 8);
}

} // namespace qb2xxemu
