#include "graphics/LinePrimitive.h"

#include "graphics/FragmentPipeline.h"
#include "graphics/PointPrimitive.h"
#include "graphics/RectanglePrimitive.h"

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
int64_t mulDiv(int64_t a, int64_t b, int64_t d) { return saturate(__int128(a) * b / d); }

// The first column whose sample position is at or right of v (1/256 pixel).
int64_t firstColumn(int64_t v) { return (v + 255) >> 8; }

uint32_t clampAlpha(int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, 255)); }

} // namespace

template <bool Trace>
void LinePrimitive::drawOrdered(const GraphicsState& state, const LineTarget& line, int32_t px, int32_t py,
                                int32_t x, int32_t y)
{
    if (y < py)
        drawLine<Trace>(state, line, x, y, px, py);
    else
        drawLine<Trace>(state, line, px, py, x, y);
}

template <bool Trace>
void LinePrimitive::lineVertex(const GraphicsState& state, const LineTarget& line, PendingVertex& pending,
                               int32_t x, int32_t y)
{
    if (!pending.valid) {
        pending.set(x, y);
        return;
    }
    pending.clear();
    drawOrdered<Trace>(state, line, pending.x, pending.y, x, y);
}

template <bool Trace>
void LinePrimitive::lineStripVertex(const GraphicsState& state, const LineTarget& line, PendingVertex& pending,
                                    int32_t x, int32_t y)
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
void LinePrimitive::drawLine(const GraphicsState& state, const LineTarget& line, int64_t x0, int64_t y0, int64_t x1,
                             int64_t y1)
{
    const int64_t y = line.y;
    const int64_t w = state.lineWidth;
    const int64_t sx = state.scissorX;
    const int64_t sy = state.scissorY;
    const int64_t sr = state.scissorRight;
    const int64_t sb = state.scissorBottom;
    if (y < std::max(sy, (y0 - w + 8) >> 4) || y >= std::min(sb, (y1 + w + 23) >> 4))
        return;

    if (x0 == x1 && y0 == y1)
        PointPrimitive::drawPoint<Trace>(state, uint32_t(w), sx, sy, sr, sb, line, x0, y0);
    if (x0 == x1 || y0 == y1) {
        RectanglePrimitive::drawRectangle<Trace>(state, line, std::min(x0, x1) + 8, y0 + 8, std::max(x0, x1) + 8,
                                                 y1 + 8);
        return;
    }

    const int64_t X0 = 16 * x0, Y0 = 16 * y0, X1 = 16 * x1, Y1 = 16 * y1;
    const int64_t dx = X1 - X0;
    const int64_t dy = Y1 - Y0;
    const unsigned __int128 sum = (unsigned __int128)(__int128(dx) * dx) + (unsigned __int128)(__int128(dy) * dy);
    const int64_t len = int64_t(std::sqrt(double(sum)));
    const int64_t sample = 256 * y;
    const int64_t t = saturate(X0 + __int128(dx) * (sample - Y0) / dy);
    const int64_t ps = saturate(X0 + __int128(sample - Y0) * dy / -dx);
    const int64_t pe = saturate(X1 + __int128(sample - Y1) * dy / -dx);
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t u = mulDiv(len, 128, adx);
    const int64_t xm = std::min(ps, pe);
    const int64_t vm = std::max(ps, pe);
    const int64_t u2 = 2 * u;
    const int64_t leftZoneEnd = firstColumn(xm + u);
    const int64_t rightZoneStart = firstColumn(vm - u);

    const uint32_t a = state.color >> 24;
    const uint32_t rgb = state.color & 0x00FFFFFF;
    FragmentPipeline pipeline(state, line);

    if (w <= 8) {
        const int64_t lo = mulDiv(len, 256, dy);
        const int64_t first = std::max({sx, firstColumn(t - lo), firstColumn(xm - u)});
        const int64_t end = std::min({sr, firstColumn(t + lo), firstColumn(vm + u)});
        for (int64_t i = first; i < end; ++i) {
            const int64_t p = 256 * i;
            const int64_t v = std::min((p - (t - lo)) * 256 / lo, (t - p) * 256 / lo + 256);
            int64_t alpha;
            if (i < leftZoneEnd || i >= rightZoneStart) {
                const int64_t e = std::min((p - (xm - u)) * 256 / u2, ((vm - u) - p) * 256 / u2 + 256);
                alpha = (int64_t(a) * w * e * v) >> 19;
            } else {
                alpha = (int64_t(a) * w * v) >> 11;
            }
            pipeline.apply<Trace>(int32_t(i), rgb | (clampAlpha(alpha) << 24));
        }
        return;
    }

    const int64_t lo = mulDiv(len, 16 * w + 128, dy);
    const int64_t bc = mulDiv(len, 16 * w - 128, dy);
    const int64_t ramp = lo - bc;
    const int64_t slabFirst = std::max(sx, firstColumn(xm - u));
    const int64_t slabEnd = std::min(sr, firstColumn(vm + u));
    // The left and right ends of the segment, as vertices.
    const bool firstIsLeft = x0 < x1;
    const int64_t lx = firstIsLeft ? x0 : x1, ly = firstIsLeft ? y0 : y1;
    const int64_t rx = firstIsLeft ? x1 : x0, ry = firstIsLeft ? y1 : y0;

    auto rampFragment = [&](int64_t i, int64_t body) {
        const int64_t p = 256 * i;
        const int64_t g = i < leftZoneEnd ? ((xm - u) - p) * 256 / u2 + 256 : 0;
        const int64_t k = i >= rightZoneStart ? (p - (vm - u)) * 256 / u2 : 0;
        const int64_t cl = g ? PointPrimitive::profile(16 * i - lx, 16 * y - ly, uint32_t(w)) : 0;
        const int64_t cr = k ? PointPrimitive::profile(16 * i - rx, 16 * y - ry, uint32_t(w)) : 0;
        const int64_t combined = std::clamp<int64_t>(cr * k + (256 - k - g) * body + cl * g, 0, 65536);
        pipeline.apply<Trace>(int32_t(i), rgb | (clampAlpha((int64_t(a) * combined) >> 16) << 24));
    };

    const int64_t leftRampEnd = std::min(slabEnd, firstColumn(t - bc));
    for (int64_t i = std::max(slabFirst, firstColumn(t - lo)); i < leftRampEnd; ++i)
        rampFragment(i, (256 * i - (t - lo)) * 256 / ramp);
    const int64_t middleEnd = std::min(slabEnd, firstColumn(t + bc));
    for (int64_t i = std::max(slabFirst, firstColumn(t - bc)); i < middleEnd; ++i)
        pipeline.apply<Trace>(int32_t(i), state.color);
    const int64_t rightRampEnd = std::min(slabEnd, firstColumn(t + lo));
    for (int64_t i = std::max(slabFirst, firstColumn(t + bc)); i < rightRampEnd; ++i)
        rampFragment(i, ((t + bc) - 256 * i) * 256 / ramp + 256);

    const int64_t leftCut = std::min(sr, firstColumn(xm - u));
    const int64_t rightCut = std::max(sx, firstColumn(vm + u));
    if (ps < pe) {
        PointPrimitive::drawPoint<Trace>(state, uint32_t(w), sx, sy, leftCut, sb, line, x0, y0);
        PointPrimitive::drawPoint<Trace>(state, uint32_t(w), rightCut, sy, sr, sb, line, x1, y1);
    } else {
        PointPrimitive::drawPoint<Trace>(state, uint32_t(w), rightCut, sy, sr, sb, line, x0, y0);
        PointPrimitive::drawPoint<Trace>(state, uint32_t(w), sx, sy, leftCut, sb, line, x1, y1);
    }
}

template void LinePrimitive::lineVertex<false>(const GraphicsState&, const LineTarget&, PendingVertex&, int32_t,
                                               int32_t);
template void LinePrimitive::lineVertex<true>(const GraphicsState&, const LineTarget&, PendingVertex&, int32_t,
                                              int32_t);
template void LinePrimitive::lineStripVertex<false>(const GraphicsState&, const LineTarget&, PendingVertex&, int32_t,
                                                    int32_t);
template void LinePrimitive::lineStripVertex<true>(const GraphicsState&, const LineTarget&, PendingVertex&, int32_t,
                                                   int32_t);
template void LinePrimitive::drawLine<false>(const GraphicsState&, const LineTarget&, int64_t, int64_t, int64_t,
                                             int64_t);
template void LinePrimitive::drawLine<true>(const GraphicsState&, const LineTarget&, int64_t, int64_t, int64_t,
                                            int64_t);

} // namespace qb2xxemu
