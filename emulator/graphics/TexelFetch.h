#pragma once

#include "graphics/BitmapFormat.h"
#include "graphics/BitmapHandleTable.h"
#include "graphics/BitmapInfo.h"
#include "graphics/BitmapMemory.h"
#include "graphics/GenerationRules.h"
#include "graphics/TexelExpansion.h"

#include <algorithm>
#include <cstdint>

namespace qb2xxemu {

struct AstcBlockCache;
class RenderContext;

// The colour of one texel of one cell of a bitmap: the layout formats of
// every generation, the wrap modes, palettes, text glyphs, bar graphs and
// ASTC blocks (with a one-block cache). Reads never leave the bitmap
// memory: a texel, palette entry, glyph row or block beyond it is
// transparent black.
// It speaks the format codes of BitmapFormat (TexelFetch::RGB565 and so on).
class TexelFetch : public BitmapFormat
{
public:
    // chip: the chip memory (its palette RAM and the glyphs of the text
    // formats' handles are read from the bitmap memory in use).
    TexelFetch(const GenerationRules& rules, const BitmapMemory& chip, AstcBlockCache& cache, RenderContext* context);

    // The format a handle draws with: extFormat for EXTENDED in the third
    // generation, else format.
    uint32_t resolvedFormat(const BitmapInfo& info) const { return BitmapHandleTable::drawnFormat(m_rules, info); }

    // Texel (tx, ty) of the cell at cellBase in memory, after the wrap modes.
    uint32_t fetchTexel(const BitmapInfo& info, uint32_t format, const BitmapMemory& memory, uint32_t cellBase,
        int64_t tx, int64_t ty, uint32_t paletteAddress, const BitmapHandleTable& table);

    // The format codes the fetch decodes in this generation: those the
    // generation accepts.
    bool decodes(uint32_t format) const { return BitmapHandleTable::isValidFormat(m_rules, format); }

    // True for the formats whose texels fetchPlain reads: one memory read
    // and a fixed expansion (the direct colour and luminance formats).
    static constexpr bool isPlain(uint32_t format) { return format <= ARGB4 || format == RGB565 || format == L2; }

    // Texel (tx, ty) of a plain format, after the wrap modes; addressMask
    // reduces texel addresses to the generation's width. Inline, so that a
    // span of one format is drawn without a call per texel.
    template <uint32_t Format>
    static uint32_t fetchPlain(const BitmapInfo& info, const BitmapMemory& memory, uint32_t cellBase, int64_t tx,
        int64_t ty, uint32_t addressMask)
    {
        static_assert(isPlain(Format), "a plain format");
        constexpr bool wide = Format == ARGB1555 || Format == ARGB4 || Format == RGB565;
        int64_t xb;
        if (wide)
            xb = 2 * tx;
        else if (Format == L1)
            xb = tx >> 3;
        else if (Format == L2)
            xb = tx >> 2;
        else if (Format == L4)
            xb = tx >> 1;
        else
            xb = tx;
        if (info.wrapX == 0) {
            if (xb < 0 || xb >= int64_t(info.layoutStride))
                return TexelExpansion::TransparentBlack;
        } else {
            xb &= int64_t(info.layoutStride) - 1;
        }
        if (info.wrapY == 0) {
            if (ty < 0 || ty >= int64_t(info.layoutPixelHeight))
                return TexelExpansion::TransparentBlack;
        } else {
            ty &= int64_t(info.layoutPixelHeight) - 1;
        }
        uint32_t address = uint32_t(uint64_t(cellBase) + uint64_t(ty) * info.layoutStride + uint64_t(xb)) & addressMask;
        if (wide) {
            address &= ~1u;
            if (!memory.holds(address, 2))
                return TexelExpansion::TransparentBlack;
            const uint32_t v = memory.word16(address);
            if (Format == ARGB1555)
                return TexelExpansion::argb1555(v);
            if (Format == ARGB4)
                return TexelExpansion::argb4(v);
            return TexelExpansion::rgb565(v);
        }
        if (!memory.holds(address, 1))
            return TexelExpansion::TransparentBlack;
        const uint32_t byte = memory.byte(address);
        switch (Format) {
        case L1:
            return TexelExpansion::l1(byte, tx);
        case L2:
            return TexelExpansion::l2(byte, tx);
        case L4:
            return TexelExpansion::l4(byte, tx);
        case L8:
            return TexelExpansion::l8(byte);
        case RGB332:
            return TexelExpansion::rgb332(byte);
        default:
            return TexelExpansion::argb2(byte);
        }
    }

