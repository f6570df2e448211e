/*
 * Decodes bitmap entries into the fields of one handle. After the first generation, layout and
 * size values are split over a low and a high entry, so each entry replaces its own bits and keeps
 * the rest of the stored value. Each format entry then runs checkFormat, which refreshes the
 * derived pixel height and reports whether the code is valid.
 */
#include "graphics/BitmapHandleTable.h"

#include "graphics/AstcTables.h"
#include "graphics/DisplayListEntry.h"

namespace qb2xxemu {

namespace {

// A merged field stored as `whenZero` when all its bits are clear.
uint32_t orDefault(uint32_t value, uint32_t whenZero)
{
    // The defaults used for merged fields lie just above the field's bits: 4096 has none of the
    // bits in 0xC00 or 0x3FF. A stored default therefore reads back as zero in the next merge.
    return value ? value : whenZero;
}

} // namespace

uint32_t BitmapHandleTable::rowsPerLayoutRow(uint32_t code)
{
    if (code == BitmapFormat::CHAR_8X8)
        return BitmapFormat::Char8x8Rows;
    if (code == BitmapFormat::CHAR_VGA)
        return BitmapFormat::CharVgaRows;
    if (isAstcFormat(code))
        return astcFootprintHeight(code);
    return 1;
}

uint32_t BitmapHandleTable::astcFootprintHeight(uint32_t code)
{
    // The test also guards the index, which runs from 0 to 13 for the ASTC codes.
    return isAstcFormat(code) ? AstcTables::FootprintHeights[code - BitmapFormat::ASTC_FIRST] : 1;
}

bool BitmapHandleTable::checkFormat(const GenerationRules& rules, BitmapInfo& info)
{
    const uint32_t code = drawnFormat(rules, info);
    // Must follow every change of format, extFormat or layoutHeight. Code 0x93B4 has footprint
    // height 6, so 32 layout rows become 192 pixel rows. An invalid code counts one row per layout
    // row.
    info.layoutPixelHeight = info.layoutHeight * rowsPerLayoutRow(code);
    return isValidFormat(rules, code);
}

bool BitmapHandleTable::applyEntry(const GenerationRules& rules, int handle, uint32_t word)
{
    using E = DisplayListEntry;
    BitmapInfo& info = (*this)[handle];
    const bool vx100 = rules.isFirst();
    switch (E::opcode(word)) {
    case E::BITMAP_ADDRESS:
        if (vx100)
            info.source = E::bits(word, 19, 0);
        else if (rules.hasExtendedFormats && (word & (1u << 23)))
            info.source = E::bits(word, 23, 0);
        else
            info.source = E::bits(word, 21, 0);
        return true;
    case E::BITMAP_FORMAT:
        info.format = E::bits(word, 23, 19);
        if (vx100) {
            info.layoutStride = orDefault(E::bits(word, 18, 9), 1024);
            info.layoutHeight = orDefault(E::bits(word, 8, 0), 512);
        } else {
            // The low entry supplies stride bits 0..9 and keeps 10..11 from the high entry. A low
            // part of 100 with a high part of 1 gives 1124, whichever entry comes first.
            info.layoutStride = orDefault((info.layoutStride & 0xC00) | E::bits(word, 18, 9), 4096);
            info.layoutHeight = orDefault((info.layoutHeight & 0x600) | E::bits(word, 8, 0), 2048);
        }
        return checkFormat(rules, info);
    case E::BITMAP_FORMAT_HIGH:
        info.layoutStride = orDefault((info.layoutStride & 0x3FF) | (E::bits(word, 3, 2) << 10), 4096);
        info.layoutHeight = orDefault((info.layoutHeight & 0x1FF) | (E::bits(word, 1, 0) << 9), 2048);
        return checkFormat(rules, info);
    case E::BITMAP_FORMAT_EXT:
        info.extFormat = E::bits(word, 15, 0);
        // The extended code affects the result only while format is EXTENDED; otherwise the check
        // repeats for the plain format.
        return checkFormat(rules, info);
    case E::BITMAP_EXTENT:
        info.filter = E::bits(word, 20, 20);
        info.wrapX = E::bits(word, 19, 19);
        info.wrapY = E::bits(word, 18, 18);
        if (vx100) {
            info.sizeWidth = orDefault(E::bits(word, 17, 9), 512);
            info.sizeHeight = orDefault(E::bits(word, 8, 0), 512);
        } else {
            info.sizeWidth = orDefault((info.sizeWidth & 0x600) | E::bits(word, 17, 9), 2048);
            info.sizeHeight = orDefault((info.sizeHeight & 0x600) | E::bits(word, 8, 0), 2048);
        }
        return true;
    case E::BITMAP_EXTENT_HIGH:
        info.sizeWidth = orDefault((info.sizeWidth & 0x1FF) | (E::bits(word, 3, 2) << 9), 2048);
        info.sizeHeight = orDefault((info.sizeHeight & 0x1FF) | (E::bits(word, 1, 0) << 9), 2048);
        return true;
    case E::BITMAP_CHANNEL_ORDER:
        // Moves the four 3-bit selectors into one byte each, with the lowest field going to the
        // top byte. Fields 2, 3, 4 and 5, from bit 11 down, give 0x05020304, the identity.
        info.swizzle = (E::bits(word, 2, 0) << 24) | (E::bits(word, 11, 9) << 16) | (E::bits(word, 8, 6) << 8)
            | E::bits(word, 5, 3);
        return true;
    default:
        return true;
    }
}

} // namespace qb2xxemu
