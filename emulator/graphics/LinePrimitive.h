#pragma once

#include "graphics/GraphicsState.h"
#include "graphics/LineTarget.h"
#include "graphics/PendingVertex.h"

#include <cstdint>

namespace qb2xxemu {

// Antialiased line segments of any width: the LINES and LINE_STRIP
// primitives. Segments parallel to an axis are drawn as rectangles.
class LinePrimitive
{
public:
    // Every two vertices form a segment.
    template <bool Trace>
    static void lineVertex(
        const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y);
    // Every vertex after the first draws a segment from the previous one.
    template <bool Trace>
    static void lineStripVertex(
        const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y);
    // The segment's part of the line; requires y0 <= y1.
    template <bool Trace>
    static void drawLine(
        const GraphicsState& state, const LineTarget& line, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

private:
    template <bool Trace>
    static void drawOrdered(
        const GraphicsState& state, const LineTarget& line, int32_t px, int32_t py, int32_t x, int32_t y);
};

} // namespace qb2xxemu