    // Texels tx0, tx0 + 1, ... (count of them) of row ty of a plain format,
    // each as fetchPlain gives it: a row of a bitmap that neither wraps
    // horizontally nor reaches past the memory is read in one pass, each
    // byte once; any other row texel by texel.
    template <uint32_t Format>
    static void fetchPlainRow(const BitmapInfo& info, const BitmapMemory& memory, uint32_t cellBase, int64_t tx0,
        int64_t ty, int64_t count, uint32_t addressMask, uint32_t* out)
    {
        static_assert(isPlain(Format), "a plain format");
        constexpr bool wide = Format == ARGB1555 || Format == ARGB4 || Format == RGB565;
        // log2 of the texels in a byte (narrow formats).
        constexpr int perByte = Format == L1 ? 3 : Format == L2 ? 2 : Format == L4 ? 1 : 0;
        const auto oneByOne = [&](int64_t from, int64_t to) {
            for (int64_t i = from; i < to; ++i)
                out[i] = fetchPlain<Format>(info, memory, cellBase, tx0 + i, ty, addressMask);
        };
        if (info.wrapX != 0)
            return oneByOne(0, count);
        if (info.wrapY == 0) {
            if (ty < 0 || ty >= int64_t(info.layoutPixelHeight)) {
                std::fill(out, out + count, TexelExpansion::TransparentBlack);
                return;
            }
        } else {
            ty &= int64_t(info.layoutPixelHeight) - 1;
        }
        // The texels whose byte offset lies within the stride; the others
        // are transparent black.
        const int64_t stride = info.layoutStride;
        const int64_t inRow = wide ? (stride + 1) / 2 : stride << perByte;
        const int64_t first = std::clamp<int64_t>(-tx0, 0, count);
        const int64_t end = std::clamp<int64_t>(inRow - tx0, first, count);
        std::fill(out, out + first, TexelExpansion::TransparentBlack);
        std::fill(out + end, out + count, TexelExpansion::TransparentBlack);
        if (first == end)
            return;
        const uint64_t rowStart = uint64_t(cellBase) + uint64_t(ty) * uint64_t(stride);
        const uint64_t base = wide ? rowStart & ~uint64_t{1} : rowStart;
        const int64_t txFirst = tx0 + first, txLast = tx0 + end - 1;
        const uint64_t firstByte = base + (wide ? 2 * uint64_t(txFirst) : uint64_t(txFirst) >> perByte);
        const uint64_t lastByte = base + (wide ? 2 * uint64_t(txLast) + 1 : uint64_t(txLast) >> perByte);
        if (lastByte > addressMask || !memory.holds(firstByte, lastByte - firstByte + 1))
            return oneByOne(first, end);
        uint64_t loaded = ~uint64_t{0};
        uint32_t byte = 0;
        for (int64_t i = first; i < end; ++i) {
            const int64_t tx = tx0 + i;
            if (wide) {
                const uint32_t v = memory.word16(base + 2 * uint64_t(tx));
                if (Format == ARGB1555)
                    out[i] = TexelExpansion::argb1555(v);
                else if (Format == ARGB4)
                    out[i] = TexelExpansion::argb4(v);
                else
                    out[i] = TexelExpansion::rgb565(v);
                continue;
            }
            const uint64_t at = base + (uint64_t(tx) >> perByte);
            if (at != loaded) {
                loaded = at;
                byte = memory.byte(at);
            }
            switch (Format) {
            case L1:
                out[i] = TexelExpansion::l1(byte, tx);
                break;
            case L2:
                out[i] = TexelExpansion::l2(byte, tx);
                break;
            case L4:
                out[i] = TexelExpansion::l4(byte, tx);
                break;
            case L8:
                out[i] = TexelExpansion::l8(byte);
                break;
            case RGB332:
                out[i] = TexelExpansion::rgb332(byte);
                break;
            default:
                out[i] = TexelExpansion::argb2(byte);
                break;
            }
        }
    }

    uint32_t addressMask() const { return m_addressMask; }

private:
    uint32_t fetchAstc(
        const BitmapInfo& info, uint32_t format, const BitmapMemory& memory, uint32_t cellBase, int64_t tx, int64_t ty);
    uint32_t paletteEntry(uint32_t format, const BitmapMemory& memory, uint32_t paletteAddress, uint32_t index) const;

    const GenerationRules& m_rules;
    const BitmapMemory& m_chip;
    AstcBlockCache& m_cache;
    RenderContext* m_context;
    const uint32_t m_addressMask; // 20 bits on the first generation, else 22
    const uint32_t m_paletteRam; // first generation only
};

} // namespace qb2xxemu
