#pragma once

#include <cstdint>

namespace qb2xxemu {

// Integer sequence encoding of ASTC: runs of values of one range, each value
// a few plain bits plus a share of a packed trit (5 per 8 bits) or quint
// (3 per 7 bits). The 21 ranges are numbered as in the format: 0 for two
// levels up to 20 for 256 levels; weights use the first 12.
class AstcIntegerSequence
{
public:
    enum {
        RangeCount = 21,
        WeightRangeCount = 12
    };

    struct Range
    {
        uint16_t levels;
        uint8_t trits; // 1 when a trit is part of each value
        uint8_t quints; // 1 when a quint is part of each value
        uint8_t bits; // plain low bits of each value
    };

    // The ranges by their index, known at compile time so that tables of
    // their values can be built then.
    static constexpr Range kRanges[RangeCount] = {
        {2, 0, 0, 1},
        {3, 1, 0, 0},
        {4, 0, 0, 2},
        {5, 0, 1, 0},
        {6, 1, 0, 1},
        {8, 0, 0, 3},
        {10, 0, 1, 1},
        {12, 1, 0, 2},
        {16, 0, 0, 4},
        {20, 0, 1, 2},
        {24, 1, 0, 3},
        {32, 0, 0, 5},
        {40, 0, 1, 3},
        {48, 1, 0, 4},
        {64, 0, 0, 6},
        {80, 0, 1, 4},
        {96, 1, 0, 5},
        {128, 0, 0, 7},
        {160, 0, 1, 5},
        {192, 1, 0, 6},
        {256, 0, 0, 8},
    };

    static const Range& range(int index);

    // Bits that count values of the range take in the block.
    static int bitCount(int rangeIndex, int count);

    // Reads count values of the range from data (bit 0 = bit 0 of byte 0)
    // starting at bitOffset; bits past the 128 bits of a block read as 0.
    static void decode(const uint8_t data[16], int bitOffset, int rangeIndex, int count, uint8_t* values);

    // The five trits packed in an 8-bit field, and the three quints in 7 bits.
    static const uint8_t* tritsOf(int packed);
    static const uint8_t* quintsOf(int packed);

    // Reads up to 32 bits at bitOffset, zero beyond the block.
    static uint32_t readBits(const uint8_t data[16], int bitOffset, int count);
};

} // namespace qb2xxemu
