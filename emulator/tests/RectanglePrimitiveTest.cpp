#include "LineCanvas.h"

#include "graphics/RectanglePrimitive.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb2xxemu::test {
namespace {

std::vector<int> rectRow(LineCanvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t y)
{
    return canvas.alphas(y, [&](const LineTarget& line) {
        PendingVertex pending;
        RectanglePrimitive::rectangleVertex<false>(canvas.state, line, pending, x0, y0);
        RectanglePrimitive::rectangleVertex<false>(canvas.state, line, pending, x1, y1);
    });
}

// A row of width 64: `fill` in columns [from, to], `edge` at both ends,
// nothing elsewhere.
std::vector<int> expectRow(int from, int to, int edge, int fill)
{
    std::vector<int> row(64, -1);
    for (int i = from; i <= to; ++i)
        row[i] = (i == from || i == to) ? edge : fill;
    return row;
}

struct RectCase
{
    uint32_t width;
    int32_t x0, y0, x1, y1;
    int y;
    std::vector<int> alphas;
};

TEST(RectanglePrimitive, CoverageOfWidenedRectangles)
{
    const std::vector<int> none(64, -1);
    const std::vector<RectCase> cases = {
        // Width 16 from pixel (10, 10) to (20, 13): lines 9 to 14, columns 9 to 21.
        {16, 160, 160, 320, 208, 8, none},
        {16, 160, 160, 320, 208, 9, expectRow(9, 21, 21, 127)},
        {16, 160, 160, 320, 208, 10, expectRow(9, 21, 127, 255)},
        {16, 160, 160, 320, 208, 12, expectRow(9, 21, 127, 255)},
        {16, 160, 160, 320, 208, 13, expectRow(9, 21, 127, 255)},
        {16, 160, 160, 320, 208, 14, expectRow(9, 21, 21, 127)},
        {16, 160, 160, 320, 208, 15, none},
        // Width 4: lines 10 to 13, columns 10 to 20.
        {4, 160, 160, 320, 208, 9, none},
        {4, 160, 160, 320, 208, 10, expectRow(10, 20, 35, 47)},
        {4, 160, 160, 320, 208, 11, expectRow(10, 20, 47, 63)},
        {4, 160, 160, 320, 208, 13, expectRow(10, 20, 35, 47)},
        {4, 160, 160, 320, 208, 14, none},
        // Width 4 in a single row.
        {4, 160, 160, 320, 160, 10, expectRow(10, 20, 95, 127)},
        {4, 160, 160, 320, 160, 11, none},
        // Width 40 on a single vertex: a point of radius 40.
        {40, 160, 160, 160, 160, 10,
            [] {
                std::vector<int> r(64, -1);
                const int v[] = {0, 255, 255, 255, 255, 255, 0};
                for (int i = 0; i < 7; ++i)
                    r[7 + i] = v[i];
                return r;
            }()},
        // Width 0: nothing for a point, alpha 0 over a larger box.
        {0, 160, 160, 160, 160, 10, none},
        {0, 160, 160, 320, 208, 11, expectRow(10, 20, 0, 0)},
    };
    for (const RectCase& c : cases) {
        LineCanvas canvas;
        canvas.state.lineWidth = c.width;
        EXPECT_EQ(rectRow(canvas, c.x0, c.y0, c.x1, c.y1, c.y), c.alphas) << "width " << c.width << " line " << c.y;
    }
}

TEST(RectanglePrimitive, AnyTwoOppositeCornersGiveTheSamePixels)
{
    for (uint32_t width : {0u, 4u, 12u, 16u, 40u}) {
        LineCanvas canvas;
        canvas.state.lineWidth = width;
        for (int y = 0; y < 20; ++y) {
            const auto a = rectRow(canvas, 163, 150, 333, 250, y);
            EXPECT_EQ(a, rectRow(canvas, 333, 250, 163, 150, y)) << width << "," << y;
            EXPECT_EQ(a, rectRow(canvas, 163, 250, 333, 150, y)) << width << "," << y;
        }
    }
}

TEST(RectanglePrimitive, ScissorEdgeOnTheBorderDrawsTheVisibleColumnFull)
{
    LineCanvas canvas;
    canvas.state.lineWidth = 16;
    const auto full = rectRow(canvas, 160, 160, 320, 208, 11);
    canvas.state.scissorX = 9;
    EXPECT_EQ(rectRow(canvas, 160, 160, 320, 208, 11), full);
    canvas.state.scissorX = 10; // the border column 9 falls outside
    auto clipped = rectRow(canvas, 160, 160, 320, 208, 11);
    EXPECT_EQ(clipped[9], -1);
    EXPECT_EQ(clipped[10], 255);
    // A one-row rectangle that starts left of the scissor: its first
    // visible column is covered fully.
    canvas.state.lineWidth = 4;
    canvas.state.scissorX = 11;
    clipped = rectRow(canvas, 160, 160, 320, 160, 10);
    EXPECT_EQ(clipped[10], -1);
    EXPECT_EQ(clipped[11], 127);
}

} // namespace
} // namespace qb2xxemu::test
