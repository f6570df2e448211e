/*
 * Checks that the font region fits, then patches it into the caller's ROM buffer.
 */
#include "core/RomFontImage.h"

#include <cstring>

namespace qb2xxemu {

bool RomFontImage::writeInto(uint8_t* rom, std::size_t size) const
{
    // Summed in 64 bits, so a large offset cannot wrap past the check.
    if (size != romSize || offset + uint64_t(this->size) > uint64_t(romSize) - 4)
        return false;
    std::memcpy(rom + offset, bytes, this->size);
    const uint32_t table = tableAddress;
    std::memcpy(rom + romSize - 4, &table, 4);
    return true;
}

} // namespace qb2xxemu
