#pragma once

#include <cstdint>

namespace qb2xxemu {

// The vertex of a pairing primitive (lines, strips, edge strips,
// rectangles) that waits for its partner on the current line.
struct PendingVertex
{
    uint8_t valid = 0;
    int32_t x = 0;
    int32_t y = 0;

    void clear() { valid = 0; }
    void set(int32_t nx, int32_t ny)
    {
        valid = 1;
        x = nx;
        y = ny;
    }
};

} // namespace qb2xxemu
