#pragma once

#include "graphics/AstcBlockCache.h"
#include "graphics/BitmapHandleTable.h"
#include "graphics/BitmapInfo.h"
#include "graphics/BitmapMemory.h"
#include "graphics/GenerationRules.h"

#include <cstdint>

namespace qb2xxemu {

class RenderContext;

// The colour of one texel of one cell of a bitmap: the layout formats of
// every generation, the wrap modes, palettes, text glyphs, bar graphs and
// ASTC blocks (with a one-block cache). Reads never leave the bitmap
// memory: a texel, palette entry, glyph row or block beyond it is
// transparent black.
class TexelFetch {
public:
    enum Format : uint32_t {
        ARGB1555 = 0,
        L1 = 1,
        L4 = 2,
        L8 = 3,
        RGB332 = 4,
        ARGB2 = 5,
        ARGB4 = 6,
        RGB565 = 7,
        PALETTED = 8,
        CHAR_8X8 = 9,
        CHAR_VGA = 10,
        BAR_GRAPH = 11,
        PALETTED565 = 14,
        PALETTED4444 = 15,
        PALETTED8 = 16,
        L2 = 17,
        EXTENDED = 31,
        ASTC_FIRST = 0x93B0,
        ASTC_LAST = 0x93BD,
    };

    // chip: the chip memory (its palette RAM and the glyphs of the text
    // formats' handles are read from the bitmap memory in use).
    TexelFetch(const GenerationRules& rules, const BitmapMemory& chip, AstcBlockCache& cache, RenderContext* context);

    // The format a handle draws with: extFormat for format 31 in the third
    // generation, else format.
    uint32_t resolvedFormat(const BitmapInfo& info) const;

    // Texel (tx, ty) of the cell at cellBase in memory, after the wrap modes.
    uint32_t fetchTexel(const BitmapInfo& info, uint32_t format, const BitmapMemory& memory, uint32_t cellBase,
                        int64_t tx, int64_t ty, uint32_t paletteAddress, const BitmapHandleTable& table);

    // The format codes the fetch decodes in this generation.
    bool decodes(uint32_t format) const;

private:
    uint32_t fetchAstc(const BitmapInfo& info, uint32_t format, const BitmapMemory& memory, uint32_t cellBase,
                       int64_t tx, int64_t ty);
    uint32_t paletteEntry(uint32_t format, const BitmapMemory& memory, uint32_t paletteAddress, uint32_t index) const;

    const GenerationRules& m_rules;
    const BitmapMemory& m_chip;
    AstcBlockCache& m_cache;
    RenderContext* m_context;
    const uint32_t m_addressMask; // 20 bits on the first generation, else 22
    const uint32_t m_paletteRam;  // first generation only
};

} // namespace qb2xxemu
