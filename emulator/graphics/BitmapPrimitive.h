#pragma once

#include "graphics/AstcBlockCache.h"
#include "graphics/BitmapHandleTable.h"
#include "graphics/BitmapMemory.h"
#include "graphics/GenerationRules.h"
#include "graphics/GraphicsState.h"
#include "graphics/LineTarget.h"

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
        bool swapXY, const BitmapHandleTable& table);

    // The bilinear mix of two colours, per channel: P(a, 255 - w) + P(b, w).
    static uint32_t mix(uint32_t a, uint32_t b, uint32_t w);
    // Each channel of the colour times the same channel of the drawing colour.
    static uint32_t modulate(uint32_t texel, uint32_t color);
    // The channels chosen by a channel-order word (selectors 0 zero, 1 one,
    // 2 red, 3 green, 4 blue, 5 alpha, 6 red, 7 green).
    static uint32_t reorder(uint32_t colour, uint32_t swizzle);

private:
    const GenerationRules& rules_;
    Memory& memory_;
    BitmapMemory chip_;
    AstcBlockCache cache_;
};

} // namespace qb2xxemu
