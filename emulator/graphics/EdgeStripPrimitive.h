#pragma once

#include "graphics/GraphicsState.h"
#include "graphics/LineTarget.h"
#include "graphics/PendingVertex.h"

#include <cstdint>

namespace qb2xxemu {

// The four edge-strip fills: the region between a polyline and one side of
// the scissor rectangle, right of, left of, above or below it. Not
// antialiased; each covered pixel gets the drawing colour as it is.
class EdgeStripPrimitive
{
public:
    template <bool Trace>
    static void drawEdgeRight(
        const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y);
    template <bool Trace>
    static void drawEdgeLeft(
        const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y);
    template <bool Trace>
    static void drawEdgeAbove(
        const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y);
    template <bool Trace>
    static void drawEdgeBelow(
        const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y);

private:
    template <bool Trace, bool Right>
    static void horizontal(
        const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y);
    template <bool Trace, bool Above>
    static void vertical(
        const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y);
    template <bool Trace>
    static void fill(const GraphicsState& state, const LineTarget& line, int64_t first, int64_t end);
};

} // namespace qb2xxemu
