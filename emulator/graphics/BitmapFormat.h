#pragma once

#include <cstdint>

namespace qb2xxemu {

// The layout format codes of a bitmap handle. Codes 12 and 13 are unused;
// EXTENDED (third generation) defers to the handle's extended format, which
// may also be one of the ASTC codes.
struct BitmapFormat
{
    enum Code : uint32_t {
        ARGB1555 = 0,
        L1 = 1,
        L4 = 2,
        L8 = 3,
        RGB332 = 4,
        ARGB2 = 5,
        ARGB4 = 6,
        RGB565 = 7,
        PALETTED = 8,
        CHAR_8X8 = 9,
        CHAR_VGA = 10,
        BAR_GRAPH = 11,
        PALETTED565 = 14,
        PALETTED4444 = 15,
        PALETTED8 = 16,
        L2 = 17,
        EXTENDED = 31,
        ASTC_FIRST = 0x93B0,
        ASTC_LAST = 0x93BD,
    };

    // Rows of texels in one layout row of the text formats.
    static constexpr uint32_t Char8x8Rows = 8;
    static constexpr uint32_t CharVgaRows = 16;
};

} // namespace qb2xxemu
