#pragma once

#include <cstdint>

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
    uint32_t word16(uint64_t address) const { return byte(address) | byte(address + 1) << 8; }
    uint32_t word32(uint64_t address) const { return word16(address) | word16(address + 2) << 16; }
};

} // namespace qb2xxemu
