/*
 * Turns each ROM font block into a bitmap handle entry that the texel fetch can draw from. The
 * loader keeps no results of its own: load finds the table through a pointer in ROM, picks one of
 * two block layouts per handle and writes straight into the caller's table. Block fields go
 * through word, which takes 64-bit addresses so that a wild table pointer cannot wrap back to low
 * memory.
 */
#include "graphics/RomFontLoader.h"

#include "core/Memory.h"
#include "core/System.h"

#include <cstdarg>

namespace qb2xxemu {

RomFontLoader::RomFontLoader(const GenerationRules& rules, const Memory& memory, System* system)
    : rules_(rules)
    , memory_(memory)
    , system_(system)
{ }

uint32_t RomFontLoader::word(uint64_t address) const
{
    // Addresses past the address space, also those that would wrap around
    // 32 bits, read as 0.
    return address < Memory::SIZE ? memory_.load32(uint32_t(address)) : 0;
}

void RomFontLoader::log(int type, const char* format, ...) const
{
    // Without a System the messages are dropped, but loading goes on just the same.
    if (!system_)
        return;
    va_list arguments;
    va_start(arguments, format);
    system_->logv(type, format, arguments);
    va_end(arguments);
}

void RomFontLoader::load(BitmapHandleTable& table) const
{
    const uint32_t tableAddress = memory_.load32(memory_.map().ROM_FONT_TABLE_ADDRESS);
    log(LOG_MESSAGE, "Font index : %u", tableAddress);

    for (int h = FirstFontHandle; h < BitmapHandleTable::HandleCount; ++h) {
        // Blocks follow each other in handle order: handle 18 starts 2 * 148 = 296 bytes after the
        // table address.
        const uint64_t block = uint64_t(tableAddress) + uint64_t(BlockSize) * uint64_t(h - FirstFontHandle);
        BitmapInfo& info = table[h];
        uint32_t code;
        // The signature in the first word selects the extended layout, with fields from offset 8.
        // A generation without extended formats takes the other layout whatever that word holds.
        if (rules_.hasExtendedFormats && word(block) == ExtendedSignature) {
            code = word(block + 8);
            const uint32_t swizzle = word(block + 12);
            info.source = word(block + 32);
            info.format = BitmapFormat::EXTENDED;
            info.extFormat = code;
            info.layoutStride = word(block + 16);
            info.layoutHeight = word(block + 20);
            info.layoutPixelHeight = info.layoutHeight * BitmapHandleTable::rowsPerLayoutRow(code);
            info.sizeWidth = word(block + 24);
            info.sizeHeight = word(block + 28);
            info.swizzle = FontSwizzle;
            log(LOG_ERROR, "Extended font format not allowed in ROM");
            log(LOG_MESSAGE,
                "Extended Font[%i] -> Format: %u, Swizzle: %u, Layout Stride: %u, Size Width: %u, "
                "Layout Height: %u, Size Height: %u, Data: %u",
                h, code, swizzle, info.layoutStride, info.sizeWidth, info.layoutHeight, info.sizeHeight, info.source);
        } else {
            // In this layout the five words read fill the block's last 20 bytes, offsets 128 to
            // 147.
            code = word(block + 128);
            const uint32_t stride = word(block + 132);
            const uint32_t width = word(block + 136);
            const uint32_t height = word(block + 140);
            const uint32_t data = word(block + 144);
            const bool astc = rules_.hasExtendedFormats && BitmapHandleTable::isAstcFormat(code);
            const uint32_t k = astc || code == BitmapFormat::CHAR_8X8 || code == BitmapFormat::CHAR_VGA
                ? BitmapHandleTable::rowsPerLayoutRow(code)
                : 1;
            // Pixel rows become layout rows, rounded up so that a partial last row counts: height
            // 100 with k = 8 gives 107 / 8 = 13. The 64-bit sum keeps a huge height from wrapping.
            const uint32_t lines = uint32_t((uint64_t(height) + k - 1) / k);
            log(LOG_MESSAGE, "Font[%i] -> Format: %u, Stride: %u, Width: %u, Lines: %u, Data: %u", h, code, stride,
                width, lines, data);
            info.source = data;
            if (astc) {
                info.format = BitmapFormat::EXTENDED;
                info.extFormat = code;
                info.swizzle = FontSwizzle;
            } else {
                // The entry's extFormat and swizzle keep their previous values here.
                info.format = code;
            }
            info.layoutStride = stride;
            info.layoutHeight = lines;
            info.layoutPixelHeight = height;
            info.sizeWidth = width;
            info.sizeHeight = height;
        }
        // A bad format is only reported; the entry stays filled in, and TexelFetch draws such a
        // format as magenta.
        if (!BitmapHandleTable::isValidFormat(rules_, code))
            log(LOG_ERROR, "Invalid bitmap layout format");
        info.filter = h >= 25 ? 1 : 0;
        info.wrapX = 0;
        info.wrapY = 0;
    }
}

} // namespace qb2xxemu
