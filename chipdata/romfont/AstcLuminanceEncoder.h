#pragma once

#include <cstdint>

namespace romfont {

// A small ASTC encoder for coverage masks: every block becomes either a
// void-extent block (all texels equal) or a single-partition block with
// luminance endpoints (endpoint mode 0) and plain-bit weights. It tries the
// weight grids the footprint permits, refines the weights of the best ones,
// and checks the chosen block by decoding it with the emulator's decoder.
class AstcLuminanceEncoder
{
public:
    struct Result
    {
        uint8_t block[16];
        uint64_t squaredError; // against the coverage, after decoding
        bool verified; // the decoder gave what the encoder expected
    };

    // coverage: width * height values, row by row; luminance of each texel.
    static Result encode(int width, int height, const uint8_t* coverage);

    // The 8-bit channel the chip shows for a decoded 16-bit value.
    static int channelOf(int value16);
};

} // namespace romfont
