#pragma once

#include "graphics/AstcBlockCache.h"
#include "graphics/BitmapHandleTable.h"
#include "graphics/BitmapInfo.h"
#include "graphics/BitmapMemory.h"
#include "graphics/FragmentPipeline.h"
#include "graphics/GenerationRules.h"
#include "graphics/GraphicsState.h"
#include "graphics/LineTarget.h"

#include <algorithm>
#include <cstdint>

namespace qb2xxemu {

class Memory;

// The BITMAPS primitive: one bitmap rectangle per vertex, of the handle's
// size, its top-left corner at the vertex. Each pixel of the rectangle on
// the current line is mapped through the bitmap transform to texel
// coordinates, filtered (nearest or bilinear) through the texel fetch,
// rearranged by the handle's channel order, modulated by the drawing colour
// and handed to the fragment pipeline.
//
// One instance serves one interpreter pass; it holds that pass's ASTC block
// cache, which beginLine empties at the start of every line.
class BitmapPrimitive
{
public:
    BitmapPrimitive(const GenerationRules& rules, Memory& memory);

    void beginLine() { cache_.clear(); }

    // Draws the pixels of one bitmap vertex on the line. x, y in 1/16 pixel;
    // swapXY: the display is rotated with the axes exchanged.
    template <bool Trace>
    void drawBitmap(GraphicsState& state, const LineTarget& line, int32_t x, int32_t y, int handle, int cell,
        bool swapXY, const BitmapHandleTable& table)
    {
        // Whether the line is covered inside the scissor rectangle, first and
        // inline: the list runs for every line, and most bitmaps (text
        // above all) miss most lines.
        const BitmapInfo& info = table[handle];
        const bool rotated = swapXY && rules_.hasExchangedAxes;
        const int64_t h = rotated ? info.sizeWidth : info.sizeHeight;
        const int64_t top = std::max<int64_t>((int64_t(y) + 15) >> 4, state.scissorY);
        const int64_t bottom = std::min<int64_t>((int64_t(y) - 1 + 16 * h) >> 4, int64_t(state.scissorBottom) - 1);
        if (line.y < top || line.y > bottom)
            return;
        drawCoveredLine<Trace>(state, line, x, y, info, cell, rotated, table);
    }

    // The bilinear mix of two colours, per channel: P(a, 255 - w) + P(b, w),
    // the blend of the two whose sum never exceeds 255.
    static uint32_t mix(uint32_t a, uint32_t b, uint32_t w) { return FragmentPipeline::blend(a, b, 255 - w, w); }
    // Each channel of the colour times the same channel of the drawing colour.
    static uint32_t modulate(uint32_t texel, uint32_t color)
    {
        if (color == 0xFFFFFFFFu)
            return texel;
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= FragmentPipeline::product((texel >> shift) & 0xFF, (color >> shift) & 0xFF) << shift;
        return out;
    }
    // The channels chosen by a channel-order word (selectors 0 zero, 1 one,
    // 2 red, 3 green, 4 blue, 5 alpha, 6 red, 7 green).
    static uint32_t reorder(uint32_t colour, uint32_t swizzle);

private:
    template <bool Trace>
    void drawCoveredLine(GraphicsState& state, const LineTarget& line, int32_t x, int32_t y, const BitmapInfo& info,
        int cell, bool rotated, const BitmapHandleTable& table);

    const GenerationRules& rules_;
    Memory& memory_;
    BitmapMemory chip_;
    AstcBlockCache cache_;
};

} // namespace qb2xxemu
