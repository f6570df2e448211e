#pragma once

#include <cstddef>
#include <cstdint>

namespace qb2xxemu {

// The built-in coprocessor firmware images, assembled from firmware/ at
// build time: one for the third generation, one for the second, and two for
// the first (mode 0x801, and the other first-generation modes).
class CoprocessorFirmware
{
public:
    struct Image
    {
        const uint16_t* words;
        size_t count;
    };
    // The image for a chip mode; an empty image for a mode no build accepts.
    static Image builtin(int mode);
};

} // namespace qb2xxemu
