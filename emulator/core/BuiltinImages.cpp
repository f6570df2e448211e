#include "core/BuiltinImages.h"

#include "core/ChipMap.h"
#include "core/RomFontImage.h"

#include <cstring>

namespace qb2xxemu {

namespace {

// The OTP image of every mode with an OTP area: zero but for its last word,
// the chip-id word 0x0001nn08 (nn the low byte of the mode).
struct OtpImage
{
    int mode;
    uint32_t chipId;
};

constexpr OtpImage OTP_IMAGES[] = {
    {0x810, 0x00011008},
    {0x811, 0x00011108},
    {0x812, 0x00011208},
    {0x813, 0x00011308},
    {0x815, 0x00011508},
    {0x816, 0x00011608},
};

void putWord(uint8_t* dest, uint32_t value)
{
    std::memcpy(dest, &value, 4);
}

} // namespace

// The main ROM holds the fonts drawn at build time (RomFontImage) and
// nothing else. An OTP image holds only the chip-id word.

void BuiltinImages::copyMainRom(int mode, uint8_t* dest, std::size_t size)
{
    std::memset(dest, 0, size);
    Generation generation;
    if (!ChipMap::generationForMode(mode, generation))
        return;
    // The font region is written only into the ROM it was laid out for.
    const RomFontImage* fonts = RomFontImage::forGeneration(generation);
    if (fonts && fonts->romArea == ChipMap::forGeneration(generation).ROM_AREA)
        fonts->writeInto(dest, size);
}

void BuiltinImages::copyOtp(int mode, uint8_t* dest, std::size_t size)
{
    std::memset(dest, 0, size);
    if (size < 4)
        return;
    for (const OtpImage& image : OTP_IMAGES) {
        if (image.mode == mode)
            putWord(dest + size - 4, image.chipId);
    }
}

uint32_t BuiltinImages::chipIdWord(int mode)
{
    return 0x00010008u | ((static_cast<uint32_t>(mode) & 0xFF) << 8);
}

} // namespace qb2xxemu
