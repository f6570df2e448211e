#include "graphics/LinePrimitive.h"

#include "graphics/FragmentPipeline.h"
#include "graphics/PointPrimitive.h"
#include "graphics/RectanglePrimitive.h"
#include "graphics/Subpixel.h"

#include <algorithm>
#include <cmath>

namespace qb2xxemu {

namespace {

// Positions far outside any line are held at this bound, which keeps the
// per-pixel arithmetic inside 64 bits; real coordinates never come near it.
constexpr int64_t FarAway = int64_t(1) << 50;

int64_t saturate(__int128 v)
{
    if (v > FarAway)
        return FarAway;
    if (v < -FarAway)
        return -FarAway;
    return int64_t(v);
}

// a·b/d with the product formed wide enough never to overflow.
int64_t mulDiv(int64_t a, int64_t b, int64_t d)
{
    return saturate(__int128(a) * b / d);
}

// Sloped lines are worked out in fine units, 1/256 pixel (subpixels times
// 16), so that slopes and the coverage ramps keep their precision. Coverage
// values are in 1/256 as well.
constexpr int FineShift = 2 * Subpixel::Shift;
constexpr int64_t FinePerPixel = int64_t(1) << FineShift;
constexpr int64_t FineHalf = FinePerPixel / 2;
// The coverage of a line no wider than half a pixel: the width covers
// 2·width/16 of a pixel, and the across-coverage counts in 1/256.
constexpr int ThinCoverShift = FineShift + Subpixel::Shift - 1;

// The first column whose sample position is at or right of v (fine units).
int64_t firstColumn(int64_t v)
{
    return (v + FinePerPixel - 1) >> FineShift;
}

uint32_t clampAlpha(int64_t v)
{
    return uint32_t(std::clamp<int64_t>(v, 0, 255));
}

} // namespace

template <bool Trace>
void LinePrimitive::drawOrdered(
    const GraphicsState& state, const LineTarget& line, int32_t px, int32_t py, int32_t x, int32_t y)
{
    if (y < py)
        drawLine<Trace>(state, line, x, y, px, py);
    else
        drawLine<Trace>(state, line, px, py, x, y);
}

template <bool Trace>
void LinePrimitive::lineVertex(
    const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y)
{
    if (!pending.valid) {
        pending.set(x, y);
        return;
    }
    pending.clear();
    drawOrdered<Trace>(state, line, pending.x, pending.y, x, y);
}

template <bool Trace>
void LinePrimitive::lineStripVertex(
    const GraphicsState& state, const LineTarget& line, PendingVertex& pending, int32_t x, int32_t y)
{
    if (!pending.valid) {
        pending.set(x, y);
        return;
    }
    const int32_t px = pending.x;
    const int32_t py = pending.y;
    pending.set(x, y);
    drawOrdered<Trace>(state, line, px, py, x, y);
}

template <bool Trace>
void LinePrimitive::drawLine(
    const GraphicsState& state, const LineTarget& line, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    const int64_t row = line.y;
    const int64_t width = state.lineWidth;
    const int64_t clipLeft = state.scissorX;
    const int64_t clipTop = state.scissorY;
    const int64_t clipRight = state.scissorRight;
    const int64_t clipBottom = state.scissorBottom;
    if (row < std::max(clipTop, Subpixel::pixelOf(y0 - width + Subpixel::Half))
        || row >= std::min(clipBottom, Subpixel::pixelEndOf(y1 + width + Subpixel::Half)))
        return;

    if (x0 == x1 && y0 == y1)
        PointPrimitive::drawPoint<Trace>(
            state, uint32_t(width), clipLeft, clipTop, clipRight, clipBottom, line, x0, y0);
    if (x0 == x1 || y0 == y1) {
        RectanglePrimitive::drawRectangle<Trace>(state, line, std::min(x0, x1) + Subpixel::Half, y0 + Subpixel::Half,
            std::max(x0, x1) + Subpixel::Half, y1 + Subpixel::Half);
        return;
    }

    // The ends in fine units.
    const int64_t fineX0 = Subpixel::PerPixel * x0, fineY0 = Subpixel::PerPixel * y0;
    const int64_t fineX1 = Subpixel::PerPixel * x1, fineY1 = Subpixel::PerPixel * y1;
    const int64_t dx = fineX1 - fineX0;
    const int64_t dy = fineY1 - fineY0;
    const unsigned __int128 sum = (unsigned __int128)(__int128(dx) * dx) + (unsigned __int128)(__int128(dy) * dy);
    const int64_t length = int64_t(std::sqrt(double(sum)));
    const int64_t sampleY = FinePerPixel * row;
    // Where the centre line crosses the row, and where the lines through
    // each end at right angles to the segment (the cap lines) cross it.
    const int64_t centreX = saturate(fineX0 + __int128(dx) * (sampleY - fineY0) / dy);
    const int64_t startCapX = saturate(fineX0 + __int128(sampleY - fineY0) * dy / -dx);
    const int64_t endCapX = saturate(fineX1 + __int128(sampleY - fineY1) * dy / -dx);
    const int64_t absDx = dx < 0 ? -dx : dx;
    // Half the horizontal run over which a cap line's coverage ramps.
    const int64_t capRamp = mulDiv(length, FineHalf, absDx);
    const int64_t leftCapX = std::min(startCapX, endCapX);
    const int64_t rightCapX = std::max(startCapX, endCapX);
    const int64_t capRampWidth = 2 * capRamp;
    const int64_t leftZoneEnd = firstColumn(leftCapX + capRamp);
    const int64_t rightZoneStart = firstColumn(rightCapX - capRamp);

    const uint32_t alpha = state.color >> 24;
    const uint32_t rgb = state.color & 0x00FFFFFF;
    FragmentPipeline pipeline(state, line);

    if (width <= Subpixel::Half) {
        // Half the horizontal extent of a one-pixel-wide band along the line.
        const int64_t halfSpan = mulDiv(length, FinePerPixel, dy);
        const int64_t first = std::max({clipLeft, firstColumn(centreX - halfSpan), firstColumn(leftCapX - capRamp)});
        const int64_t end = std::min({clipRight, firstColumn(centreX + halfSpan), firstColumn(rightCapX + capRamp)});
        for (int64_t i = first; i < end; ++i) {
            const int64_t sampleX = FinePerPixel * i;
            const int64_t across = std::min((sampleX - (centreX - halfSpan)) * FinePerPixel / halfSpan,
                (centreX - sampleX) * FinePerPixel / halfSpan + FinePerPixel);
            int64_t fragmentAlpha;
            if (i < leftZoneEnd || i >= rightZoneStart) {
                const int64_t along = std::min((sampleX - (leftCapX - capRamp)) * FinePerPixel / capRampWidth,
                    ((rightCapX - capRamp) - sampleX) * FinePerPixel / capRampWidth + FinePerPixel);
                fragmentAlpha = (int64_t(alpha) * width * along * across) >> (ThinCoverShift + FineShift);
            } else {
                fragmentAlpha = (int64_t(alpha) * width * across) >> ThinCoverShift;
            }
            pipeline.apply<Trace>(int32_t(i), rgb | (clampAlpha(fragmentAlpha) << 24));
        }
        return;
    }

    // Half the horizontal extent of the line's outer edge (coverage starts)
    // and of its fully covered core.
    const int64_t outerHalf = mulDiv(length, Subpixel::PerPixel * width + FineHalf, dy);
    const int64_t coreHalf = mulDiv(length, Subpixel::PerPixel * width - FineHalf, dy);
    const int64_t ramp = outerHalf - coreHalf;
    const int64_t slabFirst = std::max(clipLeft, firstColumn(leftCapX - capRamp));
    const int64_t slabEnd = std::min(clipRight, firstColumn(rightCapX + capRamp));
    // The left and right ends of the segment, as vertices.
    const bool firstIsLeft = x0 < x1;
    const int64_t leftX = firstIsLeft ? x0 : x1, leftY = firstIsLeft ? y0 : y1;
    const int64_t rightX = firstIsLeft ? x1 : x0, rightY = firstIsLeft ? y1 : y0;

    // A column on the edge ramp: `body` is the ramp's coverage; near the
    // ends it mixes with the round caps by how far past the cap line the
    // column lies.
    auto rampFragment = [&](int64_t i, int64_t body) {
        const int64_t sampleX = FinePerPixel * i;
        const int64_t leftWeight
            = i < leftZoneEnd ? ((leftCapX - capRamp) - sampleX) * FinePerPixel / capRampWidth + FinePerPixel : 0;
        const int64_t rightWeight
            = i >= rightZoneStart ? (sampleX - (rightCapX - capRamp)) * FinePerPixel / capRampWidth : 0;
        const int64_t leftCap = leftWeight
            ? PointPrimitive::profile(Subpixel::startOf(i) - leftX, Subpixel::startOf(row) - leftY, uint32_t(width))
            : 0;
        const int64_t rightCap = rightWeight
            ? PointPrimitive::profile(Subpixel::startOf(i) - rightX, Subpixel::startOf(row) - rightY, uint32_t(width))
            : 0;
        const int64_t combined = std::clamp<int64_t>(
            rightCap * rightWeight + (FinePerPixel - rightWeight - leftWeight) * body + leftCap * leftWeight, 0,
            FinePerPixel * FinePerPixel);
        pipeline.apply<Trace>(int32_t(i), rgb | (clampAlpha((int64_t(alpha) * combined) >> (2 * FineShift)) << 24));
    };

    const int64_t leftRampEnd = std::min(slabEnd, firstColumn(centreX - coreHalf));
    for (int64_t i = std::max(slabFirst, firstColumn(centreX - outerHalf)); i < leftRampEnd; ++i)
        rampFragment(i, (FinePerPixel * i - (centreX - outerHalf)) * FinePerPixel / ramp);
    const int64_t middleEnd = std::min(slabEnd, firstColumn(centreX + coreHalf));
    pipeline.applyRun<Trace>(std::max(slabFirst, firstColumn(centreX - coreHalf)), middleEnd, state.color);
    const int64_t rightRampEnd = std::min(slabEnd, firstColumn(centreX + outerHalf));
    for (int64_t i = std::max(slabFirst, firstColumn(centreX + coreHalf)); i < rightRampEnd; ++i)
        rampFragment(i, ((centreX + coreHalf) - FinePerPixel * i) * FinePerPixel / ramp + FinePerPixel);

    // The round caps beyond the cap lines.
    const int64_t leftCut = std::min(clipRight, firstColumn(leftCapX - capRamp));
    const int64_t rightCut = std::max(clipLeft, firstColumn(rightCapX + capRamp));
    if (startCapX < endCapX) {
        PointPrimitive::drawPoint<Trace>(state, uint32_t(width), clipLeft, clipTop, leftCut, clipBottom, line, x0, y0);
        PointPrimitive::drawPoint<Trace>(
            state, uint32_t(width), rightCut, clipTop, clipRight, clipBottom, line, x1, y1);
    } else {
        PointPrimitive::drawPoint<Trace>(
            state, uint32_t(width), rightCut, clipTop, clipRight, clipBottom, line, x0, y0);
        PointPrimitive::drawPoint<Trace>(state, uint32_t(width), clipLeft, clipTop, leftCut, clipBottom, line, x1, y1);
    }
}

template void LinePrimitive::lineVertex<false>(
    const GraphicsState&, const LineTarget&, PendingVertex&, int32_t, int32_t);
template void LinePrimitive::lineVertex<true>(
    const GraphicsState&, const LineTarget&, PendingVertex&, int32_t, int32_t);
template void LinePrimitive::lineStripVertex<false>(
    const GraphicsState&, const LineTarget&, PendingVertex&, int32_t, int32_t);
template void LinePrimitive::lineStripVertex<true>(
    const GraphicsState&, const LineTarget&, PendingVertex&, int32_t, int32_t);
template void LinePrimitive::drawLine<false>(
    const GraphicsState&, const LineTarget&, int64_t, int64_t, int64_t, int64_t);
template void LinePrimitive::drawLine<true>(
    const GraphicsState&, const LineTarget&, int64_t, int64_t, int64_t, int64_t);

} // namespace qb2xxemu
