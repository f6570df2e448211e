#include "LineCanvas.h"

#include "graphics/LinePrimitive.h"
#include "graphics/PointPrimitive.h"
#include "graphics/RectanglePrimitive.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb2xxemu::test {
namespace {

// Both ends are included: slice(row, 1, 7) returns seven values.
std::vector<int> slice(const std::vector<int>& all, int from, int to)
{
    return std::vector<int>(all.begin() + from, all.begin() + to + 1);
}

// The first vertex only becomes pending and the second draws the segment. Each call has its own
// PendingVertex, so no vertex leaks into the next row.
std::vector<int> segmentRow(LineCanvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t y)
{
    return canvas.alphas(y, [&](const LineTarget& line) {
        PendingVertex pending;
        LinePrimitive::lineVertex<false>(canvas.state, line, pending, x0, y0);
        LinePrimitive::lineVertex<false>(canvas.state, line, pending, x1, y1);
    });
}

TEST(LinePrimitive, WideSlantedSegmentCoverage)
{
    LineCanvas canvas;
    const auto row = segmentRow(canvas, 32, 32, 192, 112, 3);
    EXPECT_EQ(slice(row, 1, 7), (std::vector<int>{22, 151, 255, 255, 255, 154, 40}));
    EXPECT_EQ(row[0], -1);
    EXPECT_EQ(row[8], -1);
}

TEST(LinePrimitive, ThinSegmentIsScaledByItsWidth)
{
    LineCanvas canvas;
    canvas.state.lineWidth = 6;
    const auto row = segmentRow(canvas, 37, 35, 201, 113, 3);
    EXPECT_EQ(slice(row, 2, 6), (std::vector<int>{13, 106, 189, 111, 28}));
    EXPECT_EQ(row[1], -1);
    EXPECT_EQ(row[7], -1);
}

TEST(LinePrimitive, VertexOrderDoesNotChangeTheSegment)
{
    LineCanvas canvas;
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(segmentRow(canvas, 32, 32, 192, 112, y), segmentRow(canvas, 192, 112, 32, 32, y)) << y;
}

// A rectangle whose corners share a coordinate has no area of its own and is widened by the line
// width, which makes it the same bar as the segment. The vertical segment gets its vertices in the
// opposite order to the rectangle, so order is covered too.
TEST(LinePrimitive, AxisParallelSegmentIsTheRectangleOfItsVertices)
{
    for (uint32_t width : {4u, 16u, 24u}) {
        LineCanvas canvas;
        canvas.state.lineWidth = width;
        for (int y = 5; y < 16; ++y) {
            auto asRect = canvas.alphas(y, [&](const LineTarget& line) {
                PendingVertex pending;
                RectanglePrimitive::rectangleVertex<false>(canvas.state, line, pending, 160, 160);
                RectanglePrimitive::rectangleVertex<false>(canvas.state, line, pending, 320, 160);
            });
            EXPECT_EQ(segmentRow(canvas, 160, 160, 320, 160, y), asRect) << width << " line " << y;
            asRect = canvas.alphas(y, [&](const LineTarget& line) {
                PendingVertex pending;
                RectanglePrimitive::rectangleVertex<false>(canvas.state, line, pending, 160, 100);
                RectanglePrimitive::rectangleVertex<false>(canvas.state, line, pending, 160, 200);
            });
            EXPECT_EQ(segmentRow(canvas, 160, 200, 160, 100, y), asRect) << width << " line " << y;
        }
    }
}

TEST(LinePrimitive, SegmentToItselfIsBlendedTwice)
{
    LineCanvas canvas;
    canvas.state.blendSrc = 2; // the default blend: translucent paint accumulates
    canvas.state.blendDst = 4;
    // The colour has to be translucent: with an opaque one, the first pass would already bring the
    // centre to 255 and a second could not raise it.
    canvas.state.color = 0x80FFFFFF;
    const auto twice = segmentRow(canvas, 160, 160, 160, 160, 10);
    const auto once = canvas.alphas(10, [&](const LineTarget& line) {
        const GraphicsState& s = canvas.state;
        PointPrimitive::drawPoint<false>(
            s, 16, s.scissorX, s.scissorY, s.scissorRight, s.scissorBottom, line, 160, 160);
    });
    EXPECT_GT(twice[10], once[10]);
}

TEST(LinePrimitive, StripDrawsBetweenConsecutiveVerticesAndLinesPairThem)
{
    LineCanvas canvas;
    canvas.state.tag = 9;
    // Five vertices as LINES: two segments and one vertex left pending.
    canvas.reset();
    PendingVertex pending;
    // The target only points into the canvas's buffers, and reset() refills them in place, so it
    // stays valid for the strip below.
    const LineTarget line = canvas.line(10);
    const int32_t xs[5] = {16, 160, 320, 480, 640};
    for (int32_t x : xs)
        LinePrimitive::lineVertex<false>(canvas.state, line, pending, x, 160);
    EXPECT_TRUE(pending.valid);
    EXPECT_EQ(pending.x, 640);
    EXPECT_EQ(canvas.tag[15], 255); // between the second and third vertex: no segment
    EXPECT_EQ(canvas.tag[5], 9);
    EXPECT_EQ(canvas.tag[25], 9);

    canvas.reset();
    // Without this the vertex left at 640 would join the strip's first one at 16, and that single
    // segment would tag all the columns checked below.
    pending.clear();
    for (int32_t x : xs)
        LinePrimitive::lineStripVertex<false>(canvas.state, line, pending, x, 160);
    for (int i = 1; i < 40; ++i)
        EXPECT_EQ(canvas.tag[i], 9) << i;
}

TEST(LinePrimitive, WideEndsReachOnePixelBeyondTheDiscWithAlphaZero)
{
    LineCanvas canvas;
    canvas.state.lineWidth = 20;
    canvas.state.tag = 3;
    const auto row = segmentRow(canvas, 320, 320, 480, 400, 20);
    // The left end's disc of radius 20 sits on column 20; column 18, two
    // pixels away, lies in its outer ring.
    EXPECT_EQ(row[17], -1);
    EXPECT_EQ(row[18], 0);
    EXPECT_EQ(canvas.tag[18], 3);
    EXPECT_EQ(row[20], 255);
}

TEST(LinePrimitive, ScissorCutsPixelsWithoutChangingTheOthers)
{
    LineCanvas canvas;
    const auto full = segmentRow(canvas, 32, 32, 192, 112, 3);
    // The left edge is included and the right edge is not, so columns 3, 4 and 5 remain.
    canvas.state.scissorX = 3;
    canvas.state.scissorRight = 6;
    const auto clipped = segmentRow(canvas, 32, 32, 192, 112, 3);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(clipped[i], i >= 3 && i < 6 ? full[i] : -1) << i;
    // A segment entirely left of the scissor draws nothing.
    canvas.state.scissorX = 30;
    canvas.state.scissorRight = 64;
    EXPECT_EQ(segmentRow(canvas, 32, 32, 192, 112, 3), std::vector<int>(64, -1));
}

// Segments run from (a, b) to (b, a), so equal values give one of zero length. INT32_MAX -
// INT32_MIN does not fit in 32 bits, which makes the coordinate differences the hard part; widths
// go from 0 to 4095.
TEST(LinePrimitive, ExtremeCoordinatesStayWithinTheLine)
{
    LineCanvas canvas;
    const int32_t v[] = {INT32_MIN, -1000000, -5, 0, 7, 1000000, INT32_MAX};
    for (uint32_t width : {0u, 6u, 16u, 4095u}) {
        canvas.state.lineWidth = width;
        for (int32_t a : v)
            for (int32_t b : v)
                for (int y : {0, 5, 63}) {
                    auto row = segmentRow(canvas, a, b, b, a, y);
                    EXPECT_EQ(row.size(), 64u);
                }
    }
}

} // namespace
} // namespace qb2xxemu::test
