#pragma once

#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "texels are read as little-endian host words");

namespace qb2xxemu {

// The memory a bitmap's texels are read from: the 4 MB chip memory, or the
// contents of the attached flash device. Every read is bounded by its size.
struct BitmapMemory
{
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    bool inFlash = false;

    bool holds(uint64_t address, uint64_t count) const { return address < size && count <= size - address; }
    // Chip memory changes under the renderer (the host and the coprocessor
    // write it meanwhile), so bytes are loaded as relaxed atomics, like the
    // Memory's own direct paths.
    uint32_t byte(uint64_t address) const { return __atomic_load_n(data + address, __ATOMIC_RELAXED); }
    // Little-endian: one load where the two bytes form an aligned halfword.
    uint32_t word16(uint64_t address) const
    {
        const uint8_t* at = data + address;
        if ((reinterpret_cast<uintptr_t>(at) & 1) == 0)
            return __atomic_load_n(reinterpret_cast<const uint16_t*>(at), __ATOMIC_RELAXED);
        return byte(address) | byte(address + 1) << 8;
    }
    uint32_t word32(uint64_t address) const { return word16(address) | word16(address + 2) << 16; }
};

} // namespace qb2xxemu
