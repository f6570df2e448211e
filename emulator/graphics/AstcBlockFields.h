#pragma once

#include <cstdint>

namespace qb2xxemu {

// The fields of one 16-byte ASTC block, as read from its bits and before
// anything is unquantised. The decoder fills a cleared record; the expander
// turns it into texels.
struct AstcBlockFields
{
    enum : int32_t {
        VoidExtentFp16 = -1, // block mode of a void-extent block with FP16 colour
        VoidExtentUnorm16 = -2 // block mode of a void-extent block with UNORM16 colour
    };

    int32_t errorFlag = 0; // 1 for an illegal encoding
    int32_t blockMode = 0; // 0..2047, or one of the void-extent marks
    int32_t partitionCount = 0; // 1..4; 0 for a void-extent block
    int32_t partitionIndex = 0; // 10-bit partition pattern index
    int32_t endpointModes[4] = {}; // colour endpoint mode per partition (0..15)
    int32_t endpointValues[4][12] = {}; // still-quantised endpoint integers per partition
    int32_t endpointRange = 0; // integer-sequence range of the endpoint values (0..20)
    uint8_t plane1Weights[64] = {}; // still-quantised weights, grid order
    uint8_t plane2Weights[64] = {}; // dual-plane blocks only
    int32_t plane2Component = 0; // channel (0 red .. 3 alpha) that uses plane 2
    int32_t voidExtentColor[4] = {}; // red, green, blue, alpha of a void-extent block
};

} // namespace qb2xxemu
