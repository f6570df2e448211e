#pragma once

#include "graphics/BitmapInfo.h"
#include "graphics/DisplayListEntry.h"
#include "graphics/GenerationRules.h"

#include <array>
#include <cstdint>

namespace qb2xxemu {

// The 32 bitmap handles. Display-list entries change them directly; they
// outlive lines and frames. Every render thread and every trace works on
// its own copy of the processor's persistent table.
class BitmapHandleTable
{
public:
    static constexpr int HandleCount = 32;

    BitmapHandleTable() = default;

    BitmapInfo& operator[](int handle) { return handles_[handle & 31]; }
    const BitmapInfo& operator[](int handle) const { return handles_[handle & 31]; }

    bool operator==(const BitmapHandleTable& o) const { return handles_ == o.handles_; }
    bool operator!=(const BitmapHandleTable& o) const { return !(*this == o); }

    // True for the display-list opcodes that write a handle of this table:
    // BITMAP_ADDRESS, BITMAP_FORMAT, BITMAP_EXTENT, their high and extended
    // forms and BITMAP_CHANNEL_ORDER.
    static bool isBitmapEntry(uint32_t opcode)
    {
        using E = DisplayListEntry;
        return opcode == E::BITMAP_ADDRESS || opcode == E::BITMAP_FORMAT || opcode == E::BITMAP_EXTENT
            || opcode == E::BITMAP_FORMAT_HIGH || opcode == E::BITMAP_EXTENT_HIGH || opcode == E::BITMAP_FORMAT_EXT
            || opcode == E::BITMAP_CHANNEL_ORDER;
    }

    // Applies one bitmap entry (BITMAP_ADDRESS, BITMAP_FORMAT, BITMAP_EXTENT,
    // their high and extended forms, BITMAP_CHANNEL_ORDER) to the handle.
    // Returns false when a format entry left an invalid format code in
    // place; the fields are stored all the same and the caller reports it.
    bool applyEntry(const GenerationRules& rules, int handle, uint32_t word);

    // Format codes the generation accepts: 0..11, 14..17 and, in the third
    // generation, the fourteen ASTC codes. Inline: the texel fetch asks it
    // for every texel of the formats it does not read directly.
    static bool isValidFormat(const GenerationRules& rules, uint32_t code)
    {
        if (code <= BitmapFormat::BAR_GRAPH)
            return true;
        if (rules.isFirst())
            return false;
        if (code >= BitmapFormat::PALETTED565 && code <= BitmapFormat::L2)
            return true;
        return rules.hasExtendedFormats && isAstcFormat(code);
    }
    static bool isAstcFormat(uint32_t code)
    {
        return code >= BitmapFormat::ASTC_FIRST && code <= BitmapFormat::ASTC_LAST;
    }
    // The format a handle draws with: its extended format code where the
    // generation has them and the format says EXTENDED, else the format.
    static uint32_t drawnFormat(const GenerationRules& rules, const BitmapInfo& info)
    {
        return rules.hasExtendedFormats ? info.effectiveFormat() : info.format;
    }
    // Rows of a layout row: 8 for CHAR_8X8, 16 for CHAR_VGA, the footprint
    // height for ASTC, else 1.
    static uint32_t rowsPerLayoutRow(uint32_t code);
    static uint32_t astcFootprintHeight(uint32_t code);

private:
    static bool checkFormat(const GenerationRules& rules, BitmapInfo& info);

    std::array<BitmapInfo, HandleCount> handles_{};
};

} // namespace qb2xxemu
