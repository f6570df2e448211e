#pragma once

#include <cstdint>

namespace qb2xxemu {

// The decoded texels of one ASTC block, room for the largest footprint
// (12x12). Texel i is at x + width * y; channels are 0.0 .. 1.0.
struct AstcTexelBlock
{
    enum : int {
        MaxTexels = 144
    };

    float red[MaxTexels] = {};
    float green[MaxTexels] = {};
    float blue[MaxTexels] = {};
    float alpha[MaxTexels] = {};
    uint8_t error[MaxTexels] = {}; // 1 where the texel is an error texel
};

} // namespace qb2xxemu
