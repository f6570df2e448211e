#pragma once

#include <cstdint>

namespace qb2xxemu {

// The rasterizer's fixed-point units. Vertex positions, line widths and
// point radii are in subpixels, sixteenths of a pixel; a pixel's centre is
// half a pixel in from its top left corner. Coverage is counted in the same
// unit: a pixel's area is Subpixel::Area (256), and an area weighted by a
// further sixteenth is Subpixel::Area * PerPixel (4096, WeightedAreaShift).
struct Subpixel
{
    static constexpr int Shift = 4;
    static constexpr int64_t PerPixel = int64_t(1) << Shift;
    static constexpr int64_t Mask = PerPixel - 1;
    static constexpr int64_t Half = PerPixel / 2;
    static constexpr int AreaShift = 2 * Shift;
    static constexpr int64_t Area = int64_t(1) << AreaShift;
    static constexpr int WeightedAreaShift = 3 * Shift;

    // The pixel holding subpixel position s.
    static constexpr int64_t pixelOf(int64_t s) { return s >> Shift; }
    // The first pixel that starts at or after s: one past the last pixel an
    // edge at s reaches into.
    static constexpr int64_t pixelEndOf(int64_t s) { return (s + Mask) >> Shift; }
    // How far into its pixel s lies, in subpixels.
    static constexpr int64_t within(int64_t s) { return s & Mask; }
    // The subpixel position where pixel p starts.
    static constexpr int64_t startOf(int64_t p) { return PerPixel * p; }
};

} // namespace qb2xxemu
