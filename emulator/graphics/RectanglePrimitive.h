#pragma once

#include "graphics/GraphicsState.h"
#include "graphics/LineTarget.h"
#include "graphics/PendingVertex.h"

#include <cstdint>

namespace qb2xxemu {

// Axis-aligned rectangles widened by the line width: the RECTANGLES
// primitive, also used for lines parallel to an axis. Corners are rounded
// from a width of one pixel up; edges are covered to the sixteenth.
class RectanglePrimitive
{
public:
    // Every two vertices are opposite corners.
    template <bool Trace>
    static void rectangleVertex(
        const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y);
    // The rectangle's part of the line; left <= right and top <= bottom in
    // edge positions (vertex coordinates plus half a pixel), in subpixels.
    template <bool Trace>
    static void drawRectangle(
        const GraphicsState& state, const LineTarget& line, int64_t left, int64_t top, int64_t right, int64_t bottom);

private:
    template <bool Trace>
    static void drawCornerRow(const GraphicsState& state, const LineTarget& line, int64_t left, int64_t right,
        int64_t cornerY, bool edgeRow, int64_t edgeCover);
};

} // namespace qb2xxemu
