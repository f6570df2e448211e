/*
 * Unpacks the 16 bytes of a compressed block into a record of fields, then expands the record into
 * colours, with decode() chaining the two steps. A block is read from both ends: mode, partitions
 * and endpoints from bit 0 upwards, weights from bit 127 downwards. The bits left between them
 * decide how finely the endpoints are quantised, so the weight layout has to be known before the
 * endpoints can be read. A broken rule sets errorFlag and stops the decoding with later fields
 * unfilled, so the flag must be tested before anything else in the record.
 */
#include "graphics/AstcDecoder.h"

#include "graphics/AstcBlockFields.h"
#include "graphics/AstcFootprintTables.h"
#include "graphics/AstcIntegerSequence.h"
#include "graphics/AstcPreparedBlock.h"
#include "graphics/AstcTables.h"
#include "graphics/AstcTexelBlock.h"

#include <cstring>

namespace qb2xxemu {

namespace {

// Swaps the nibbles, then the bit pairs, then neighbouring bits, so 0x01 becomes 0x80.
uint8_t reverseByte(uint8_t b)
{
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

void setError(AstcBlockFields& f)
{
    f.errorFlag = 1;
}

void decodeVoidExtent(const uint8_t block[16], AstcBlockFields& f)
{
    auto bits = [block](int offset, int count) { return AstcIntegerSequence::readBits(block, offset, count); };
    f.partitionCount = 0;
    f.blockMode = bits(9, 1) ? AstcBlockFields::VoidExtentFp16 : AstcBlockFields::VoidExtentUnorm16;
    for (int c = 0; c < 4; ++c)
        f.voidExtentColor[c] = int32_t(block[8 + 2 * c] | (block[9 + 2 * c] << 8));
    // The format fixes these two bits at 1. The colour is already stored by now, but expansion
    // tests errorFlag first and ignores it.
    if (bits(10, 2) != 3) {
        setError(f);
        return;
    }
    // Four fields of all ones mean that no extent is given. Otherwise each low coordinate must be
    // strictly below its high one.
    const uint32_t lowS = bits(12, 13), highS = bits(25, 13), lowT = bits(38, 13), highT = bits(51, 13);
    const bool allOnes = lowS == 0x1FFF && highS == 0x1FFF && lowT == 0x1FFF && highT == 0x1FFF;
    if (!allOnes && (lowS >= highS || lowT >= highT))
        setError(f);
}

} // namespace

float AstcDecoder::unorm16ToFloat(uint32_t value)
{
    value &= 0xFFFF;
    // Full scale is handled apart because 65535 / 65536 would stay just under 1.0.
    if (value == 0xFFFF)
        return 1.0f;
    float f = float(value) / 65536.0f;
    // From 4 up the quotient is at least 2^-14, the smallest normal half, and clearing 13 of the
    // 23 mantissa bits rounds towards zero: 40959 becomes 40928 / 65536. The values 1 to 3 are
    // exact as half denormals and need no cut.
    if (value >= 4) {
        // Keep the 11 significant bits of a half-precision number.
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        bits &= ~uint32_t(0x1FFF);
        std::memcpy(&f, &bits, sizeof f);
    }
    return f;
}

void AstcDecoder::decodeAstcBlock(int width, int height, const uint8_t block[16], AstcBlockFields& f)
{
    auto bits = [block](int offset, int count) { return AstcIntegerSequence::readBits(block, offset, count); };
    f.errorFlag = 0;
    const int mode = int(bits(0, 11));
    f.blockMode = mode;
    // This pattern must be caught before the table lookup, which counts it among the modes that
    // are not permitted.
    if ((mode & 0x1FF) == 0x1FC) {
        decodeVoidExtent(block, f);
        return;
    }

    const AstcFootprintTables* tables = AstcTables::lookupAstcFootprint(width, height);
    if (!tables) {
        setError(f);
        return;
    }
    const AstcFootprintTables::BlockMode& bm = tables->blockMode(mode);
    if (!bm.permitted) {
        setError(f);
        return;
    }

    const int partitions = int(bits(11, 2)) + 1;
    f.partitionCount = partitions;
    if (bm.dualPlane && partitions == 4) {
        setError(f);
        return;
    }

    // Weights, read from the top of the block downwards.
    uint8_t reversed[16];
    // Reversing both the byte order and the bits of each byte turns bit 127 into bit 0, so the
    // ordinary forward reader can fetch the weights.
    for (int i = 0; i < 16; ++i)
        reversed[i] = reverseByte(block[15 - i]);
    const int gridCount = bm.gridWidth * bm.gridHeight;
    if (bm.dualPlane) {
        // The two planes alternate value by value. A permitted mode has at most 64 weights over
        // both planes, so this buffer is large enough.
        uint8_t both[64];
        AstcIntegerSequence::decode(reversed, 0, bm.weightRange, 2 * gridCount, both);
        for (int i = 0; i < gridCount; ++i) {
            f.plane1Weights[i] = both[2 * i];
            f.plane2Weights[i] = both[2 * i + 1];
        }
    } else {
        AstcIntegerSequence::decode(reversed, 0, bm.weightRange, gridCount, f.plane1Weights);
    }

    // The lowest bit position taken by weights. Extra mode bits, then the plane selector, are
    // stacked directly below it.
    int belowWeights = 128 - bm.weightBits;
    int extraBits = 0;
    int endpointStart = 17;
    if (partitions == 1) {
        f.partitionIndex = 0;
        f.endpointModes[0] = int(bits(13, 4));
    } else {
        endpointStart = 29;
        f.partitionIndex = int(bits(13, 10));
        uint32_t encoded = bits(23, 6);
        // A zero selector gives every partition the same four-bit mode.
        if ((encoded & 3) == 0) {
            for (int p = 0; p < partitions; ++p)
                f.endpointModes[p] = int((encoded >> 2) & 0xF);
        } else {
            // Each partition needs one class bit and two mode bits, plus the shared two-bit
            // selector: 3 * partitions + 2 in all. Six sit at bit 23, so 2, 5 or 8 more lie just
            // under the weights.
            extraBits = 3 * partitions - 4;
            encoded |= bits(belowWeights - extraBits, extraBits) << 6;
            const int base = int(encoded & 3) - 1;
            for (int p = 0; p < partitions; ++p) {
                // The classes within a block differ by at most one. Selector 2 gives base 1, so
                // class bits 0 and 1 select classes 1 and 2.
                int cls = int((encoded >> (2 + p)) & 1) + base;
                int m = int((encoded >> (2 + partitions + 2 * p)) & 3);
                f.endpointModes[p] = (cls << 2) | m;
            }
        }
    }

    int valueCount = 0;
    for (int p = 0; p < partitions; ++p)
        valueCount += 2 * ((f.endpointModes[p] >> 2) + 1);
    // Eighteen is the format's limit and the size of values[] below. Three partitions of mode 12
    // would need 24.
    if (valueCount > 18) {
        setError(f);
        return;
    }

    // 111 and 99 are what remains of 128 bits after a header of 17 or 29. One partition with 32
    // weight bits in a single plane leaves 79 bits for endpoints.
    int colorBits = (partitions == 1 ? 111 : 99) - bm.weightBits - extraBits - (bm.dualPlane ? 2 : 0);
    if (colorBits < 0)
        colorBits = 0;
    const int range = AstcTables::colorRange(valueCount / 2, colorBits);
    f.endpointRange = range;
    // Endpoints need at least the six levels of range 4.
    if (range < 4) {
        setError(f);
        return;
    }
    uint8_t values[18];
    AstcIntegerSequence::decode(block, endpointStart, range, valueCount, values);
    int next = 0;
    for (int p = 0; p < partitions; ++p) {
        const int n = 2 * ((f.endpointModes[p] >> 2) + 1);
        for (int i = 0; i < n; ++i)
            f.endpointValues[p][i] = values[next++];
    }

    if (bm.dualPlane)
        f.plane2Component = int(bits(belowWeights - extraBits - 2, 2));
}

void AstcDecoder::expandAstcBlock(int width, int height, const AstcBlockFields& f, AstcTexelBlock& out)
{
    AstcPreparedBlock block;
    block.prepare(width, height, f);
    const int texels = width * height;
    for (int t = 0; t < texels; ++t) {
        float rgba[4];
        out.error[t] = block.texel(t, rgba) ? 0 : 1;
        out.red[t] = rgba[0];
        out.green[t] = rgba[1];
        out.blue[t] = rgba[2];
        out.alpha[t] = rgba[3];
    }
}

void AstcDecoder::decode(int width, int height, const uint8_t block[16], AstcTexelBlock& texels)
{
    AstcBlockFields fields;
    decodeAstcBlock(width, height, block, fields);
    expandAstcBlock(width, height, fields, texels);
}

} // namespace qb2xxemu
