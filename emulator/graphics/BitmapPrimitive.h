#pragma once

#include "BitmapHandleTable.h"
#include "GraphicsState.h"
#include "LineTarget.h"

#include <cstdint>

namespace qb2xxemu {

// The BITMAPS primitive: one bitmap rectangle per vertex, its pixels
// mapped through the bitmap transform to texels of the handle.
//
// The interpreter calls drawBitmap for every bitmap vertex with the line,
// the vertex in 1/16 pixel, the handle and cell of the vertex, whether the
// axes are exchanged and the handle table of the pass. Until the texel
// fetch is in place a bitmap vertex draws nothing.
class BitmapPrimitive
{
public:
    template <bool Trace>
    static void drawBitmap(GraphicsState& state, const LineTarget& line, int32_t x, int32_t y, int handle,
                           int cell, bool swapXY, const BitmapHandleTable& table)
    {
        (void)state, (void)line, (void)x, (void)y, (void)handle, (void)cell, (void)swapXY, (void)table;
    }
};

} // namespace qb2xxemu
