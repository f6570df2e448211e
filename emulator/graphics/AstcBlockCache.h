#pragma once

#include "graphics/AstcPreparedBlock.h"

#include <cstdint>

namespace qb2xxemu {

// The last ASTC block the texel fetch decoded on the current line, keyed by
// its place (which memory, chip or flash, and the byte address) and by the
// footprint it was decoded with. Neighbouring pixels and filter taps mostly
// fall into the same block, so it is decoded once for all of them.
struct AstcBlockCache
{
    bool valid = false;
    bool inFlash = false;
    uint64_t address = 0;
    uint32_t format = 0; // the ASTC code, which names the footprint
    uint64_t decodeCount = 0; // blocks decoded, for tests and measurements
    AstcPreparedBlock block; // texels are made from it as the line asks for them

    void clear() { valid = false; }
    bool holds(bool flash, uint64_t at, uint32_t code) const
    {
        return valid && inFlash == flash && address == at && format == code;
    }
};

} // namespace qb2xxemu
