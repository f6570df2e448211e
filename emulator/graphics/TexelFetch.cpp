/*
 * Finds the bytes behind a texel position and expands them to an ARGB word. fetchTexel first turns
 * away formats the generation does not accept, then sends ASTC codes to fetchAstc and plain ones
 * to fetchPlain, and reads palettes, text and bar graphs itself. These readers share an order:
 * wrap the coordinates, form the address, test it with holds, and only then read. The one thing
 * the class changes between calls is the ASTC block cache, which makes neighbouring texels of a
 * block cheap.
 */
#include "graphics/TexelFetch.h"

#include "core/ChipMap.h"
#include "graphics/AstcBlockCache.h"
#include "graphics/AstcBlockFields.h"
#include "graphics/AstcDecoder.h"
#include "graphics/AstcTables.h"
#include "graphics/RenderContext.h"
#include "graphics/TexelExpansion.h"

namespace qb2xxemu {

namespace {

using X = TexelExpansion;

// Byte offset of texel tx in its row for the formats that fetchPlain does
// not read.
int64_t byteOffset(uint32_t format, int64_t tx)
{
    switch (format) {
    case TexelFetch::CHAR_8X8:
        return tx >> 3;
    case TexelFetch::CHAR_VGA:
        return 2 * (tx >> 3);
    default:
        return tx; // one byte per texel: palettes and the bar graph
    }
}

// The vertical wrap: false when the texel lies outside a border-mode bitmap.
bool wrapRow(const BitmapInfo& info, int64_t& ty)
{
    if (info.wrapY == 0)
        return ty >= 0 && ty < int64_t(info.layoutPixelHeight);
    // The mask acts as a modulo only for power-of-two heights: with height 64, row -1 becomes 63
    // and row 70 becomes 6.
    ty &= int64_t(info.layoutPixelHeight) - 1;
    return true;
}

} // namespace

// The rules, chip memory and cache are held by reference and must outlive this object; the context
// may be null.
TexelFetch::TexelFetch(
    const GenerationRules& rules, const BitmapMemory& chip, AstcBlockCache& cache, RenderContext* context)
    : m_rules(rules)
    , m_chip(chip)
    , m_cache(cache)
    , m_context(context)
    , m_addressMask(rules.isFirst() ? 0xFFFFF : 0x3FFFFF)
    , m_paletteRam(ChipMap::forGeneration(Generation::First).RAM_PALETTE)
{ }

uint32_t TexelFetch::paletteEntry(
    uint32_t format, const BitmapMemory& memory, uint32_t paletteAddress, uint32_t index) const
{
    switch (format) {
    case PALETTED565:
    case PALETTED4444: {
        const uint64_t at = uint64_t(paletteAddress) + 2 * index;
        if (!memory.holds(at, 2))
            return X::TransparentBlack;
        const uint32_t v = memory.word16(at);
        return format == PALETTED565 ? X::rgb565(v) : X::argb4(v);
    }
    default: { // PALETTED8
        // Entries are 4 bytes apart but one byte is read, so the low bits of the palette address
        // choose the channel. Address 0x1002 with index 3 reads 0x100E, and on the second
        // generation the value is shifted by 16 into red.
        const uint64_t at = uint64_t(paletteAddress) + 4 * index;
        if (!memory.holds(at, 1))
            return X::TransparentBlack;
        const uint32_t b = memory.byte(at);
        if (m_rules.generation == Generation::Second) {
            // One channel, chosen by the palette address: blue, green, red, alpha.
            return b << (8 * (paletteAddress & 3));
        }
        // Other generations copy the byte into all four channels: 0x80 gives 0x80808080.
        return b * 0x01010101u;
    }
    }
}

uint32_t TexelFetch::fetchTexel(const BitmapInfo& info, uint32_t format, const BitmapMemory& memory, uint32_t cellBase,
    int64_t tx, int64_t ty, uint32_t paletteAddress, const BitmapHandleTable& table)
{
    if (!decodes(format)) {
        // An invalid format has no byte offset to test; only the vertical
        // wrap applies, the rest is magenta.
        return wrapRow(info, ty) ? X::Magenta : X::TransparentBlack;
    }
    // fetchAstc indexes its footprint tables by format - ASTC_FIRST, so this must come after the
    // decodes test.
    if (format >= ASTC_FIRST)
        return fetchAstc(info, format, memory, cellBase, tx, ty);
    switch (format) {
    case ARGB1555:
        return fetchPlain<ARGB1555>(info, memory, cellBase, tx, ty, m_addressMask);
    case L1:
        return fetchPlain<L1>(info, memory, cellBase, tx, ty, m_addressMask);
    case L2:
        return fetchPlain<L2>(info, memory, cellBase, tx, ty, m_addressMask);
    case L4:
        return fetchPlain<L4>(info, memory, cellBase, tx, ty, m_addressMask);
    case L8:
        return fetchPlain<L8>(info, memory, cellBase, tx, ty, m_addressMask);
    case RGB332:
        return fetchPlain<RGB332>(info, memory, cellBase, tx, ty, m_addressMask);
    case ARGB2:
        return fetchPlain<ARGB2>(info, memory, cellBase, tx, ty, m_addressMask);
    case ARGB4:
        return fetchPlain<ARGB4>(info, memory, cellBase, tx, ty, m_addressMask);
    case RGB565:
        return fetchPlain<RGB565>(info, memory, cellBase, tx, ty, m_addressMask);
    default:
        break;
    }

    int64_t xb = byteOffset(format, tx);
    if (info.wrapX == 0) {
        if (xb < 0 || xb >= int64_t(info.layoutStride))
            return X::TransparentBlack;
    } else {
        // As with rows, this wraps correctly for power-of-two strides; it wraps bytes, not texels.
        xb &= int64_t(info.layoutStride) - 1;
    }
    // A bar graph has no rows in memory: ty is the height its byte is compared with, so it is
    // neither wrapped nor bounded.
    if (format != BAR_GRAPH && !wrapRow(info, ty))
        return X::TransparentBlack;

    int64_t row = ty;
    // The wrap worked in pixels, but memory holds one row per line of characters, 8 or 16 pixels
    // tall.
    if (format == CHAR_8X8)
        row = ty >> 3;
    else if (format == CHAR_VGA)
        row = ty >> 4;
    if (format == BAR_GRAPH)
        row = 0;
    uint32_t address = uint32_t(uint64_t(cellBase) + uint64_t(row) * info.layoutStride + uint64_t(xb));
    address &= m_addressMask;

    if (!memory.holds(address, 1))
        return X::TransparentBlack;
    const uint32_t byte = memory.byte(address);
    switch (format) {
    case PALETTED:
        if (m_rules.isFirst()) {
            // The palette is read from chip memory even if the bitmap lies in another one. Its
            // 4-byte entries are already colour words and need no expansion.
            const uint64_t at = uint64_t(m_paletteRam) + 4 * byte;
            return m_chip.holds(at, 4) ? m_chip.word32(at) : X::TransparentBlack;
        }
        if (m_context)
            m_context->logError("PALETTED is not a valid format");
        return X::Magenta;
    case PALETTED565:
    case PALETTED4444:
    case PALETTED8:
        return paletteEntry(format, memory, paletteAddress, byte);
    case BAR_GRAPH:
        // Both results are white and differ in alpha. For byte 4, rows up to 4 are transparent and
        // rows from 5 on are opaque.
        return int64_t(byte) < int64_t(int32_t(ty)) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    case CHAR_8X8: {
        // Each of the two font handles covers 128 characters. Code 200 uses handle 17 with glyph
        // 72; at ty = 21 the glyph row is 72 * 8 + 5 = 581 bytes past its source.
        const uint32_t glyphs = table[byte < 128 ? 16 : 17].source;
        const uint64_t at = uint64_t(glyphs) + (byte & 127) * 8 + uint64_t(ty & 7);
        if (!memory.holds(at, 1))
            return X::TransparentBlack;
        return X::l1(memory.byte(at), tx);
    }
    case CHAR_VGA: {
        // A cell is a character byte followed by its attribute byte; the second address is masked
        // too, as it may step past the address width.
        const uint32_t attributeAddress = (address + 1) & m_addressMask;
        if (!memory.holds(attributeAddress, 1))
            return X::TransparentBlack;
        const uint32_t attribute = memory.byte(attributeAddress);
        const uint32_t glyphs = table[byte < 128 ? 18 : 19].source;
        const uint64_t at = uint64_t(glyphs) + (byte & 127) * 16 + uint64_t(ty & 15);
        if (!memory.holds(at, 1))
            return X::TransparentBlack;
        return X::characterCell(memory.byte(at), attribute, tx);
    }
    default:
        return X::Magenta;
    }
}

uint32_t TexelFetch::fetchAstc(
    const BitmapInfo& info, uint32_t format, const BitmapMemory& memory, uint32_t cellBase, int64_t tx, int64_t ty)
{
    const uint32_t fw = AstcTables::FootprintWidths[format - ASTC_FIRST];
    const uint32_t fh = AstcTables::FootprintHeights[format - ASTC_FIRST];
    // A block takes 16 bytes of stride whatever its width, so a stride of 64 with 10-texel blocks
    // gives 4 * 10 = 40 texels.
    const int64_t rowWidth = int64_t((fw * info.layoutStride) >> 4);
    if (info.wrapX == 0) {
        if (tx < 0 || tx >= rowWidth)
            return X::TransparentBlack;
    } else {
        tx &= rowWidth - 1;
    }
    if (!wrapRow(info, ty))
        return X::TransparentBlack;

    const int32_t x = int32_t(tx), y = int32_t(ty);
    const int32_t bx = x / int32_t(fw);
    const int32_t by = y / int32_t(fh);
    const int32_t inBlock = (y % int32_t(fh)) * int32_t(fw) + (x % int32_t(fw));
    // Division truncates towards zero, so y = -1 still gives by = 0; the negative inBlock is what
    // catches it.
    if (bx < 0 || by < 0 || inBlock < 0)
        return X::TransparentBlack;

    // Block rows in pairs, column pairs in groups of four: top-left,
    // bottom-left, bottom-right, top-right; an odd last row runs alone.
    uint32_t k;
    if ((info.layoutHeight & 1) && uint32_t(by) == info.layoutHeight - 1)
        k = uint32_t(bx);
    else if ((bx & 1) == 0)
        k = 4 * uint32_t(bx / 2) + uint32_t(by & 1);
    else
        k = 4 * uint32_t(bx / 2) + 3 - uint32_t(by & 1);
    // With a stride of 64, block (2, 3) has k = 4 + 1 = 5 and lies 1 * 2 * 64 + 16 * 5 = 208 bytes
    // after the cell base.
    const uint64_t block = uint64_t(cellBase) + uint64_t(by / 2) * 2 * info.layoutStride + 16 * uint64_t(k);
    if (!memory.holds(block, 16))
        return X::TransparentBlack;

    // The format is part of the key because the same 16 bytes decode differently under another
    // footprint.
    if (!m_cache.holds(memory.inFlash, block, format)) {
        uint8_t bytes[16];
        for (int i = 0; i < 16; ++i)
            bytes[i] = uint8_t(memory.byte(block + i));
        AstcBlockFields fields;
        AstcDecoder::decodeAstcBlock(int(fw), int(fh), bytes, fields);
        m_cache.block.prepare(int(fw), int(fh), fields);
        m_cache.valid = true;
        m_cache.inFlash = memory.inFlash;
        m_cache.address = block;
        m_cache.format = format;
        ++m_cache.decodeCount;
    }
    float rgba[4];
    // A block that yields no colour for this texel shows as magenta, unlike one outside memory,
    // which is transparent.
    if (!m_cache.block.texel(inBlock, rgba))
        return X::Magenta;
    return X::argb(X::astcChannel(rgba[3]), X::astcChannel(rgba[0]), X::astcChannel(rgba[1]), X::astcChannel(rgba[2]));
}

} // namespace qb2xxemu
