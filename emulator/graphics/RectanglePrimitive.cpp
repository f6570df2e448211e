#include "graphics/RectanglePrimitive.h"

#include "graphics/FragmentPipeline.h"
#include "graphics/PointPrimitive.h"

#include <algorithm>

namespace qb2xxemu {

namespace {

uint32_t withAlpha(uint32_t rgb, int64_t alpha) { return rgb | (uint32_t(std::clamp<int64_t>(alpha, 0, 255)) << 24); }

} // namespace

template <bool Trace>
void RectanglePrimitive::rectangleVertex(const GraphicsState& state, const LineTarget& line, PendingVertex& pending,
                                         int32_t x, int32_t y)
{
    if (!pending.valid) {
        pending.set(x, y);
        return;
    }
    pending.clear();
    const int64_t x0 = pending.x, y0 = pending.y;
    drawRectangle<Trace>(state, line, std::min<int64_t>(x0, x) + 8, std::min<int64_t>(y0, y) + 8,
                         std::max<int64_t>(x0, x) + 8, std::max<int64_t>(y0, y) + 8);
}

// One row that lies wholly above (or below) the inner box: the two corner
// discs beside it and the straight part between them. On the outermost row
// of the box (edgeRow) the straight part is covered by v/256 and the
// columns holding L and R mix corner and edge coverage.
template <bool Trace>
void RectanglePrimitive::drawCornerRow(const GraphicsState& state, const LineTarget& line, int64_t L, int64_t R,
                                       int64_t cornerY, bool edgeRow, int64_t v)
{
    const int64_t w = state.lineWidth;
    const int64_t sx = state.scissorX, sy = state.scissorY, sr = state.scissorRight, sb = state.scissorBottom;
    const int64_t y = line.y;
    const uint32_t a = state.color >> 24;
    const uint32_t rgb = state.color & 0x00FFFFFF;

    if (L == R) {
        PointPrimitive::drawPoint<Trace>(state, uint32_t(w), sx, sy, sr, sb, line, L - 8, cornerY - 8);
        return;
    }
    const int64_t lCol = L >> 4;
    const int64_t rEnd = (R + 15) >> 4;
    PointPrimitive::drawPoint<Trace>(state, uint32_t(w), sx, sy, std::min(sr, lCol), sb, line, L - 8, cornerY - 8);
    PointPrimitive::drawPoint<Trace>(state, uint32_t(w), std::max(sx, rEnd), sy, sr, sb, line, R - 8, cornerY - 8);

    FragmentPipeline pipeline(state, line);
    if (!edgeRow) {
        const int64_t end = std::min(sr, std::max(sx, rEnd));
        for (int64_t i = std::max(sx, std::min(sr, lCol)); i < end; ++i)
            pipeline.apply<Trace>(int32_t(i), state.color);
        return;
    }

    const int64_t fl = L - 16 * ((L + 15) >> 4) + 16;
    const int64_t fr = 16 * rEnd - R;
    auto corner = [&](int64_t i, int64_t cx) {
        return int64_t(PointPrimitive::profile(16 * i - (cx - 8), 16 * y - (cornerY - 8), uint32_t(w)));
    };
    int64_t first = std::max(sx, lCol);
    int64_t end = std::min(sr, rEnd);
    if (((L + 15) >> 4) - 1 == (R >> 4)) {
        const int64_t c = R >> 4;
        if (c >= first && c < end) {
            const int64_t coverage = corner(c, R) * fr + (16 - fr - fl) * v + corner(c, L) * fl;
            pipeline.apply<Trace>(int32_t(c), withAlpha(rgb, (a * coverage) >> 12));
        }
        return;
    }
    if (first == lCol && (L & 15) != 0 && first < end) {
        pipeline.apply<Trace>(int32_t(first), withAlpha(rgb, (a * (corner(first, L) * fl + (16 - fl) * v)) >> 12));
        ++first;
    }
    if (end == rEnd && (R & 15) != 0 && first < end) {
        --end;
        pipeline.apply<Trace>(int32_t(end), withAlpha(rgb, (a * (corner(end, R) * fr + (16 - fr) * v)) >> 12));
    }
    const uint32_t inner = withAlpha(rgb, (a * v) >> 8);
    for (int64_t i = first; i < end; ++i)
        pipeline.apply<Trace>(int32_t(i), inner);
}

template <bool Trace>
void RectanglePrimitive::drawRectangle(const GraphicsState& state, const LineTarget& line, int64_t L, int64_t T,
                                       int64_t R, int64_t B)
{
    const int64_t w = state.lineWidth;
    const int64_t sx = state.scissorX, sy = state.scissorY, sr = state.scissorRight, sb = state.scissorBottom;
    const int64_t y = line.y;
    const int64_t oL = L - w, oT = T - w, oR = R + w, oB = B + w;
    const int64_t c0 = oL >> 4, c1 = (oR + 15) >> 4;
    const int64_t r0 = oT >> 4, r1 = (oB + 15) >> 4;
    if (y < std::max(sy, r0) || y >= std::min(sb, r1))
        return;
    if (oR == oL || oB == oT)
        return;

    const int64_t a = state.color >> 24;
    const uint32_t rgb = state.color & 0x00FFFFFF;
    const int64_t lx = oR - 16 * c1 + 16;
    const int64_t ly = oB - 16 * r1 + 16;
    const int64_t topPart = 16 - (oT & 15);
    const int64_t leftPart = 16 - (oL & 15);
    FragmentPipeline pipeline(state, line);

    if (c1 - c0 == 1) {
        if (c0 < sx || c1 > sr)
            return;
        const int64_t wd = oR - oL;
        int64_t alpha;
        if (r1 - r0 == 1)
            alpha = (a * (oB - oT) * wd) >> 8;
        else if (y == r0 && (oT & 15) != 0)
            alpha = (topPart * a * wd) >> 8;
        else if (y == r1 - 1 && ly < 16)
            alpha = (a * ly * wd) >> 8;
        else
            alpha = (a * wd) >> 4;
        pipeline.apply<Trace>(int32_t(c0), withAlpha(rgb, alpha));
        return;
    }

    // The columns of the outer box inside the scissor: the first and last
    // column with their own alphas when they are not clipped and are
    // marked, then the columns between with `inner`.
    auto span = [&](bool firstSpecial, int64_t firstAlpha, bool lastSpecial, int64_t lastAlpha, uint32_t inner) {
        int64_t first = std::max(c0, sx);
        int64_t end = std::min(c1, sr);
        if (first == c0 && firstSpecial && first < end) {
            pipeline.apply<Trace>(int32_t(first), withAlpha(rgb, firstAlpha));
            ++first;
        }
        if (end == c1 && lastSpecial && first < end) {
            --end;
            pipeline.apply<Trace>(int32_t(end), withAlpha(rgb, lastAlpha));
        }
        for (int64_t i = first; i < end; ++i)
            pipeline.apply<Trace>(int32_t(i), inner);
    };

    if (r1 - r0 == 1) {
        const int64_t h = oB - oT;
        span((oL & 15) != 0, (a * leftPart * h) >> 8, lx <= 15, (a * lx * h) >> 8, withAlpha(rgb, (a * h) >> 4));
        return;
    }

    if (w <= 15) {
        int64_t dv = 16;
        if (y == r0 && (oT & 15) != 0)
            dv = topPart;
        else if (y == r1 - 1 && ly < 16)
            dv = ly;
        const int64_t inner = dv == 16 ? (a * w) >> 4 : (a * dv * w) >> 8;
        span((oL & 15) != 0, (a * leftPart * dv * w) >> 12, lx <= 15, (a * dv * lx * w) >> 12,
             withAlpha(rgb, inner));
        return;
    }

    if (L == R && T == B) {
        PointPrimitive::drawPoint<Trace>(state, uint32_t(w), sx, sy, sr, sb, line, L - 8, T - 8);
        return;
    }
    if (y < (T >> 4)) {
        drawCornerRow<Trace>(state, line, L, R, T, y == r0, topPart * 16);
        return;
    }
    if (y >= ((B + 15) >> 4)) {
        drawCornerRow<Trace>(state, line, L, R, B, y == r1 - 1, ly * 16);
        return;
    }

    const int64_t ty = (y == (T >> 4) && (T & 15) != 0) ? (T & 15) : 0;
    const int64_t by = (y == (B >> 4) && (B & 15) != 0) ? 16 - (B & 15) : 0;
    const int64_t m = 16 - ty - by;
    auto corner = [&](int64_t i, int64_t cx, int64_t cy) {
        return int64_t(PointPrimitive::profile(16 * i - (cx - 8), 16 * y - (cy - 8), uint32_t(w)));
    };
    int64_t leftCoverage = leftPart * m * 16;
    if (ty)
        leftCoverage += corner(c0, L, T) * ty;
    if (by)
        leftCoverage += corner(c0, L, B) * by;
    int64_t rightCoverage = lx * m * 16;
    if (ty)
        rightCoverage += corner(c1 - 1, R, T) * ty;
    if (by)
        rightCoverage += corner(c1 - 1, R, B) * by;
    span(true, (a * leftCoverage) >> 12, true, (a * rightCoverage) >> 12, state.color);
}

template void RectanglePrimitive::rectangleVertex<false>(const GraphicsState&, const LineTarget&, PendingVertex&,
                                                         int32_t, int32_t);
template void RectanglePrimitive::rectangleVertex<true>(const GraphicsState&, const LineTarget&, PendingVertex&,
                                                        int32_t, int32_t);
template void RectanglePrimitive::drawRectangle<false>(const GraphicsState&, const LineTarget&, int64_t, int64_t,
                                                       int64_t, int64_t);
template void RectanglePrimitive::drawRectangle<true>(const GraphicsState&, const LineTarget&, int64_t, int64_t,
                                                      int64_t, int64_t);

} // namespace qb2xxemu
