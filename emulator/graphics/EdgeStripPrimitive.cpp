/*
 * Fills, on the one line being drawn, the pixels between an edge of a polyline and a side of the
 * scissor rectangle. Each call brings one vertex, and the edge runs to it from the vertex held in
 * pending, so calls must follow the polyline's order with the same pending object. Two shared
 * routines find where the edge meets the row's sample line and turn that into a column range
 * clipped to the scissor. The range then goes through FragmentPipeline in the state's colour.
 */
#include "graphics/EdgeStripPrimitive.h"

#include "graphics/FragmentPipeline.h"
#include "graphics/Subpixel.h"

#include <algorithm>

namespace qb2xxemu {

namespace {

// Crossings may be extrapolated far beyond the screen; they are held in a
// range that still compares correctly with every column.
constexpr int64_t FarAway = int64_t(1) << 40;

// Works out base + a·b/d in 128 bits because the product can outgrow 64; the division truncates
// toward zero. d must not be zero, which both callers rule out by first testing for equal y. With
// base 0, a 160, b 40 and d 80 the result is 80.
int64_t crossing(int64_t base, int64_t a, int64_t b, int64_t d)
{
    __int128 v = base + __int128(a) * b / d;
    if (v > FarAway)
        return FarAway;
    if (v < -FarAway)
        return -FarAway;
    return int64_t(v);
}

} // namespace

template <bool Trace>
void EdgeStripPrimitive::fill(const GraphicsState& state, const LineTarget& line, int64_t first, int64_t end)
{
    if (first >= end)
        return;
    FragmentPipeline(state, line).applyRun<Trace>(first, end, state.color);
}

template <bool Trace, bool Right>
void EdgeStripPrimitive::horizontal(
    const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y)
{
    // A first vertex has nothing to join, and a level edge would give crossing a zero divisor.
    // Either way the vertex is kept as the start of the next edge.
    if (!pending.valid || pending.y == y) {
        pending.set(x, y);
        return;
    }
    const int64_t px = pending.x, py = pending.y;
    // Stored before the row tests, so the next edge starts here even when this line misses the
    // current one.
    pending.set(x, y);

    // The row's sample line, in subpixels like the vertices.
    const int64_t sampleY = Subpixel::startOf(line.y);
    const bool newIsLower = y < py;
    const int64_t yMin = newIsLower ? y : py, yMax = newIsLower ? py : y;
    const int64_t xAtYMin = newIsLower ? x : px, xAtYMax = newIsLower ? px : x;
    // The lower end is excluded so that a shared vertex counts once: with edges over y 0 to 160
    // and 160 to 320, a sample at 160 belongs to the second alone.
    if (sampleY < yMin || sampleY >= yMax)
        return;
    if (line.y < int64_t(state.scissorY) || line.y >= int64_t(state.scissorBottom))
        return;
    const int64_t crossColumn = Subpixel::pixelOf(crossing(xAtYMin, sampleY - yMin, xAtYMax - xAtYMin, yMax - yMin));
    const int64_t left = state.scissorX, right = state.scissorRight;
    if (Right)
        fill<Trace>(state, line, std::max(crossColumn, left), right);
    else
        fill<Trace>(state, line, left, std::min(crossColumn, right));
}

template <bool Trace, bool Above>
void EdgeStripPrimitive::vertical(
    const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y)
{
    if (!pending.valid || pending.x == x) {
        pending.set(x, y);
        return;
    }
    const int64_t px = pending.x, py = pending.y;
    pending.set(x, y);

    // The row's sample line, in subpixels like the vertices.
    const int64_t sampleY = Subpixel::startOf(line.y);
    const bool newIsLeft = x < px;
    const int64_t xMin = newIsLeft ? x : px, xMax = newIsLeft ? px : x;
    const int64_t yAtXMin = newIsLeft ? y : py, yAtXMax = newIsLeft ? py : y;
    if (line.y < int64_t(state.scissorY) || line.y >= int64_t(state.scissorBottom))
        return;
    // With the sample line past both ends on the wrong side, no column can qualify. For a level
    // edge this test settles the whole width.
    if (Above ? sampleY >= std::max(yAtXMin, yAtXMax) : sampleY < std::min(yAtXMin, yAtXMax))
        return;
    // The end column is exclusive, so edges that continue in one direction do not draw their
    // shared column twice.
    int64_t first = std::max(Subpixel::pixelOf(xMin), int64_t(state.scissorX));
    int64_t end = std::min(Subpixel::pixelOf(xMax), int64_t(state.scissorRight));
    if (yAtXMin != yAtXMax) {
        const int64_t crossColumn
            = Subpixel::pixelOf(crossing(xMin, xMax - xMin, sampleY - yAtXMin, yAtXMax - yAtXMin));
        const bool descending = yAtXMin < yAtXMax;
        // For an edge from (0, 0) to (160, 160) and a sample at 80, the crossing is x = 80; the
        // edge lies lower to the right of it, so the above fill starts there and the below fill
        // ends there.
        if (Above == descending)
            first = std::max(first, crossColumn);
        else
            end = std::min(end, crossColumn);
    }
    fill<Trace>(state, line, first, end);
}

template <bool Trace>
void EdgeStripPrimitive::drawEdgeRight(
    const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y)
{
    horizontal<Trace, true>(state, line, pending, x, y);
}

template <bool Trace>
void EdgeStripPrimitive::drawEdgeLeft(
    const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y)
{
    horizontal<Trace, false>(state, line, pending, x, y);
}

template <bool Trace>
void EdgeStripPrimitive::drawEdgeAbove(
    const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y)
{
    vertical<Trace, true>(state, line, pending, x, y);
}

template <bool Trace>
void EdgeStripPrimitive::drawEdgeBelow(
    const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y)
{
    vertical<Trace, false>(state, line, pending, x, y);
}

// The templates are defined in this source file, so both trace forms of each entry point need
// instantiating here for callers elsewhere to link.
#define QB2XXEMU_EDGE_INSTANCES(name)                                                                                  \
    template void EdgeStripPrimitive::name<false>(                                                                     \
        const GraphicsState&, const LineTarget&, PendingVertex&, int32_t, int32_t);                                    \
    template void EdgeStripPrimitive::name<true>(                                                                      \
        const GraphicsState&, const LineTarget&, PendingVertex&, int32_t, int32_t);
QB2XXEMU_EDGE_INSTANCES(drawEdgeRight)
QB2XXEMU_EDGE_INSTANCES(drawEdgeLeft)
QB2XXEMU_EDGE_INSTANCES(drawEdgeAbove)
QB2XXEMU_EDGE_INSTANCES(drawEdgeBelow)
#undef QB2XXEMU_EDGE_INSTANCES

} // namespace qb2xxemu
