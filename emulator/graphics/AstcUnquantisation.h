#pragma once

#include <cstdint>

namespace qb2xxemu {

// Maps still-quantised ASTC integers to their values: colour endpoint
// integers of any of the 21 ranges to 0..255, weights of the 12 weight
// ranges to 0..64. The tables are fixed and built at compile time.
class AstcUnquantisation
{
public:
    static uint8_t color(int rangeIndex, int value);
    static uint8_t weight(int rangeIndex, int value);
    static const uint8_t* colorTable(int rangeIndex);
    static const uint8_t* weightTable(int rangeIndex);
};

} // namespace qb2xxemu
