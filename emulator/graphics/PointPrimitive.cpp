/*
 * Works out how a round dot covers the pixels of one output line and sends the columns it touches
 * to the fragment pipeline. drawPoint clips the dot to the line and the bounds, then splits its
 * columns into a solid middle run and the sloping edges on both sides. profile gives the same kind
 * of coverage for a single offset without drawing, so that rectangle corners can mix it with
 * straight edges. Distances are in sixteenths of a pixel.
 */
#include "graphics/PointPrimitive.h"

#include "graphics/FragmentPipeline.h"

#include <algorithm>
#include <cmath>

namespace qb2xxemu {

int32_t PointPrimitive::profile(int64_t dx, int64_t dy, uint32_t r)
{
    // Beyond 2^20 in either direction the distance term alone exceeds any
    // radius by far more than a pixel: nothing is covered.
    if (dx > (1 << 20) || dx < -(1 << 20) || dy > (1 << 20) || dy < -(1 << 20))
        return 0;
    const int64_t t = dx * dx + dy * dy;
    // The 256 under the root yields 16 times the distance. With r = 16 and an offset of (16, 0), n
    // is 256 - 256 + 128 = 128, so the coverage is half.
    int64_t n = int64_t(std::sqrt(256.0 * double(t))) - 16 * int64_t(r) + 128;
    n = std::clamp<int64_t>(n, 0, 256);
    return int32_t(256 - n);
}

template <bool Trace>
void PointPrimitive::drawPoint(const GraphicsState& state, uint32_t r, int64_t left, int64_t top, int64_t right,
    int64_t bottom, const LineTarget& line, int64_t cx, int64_t cy)
{
    const int64_t y = line.y;
    const int64_t radius = r;
    if (y < std::max(top, (cy - radius) >> 4) || y >= std::min(bottom, (cy + radius + 31) >> 4))
        return;
    const int64_t first = std::max(left, (cx - radius) >> 4);
    const int64_t end = std::min(right, (cx + radius + 31) >> 4);
    if (first >= end)
        return;

    const uint32_t a = state.color >> 24;
    const uint32_t rgb = state.color & 0x00FFFFFF;
    const int64_t inner = (radius - 8) * (radius - 8);
    const int64_t edge = (radius + 8) * (radius + 8);
    const int64_t outer = (radius + 16) * (radius + 16);
    // Up to radius 8 the solid part is dimmed to a * r / 8, which is also what the ramp gives
    // where the two meet: half of a for r = 4.
    const uint32_t innerAlpha = radius > 8 ? a : (a * r) >> 3;
    const int64_t dy = 16 * y - cy;
    const int64_t dy2 = dy * dy;
    FragmentPipeline pipeline(state, line);

    // The columns wholly inside the disc (t <= inner) are one run of the
    // inner alpha: those whose offset from the centre, 16·i − cx, lies
    // within ±reach.
    int64_t runFirst = first, runEnd = first;
    const int64_t room = inner - dy2;
    if (room >= 0) {
        int64_t reach = int64_t(std::sqrt(double(room)));
        // The double root may be rounded either way; the two loops settle on the exact integer
        // root, so the run holds just the columns with t <= inner.
        while (reach * reach > room)
            --reach;
        while ((reach + 1) * (reach + 1) <= room)
            ++reach;
        runFirst = std::clamp<int64_t>((cx - reach + 15) >> 4, first, end);
        runEnd = std::clamp<int64_t>(((cx + reach) >> 4) + 1, runFirst, end);
    }
    auto edgeColumns = [&](int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            const int64_t dx = 16 * i - cx;
            const int64_t t = dy2 + dx * dx;
            uint32_t alpha;
            if (t <= inner) {
                alpha = innerAlpha;
            } else if (t <= edge) {
                int64_t n = int64_t(std::sqrt(256.0 * double(t))) - 16 * (radius - 8);
                n = std::clamp<int64_t>(n, 0, 256);
                alpha = uint32_t((a * (256 - n)) >> 8);
            } else if (t <= outer) {
                // This outer ring still reaches the pipeline, with alpha 0.
                alpha = 0;
            } else {
                continue;
            }
            pipeline.apply<Trace>(int32_t(i), rgb | (alpha << 24));
        }
    };
    edgeColumns(first, runFirst);
    pipeline.applyRun<Trace>(runFirst, runEnd, rgb | (innerAlpha << 24));
    edgeColumns(runEnd, end);
}

template void PointPrimitive::drawPoint<false>(
    const GraphicsState&, uint32_t, int64_t, int64_t, int64_t, int64_t, const LineTarget&, int64_t, int64_t);
template void PointPrimitive::drawPoint<true>(
    const GraphicsState&, uint32_t, int64_t, int64_t, int64_t, int64_t, const LineTarget&, int64_t, int64_t);

} // namespace qb2xxemu
