#pragma once

#include "graphics/GraphicsState.h"
#include "graphics/LineTarget.h"

#include <cstdint>

namespace qb2xxemu {

// Round antialiased dots: the POINTS primitive, and the round ends and
// corners of wide lines and rectangles. Works on one output line.
class PointPrimitive
{
public:
    // Draws the part of the dot of radius r (1/16 pixel) centred on
    // (cx, cy) that lies on the line, within columns [left, right) and rows
    // [top, bottom).
    template <bool Trace>
    static void drawPoint(const GraphicsState& state, uint32_t r, int64_t left, int64_t top, int64_t right,
        int64_t bottom, const LineTarget& line, int64_t cx, int64_t cy);

    // The coverage profile of a dot of radius r at offset (dx, dy) from its
    // centre, in 1/256: 256 inside r − 8, falling linearly to 0 at r + 8.
    static int32_t profile(int64_t dx, int64_t dy, uint32_t r);
};

} // namespace qb2xxemu
