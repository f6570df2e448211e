#pragma once

#include "graphics/BitmapFormat.h"

#include <cstdint>

namespace qb2xxemu {

// One bitmap handle: where its texels lie, how they are laid out and how
// large the drawn rectangle is. The first two generations leave
// extFormat and swizzle unused.
struct BitmapInfo
{
    // Channel selectors in the order alpha, red, green, blue: 5, 2, 3, 4.
    static constexpr uint32_t IdentitySwizzle = 0x05020304;

    uint32_t source = 0;
    uint32_t format = 0;
    uint32_t layoutPixelHeight = 0;
    uint32_t layoutStride = 0;
    uint32_t layoutHeight = 0;
    uint32_t filter = 0;
    uint32_t wrapX = 0;
    uint32_t wrapY = 0;
    uint32_t sizeWidth = 0;
    uint32_t sizeHeight = 0;
    uint32_t extFormat = 0;
    uint32_t swizzle = IdentitySwizzle;

    // The format code in force: extFormat when format says EXTENDED, else
    // format.
    uint32_t effectiveFormat() const { return format == BitmapFormat::EXTENDED ? extFormat : format; }

    bool operator==(const BitmapInfo& o) const
    {
        return source == o.source && format == o.format && layoutPixelHeight == o.layoutPixelHeight
            && layoutStride == o.layoutStride && layoutHeight == o.layoutHeight && filter == o.filter
            && wrapX == o.wrapX && wrapY == o.wrapY && sizeWidth == o.sizeWidth && sizeHeight == o.sizeHeight
            && extFormat == o.extFormat && swizzle == o.swizzle;
    }
    bool operator!=(const BitmapInfo& o) const { return !(*this == o); }
};

} // namespace qb2xxemu
