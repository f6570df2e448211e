/*
 * Checks which pixels a point covers, and how strongly, by drawing one line at a time into a
 * LineCanvas and comparing the alphas of its 64 columns. Centres and radii are in sixteenths of a
 * pixel, so 160 is pixel 10. The scissor is taken from the canvas state at each draw, which lets a
 * test change it between calls.
 */
#include "LineCanvas.h"

#include "graphics/PointPrimitive.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb2xxemu::test {
namespace {

// Alphas of columns [from, to] of line y for one point; -1 = no fragment.
std::vector<int> pointRow(LineCanvas& canvas, uint32_t r, int32_t cx, int32_t cy, int32_t y, int from, int to)
{
    // A reference, so the lambda sees the scissor as the test last set it.
    const GraphicsState& s = canvas.state;
    auto all = canvas.alphas(y, [&](const LineTarget& line) {
        PointPrimitive::drawPoint<false>(s, r, s.scissorX, s.scissorY, s.scissorRight, s.scissorBottom, line, cx, cy);
    });
    // Both ends are inclusive, hence the + 1: from 8 to 12 gives five values.
    return std::vector<int>(all.begin() + from, all.begin() + to + 1);
}

struct PointCase
{
    // In sixteenths of a pixel, like the centre: radius 40 around 168 spans 128 to 208, which is
    // columns 8 to 13.
    uint32_t radius;
    int32_t cx, cy, y;
    int from, to;
    // Must hold to - from + 1 values. An alpha of 0 is still a fragment and differs from -1.
    std::vector<int> alphas;
};

TEST(PointPrimitive, CoverageOfDotsOfSeveralRadii)
{
    const std::vector<PointCase> cases = {
        // Radius 16 on pixel (10, 10): lines 9 to 11.
        {16, 160, 160, 10, 8, 12, {-1, 127, 255, 127, -1}},
        {16, 160, 160, 9, 8, 12, {-1, 21, 127, 21, -1}},
        {16, 160, 160, 11, 8, 12, {-1, 21, 127, 21, -1}},
        {16, 160, 160, 8, 0, 63, std::vector<int>(64, -1)},
        {16, 160, 160, 12, 0, 63, std::vector<int>(64, -1)},
        // Radius 4: a fainter centre and alpha-0 fringe.
        {4, 160, 160, 10, 8, 12, {-1, 0, 127, 0, -1}},
        {4, 160, 160, 11, 9, 11, {-1, 0, -1}},
        // Radius 0: only the centre pixel, alpha 0.
        {0, 160, 160, 10, 8, 12, {-1, -1, 0, -1, -1}},
        {0, 160, 160, 9, 0, 63, std::vector<int>(64, -1)},
        // Radius 40 on the middle of pixel 10.5.
        {40, 168, 168, 10, 7, 14, {-1, 115, 255, 255, 255, 255, 115, -1}},
    };
    for (const PointCase& c : cases) {
        LineCanvas canvas;
        EXPECT_EQ(pointRow(canvas, c.radius, c.cx, c.cy, c.y, c.from, c.to), c.alphas)
            << "radius " << c.radius << " line " << c.y;
    }
}

TEST(PointPrimitive, ScissorClipsWithoutChangingCoverage)
{
    LineCanvas canvas;
    // The right edge is exclusive: 10 and 11 leave only column 10, which must keep the 255 and 127
    // of the unclipped point.
    canvas.state.scissorX = 10;
    canvas.state.scissorRight = 11;
    EXPECT_EQ(pointRow(canvas, 16, 160, 160, 10, 8, 12), (std::vector<int>{-1, -1, 255, -1, -1}));
    EXPECT_EQ(pointRow(canvas, 16, 160, 160, 9, 8, 12), (std::vector<int>{-1, -1, 127, -1, -1}));
    canvas.state.scissorY = 10;
    EXPECT_EQ(pointRow(canvas, 16, 160, 160, 9, 0, 63), std::vector<int>(64, -1));
}

TEST(PointPrimitive, TagOnlyPassTagsTheOuterRing)
{
    LineCanvas canvas;
    // With no colour channel written, the tag is the only trace of the point. All nine pixels of
    // the 3 x 3 box must get it, even the corners, where coverage is just 21.
    canvas.state.colorWriteMask = 0;
    canvas.state.tag = 7;
    const GraphicsState& s = canvas.state;
    for (int y : {8, 9, 10, 11, 12}) {
        // The canvas holds a single line, so the tags of the previous one must go first.
        canvas.reset();
        PointPrimitive::drawPoint<false>(
            s, 16, s.scissorX, s.scissorY, s.scissorRight, s.scissorBottom, canvas.line(y), 160, 160);
        for (int i = 0; i < 64; ++i) {
            const bool inBox = y >= 9 && y <= 11 && i >= 9 && i <= 11;
            EXPECT_EQ(canvas.tag[i], inBox ? 7 : 255) << i << "," << y;
            EXPECT_EQ(canvas.color[i], LineCanvas::Untouched);
        }
    }
}

TEST(PointPrimitive, FarAwayCentresDrawNothingAndDoNotOverflow)
{
    LineCanvas canvas;
    const GraphicsState& s = canvas.state;
    // INT32_MIN less the radius 8191 no longer fits 32 bits. At 100000 the nearest edge is 91809,
    // about pixel 5738, far beyond the 64 columns.
    for (int64_t c : {int64_t(INT32_MIN), int64_t(INT32_MAX), int64_t(-100000), int64_t(100000)}) {
        auto all = canvas.alphas(10, [&](const LineTarget& line) {
            PointPrimitive::drawPoint<false>(
                s, 8191, s.scissorX, s.scissorY, s.scissorRight, s.scissorBottom, line, c, c);
        });
        EXPECT_EQ(all, std::vector<int>(64, -1));
    }
}

} // namespace
} // namespace qb2xxemu::test
