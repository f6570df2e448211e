/*
 * Tests the four edge fills by counting how often each pixel of a line is written, which exposes
 * gaps and overlaps that a colour would hide. Strips are fed one vertex at a time in sixteenths of
 * a pixel, and each vertex after the first closes a segment with the one before it. The rule
 * checked throughout is half-open coverage: a segment owns its start and not its far end, so
 * joined segments meet without sharing a line or column.
 */
#include "LineCanvas.h"

#include "graphics/EdgeStripPrimitive.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace qb2xxemu::test {
namespace {

using EdgeFn = void (*)(const GraphicsState&, const LineTarget&, PendingVertex&, int32_t, int32_t);

const EdgeFn Right = &EdgeStripPrimitive::drawEdgeRight<false>;
const EdgeFn Left = &EdgeStripPrimitive::drawEdgeLeft<false>;
const EdgeFn Above = &EdgeStripPrimitive::drawEdgeAbove<false>;
const EdgeFn Below = &EdgeStripPrimitive::drawEdgeBelow<false>;

// Per column of line y: how many fragments the strip wrote (every
// fragment steps the stencil up by one).
std::vector<int> hits(LineCanvas& canvas, EdgeFn fn, const std::vector<std::pair<int32_t, int32_t>>& strip, int y)
{
    canvas.reset();
    canvas.state.stencilPassOp = 3; // STENCIL_STEP_UP
    // New for each strip, so the first vertex has no predecessor and draws nothing.
    PendingVertex pending;
    const LineTarget line = canvas.line(y);
    for (auto [x, vy] : strip)
        fn(canvas.state, line, pending, x, vy);
    return std::vector<int>(canvas.stencil.begin(), canvas.stencil.begin() + canvas.width);
}

TEST(EdgeStripPrimitive, RightAndLeftSplitEveryLineOfTheSegment)
{
    LineCanvas canvas;
    const std::vector<std::pair<int32_t, int32_t>> segment = {{100, 0}, {700, 480}};
    for (int y = 0; y < 40; ++y) {
        const auto r = hits(canvas, Right, segment, y);
        const auto l = hits(canvas, Left, segment, y);
        const bool inside = 16 * y >= 0 && 16 * y < 480;
        const int64_t xc = 100 + int64_t(16 * y) * 600 / 480;
        for (int i = 0; i < 64; ++i) {
            if (!inside) {
                EXPECT_EQ(r[i] + l[i], 0);
                continue;
            }
            EXPECT_EQ(r[i] + l[i], 1) << "line " << y << " column " << i;
            EXPECT_EQ(r[i], i >= (xc >> 4) ? 1 : 0) << "crossing column belongs to the right fill";
        }
    }
}

TEST(EdgeStripPrimitive, AboveAndBelowSplitEveryColumnOfTheSegment)
{
    LineCanvas canvas;
    const std::vector<std::pair<int32_t, int32_t>> segment = {{80, 300}, {560, 100}};
    for (int y = 0; y < 40; ++y) {
        const auto a = hits(canvas, Above, segment, y);
        const auto b = hits(canvas, Below, segment, y);
        for (int i = 0; i < 64; ++i) {
            // Columns 5 to 34, with 35 left to a following segment. Within them each line belongs
            // to exactly one of the two fills, whatever its distance from the segment.
            const bool inColumns = i >= 80 / 16 && i < 560 / 16;
            EXPECT_EQ(a[i] + b[i], inColumns ? 1 : 0) << "line " << y << " column " << i;
        }
    }
}

TEST(EdgeStripPrimitive, JoinedSegmentsNeitherOverlapNorLeaveGaps)
{
    LineCanvas canvas;
    // Right fill of a strip bending at (300, 160): line 10 samples exactly
    // the shared vertex and belongs to the lower segment only.
    const std::vector<std::pair<int32_t, int32_t>> strip = {{100, 0}, {300, 160}, {150, 400}};
    for (int y = 0; y < 30; ++y) {
        const auto r = hits(canvas, Right, strip, y);
        for (int i = 0; i < 64; ++i)
            EXPECT_LE(r[i], 1) << y << "," << i;
        if (y < 25) {
            EXPECT_EQ(r[63], 1) << y;
        }
    }
    // Columns of joined above segments do not overlap either.
    const std::vector<std::pair<int32_t, int32_t>> hill = {{0, 200}, {320, 40}, {640, 200}};
    for (int y = 0; y < 20; ++y) {
        const auto a = hits(canvas, Above, hill, y);
        for (int i = 0; i < 40; ++i)
            EXPECT_LE(a[i], 1) << y << "," << i;
    }
}

TEST(EdgeStripPrimitive, DegenerateSegmentsAndFirstVerticesDrawNothing)
{
    LineCanvas canvas;
    const std::vector<int> none(64, 0);
    EXPECT_EQ(hits(canvas, Right, {{100, 0}}, 0), none);
    EXPECT_EQ(hits(canvas, Right, {{100, 80}, {300, 80}, {500, 80}}, 5), none);
    EXPECT_EQ(hits(canvas, Left, {{100, 80}, {300, 80}}, 5), none);
    EXPECT_EQ(hits(canvas, Above, {{100, 0}, {100, 300}}, 5), none);
    EXPECT_EQ(hits(canvas, Below, {{100, 0}, {100, 300}}, 5), none);
}

TEST(EdgeStripPrimitive, RegionReachesTheScissorBorder)
{
    LineCanvas canvas;
    canvas.state.scissorY = 2;
    canvas.state.scissorBottom = 50;
    // Segment far below the scissor top: above fills every line from the top.
    const std::vector<std::pair<int32_t, int32_t>> low = {{160, 640}, {320, 640}};
    EXPECT_EQ(hits(canvas, Above, low, 1)[12], 0);
    for (int y : {2, 20, 39})
        EXPECT_EQ(hits(canvas, Above, low, y)[12], 1) << y;
    EXPECT_EQ(hits(canvas, Above, low, 40)[12], 0);
    // Below fills from the segment down to the scissor bottom.
    EXPECT_EQ(hits(canvas, Below, low, 39)[12], 0);
    EXPECT_EQ(hits(canvas, Below, low, 49)[12], 1);
    EXPECT_EQ(hits(canvas, Below, low, 50)[12], 0);
    // A crossing left of the scissor: right fills the whole width, left nothing.
    canvas.state.scissorX = 10;
    const std::vector<std::pair<int32_t, int32_t>> steep = {{16, 0}, {48, 800}};
    auto r = hits(canvas, Right, steep, 10);
    auto l = hits(canvas, Left, steep, 10);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(r[i], i >= 10 ? 1 : 0);
        EXPECT_EQ(l[i], 0);
    }
}

TEST(EdgeStripPrimitive, ExtrapolatedCrossingsDoNotOverflow)
{
    LineCanvas canvas;
    // Differences between these values exceed 32 bits, and signed overflow is undefined in C++.
    // The values serve as both x and y, which also yields level, vertical and zero-length
    // segments.
    const int32_t v[] = {INT32_MIN, -70000, 0, 16, 70000, INT32_MAX};
    for (EdgeFn fn : {Right, Left, Above, Below})
        for (int32_t a : v)
            for (int32_t b : v)
                for (int32_t c : v) {
                    auto r = hits(canvas, fn, {{a, b}, {b, c}, {c, a}}, 7);
                    // Three vertices make two segments, and each may write a column at most once.
                    for (int h : r)
                        EXPECT_LE(h, 2);
                }
}

} // namespace
} // namespace qb2xxemu::test
