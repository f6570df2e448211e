#include "graphics/AstcBlockFields.h"
#include "graphics/AstcDecoder.h"
#include "graphics/AstcFootprintTables.h"
#include "graphics/AstcIntegerSequence.h"
#include "graphics/AstcPartitionSets.h"
#include "graphics/AstcTables.h"
#include "graphics/AstcTexelBlock.h"
#include "graphics/AstcUnquantisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace qb2xxemu;

namespace {

// A 16-byte block assembled bit by bit.
struct Block
{
    uint8_t bytes[16] = {};

    Block& set(int offset, int count, uint32_t value)
    {
        for (int i = 0; i < count; ++i) {
            int p = offset + i;
            uint8_t mask = uint8_t(1u << (p & 7));
            if ((value >> i) & 1)
                bytes[p >> 3] |= mask;
            else
                bytes[p >> 3] &= uint8_t(~mask);
        }
        return *this;
    }
    // Weight bits count from the top of the block downwards.
    Block& setWeightBits(int offset, int count, uint32_t value)
    {
        for (int i = 0; i < count; ++i)
            set(127 - (offset + i), 1, (value >> i) & 1);
        return *this;
    }
};

Block voidExtent(uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    Block block;
    block.set(0, 9, 0x1FC).set(9, 1, 0).set(10, 2, 3);
    for (int i = 0; i < 4; ++i)
        block.set(12 + 13 * i, 13, 0x1FFF);
    block.set(64, 16, r).set(80, 16, g).set(96, 16, b).set(112, 16, a);
    return block;
}

// Single partition, 4x4 grid of 2-bit weights (block mode 0x042), endpoint
// mode 0 (luminance) with two 8-bit values.
Block luminanceBlock(uint8_t l0, uint8_t l1, const uint8_t weights[16])
{
    Block block;
    block.set(0, 11, 0x042).set(11, 2, 0).set(13, 4, 0);
    block.set(17, 8, l0).set(25, 8, l1);
    for (int i = 0; i < 16; ++i)
        block.setWeightBits(2 * i, 2, weights[i]);
    return block;
}

AstcTexelBlock decode(int w, int h, const Block& block, AstcBlockFields* fieldsOut = nullptr)
{
    AstcBlockFields fields;
    AstcTexelBlock texels;
    AstcDecoder::decodeAstcBlock(w, h, block.bytes, fields);
    AstcDecoder::expandAstcBlock(w, h, fields, texels);
    if (fieldsOut)
        *fieldsOut = fields;
    return texels;
}

bool allError(const AstcTexelBlock& t, int count)
{
    for (int i = 0; i < count; ++i)
        if (!t.error[i])
            return false;
    return true;
}

} // namespace

TEST(AstcIntegerSequence, TritAndQuintTablesDecodeEveryPackedValue)
{
    // Every combination of five trits and three quints appears among the
    // packed values (the packings are onto).
    bool seenTrits[243] = {};
    for (int t = 0; t < 256; ++t) {
        const uint8_t* v = AstcIntegerSequence::tritsOf(t);
        int index = v[0] + 3 * v[1] + 9 * v[2] + 27 * v[3] + 81 * v[4];
        ASSERT_LT(index, 243);
        seenTrits[index] = true;
    }
    for (bool seen : seenTrits)
        EXPECT_TRUE(seen);
    bool seenQuints[125] = {};
    for (int q = 0; q < 128; ++q) {
        const uint8_t* v = AstcIntegerSequence::quintsOf(q);
        int index = v[0] + 5 * v[1] + 25 * v[2];
        ASSERT_LT(index, 125);
        seenQuints[index] = true;
    }
    for (bool seen : seenQuints)
        EXPECT_TRUE(seen);
    // Bit counts of the encodings.
    EXPECT_EQ(AstcIntegerSequence::bitCount(1, 5), 8); // five trits
    EXPECT_EQ(AstcIntegerSequence::bitCount(3, 3), 7); // three quints
    EXPECT_EQ(AstcIntegerSequence::bitCount(7, 16), 58); // 16 x (2 bits + trit)
    EXPECT_EQ(AstcIntegerSequence::bitCount(20, 2), 16);
}

TEST(AstcUnquantisation, KnownValues)
{
    // Trit range with one bit: 0, 255, 51, 204, 102, 153.
    const uint8_t six[6] = {0, 255, 51, 204, 102, 153};
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ(AstcUnquantisation::color(4, v), six[v]) << v;
    // Quint weights with one bit: 0, 64, 7, 57, 14, 50, 21, 43, 28, 36.
    const uint8_t ten[10] = {0, 64, 7, 57, 14, 50, 21, 43, 28, 36};
    for (int v = 0; v < 10; ++v)
        EXPECT_EQ(AstcUnquantisation::weight(6, v), ten[v]) << v;
    // Plain bits are replicated; weights above 32 move up by one.
    EXPECT_EQ(AstcUnquantisation::color(5, 7), 255);
    EXPECT_EQ(AstcUnquantisation::color(5, 4), 146);
    EXPECT_EQ(AstcUnquantisation::weight(0, 1), 64);
    EXPECT_EQ(AstcUnquantisation::weight(5, 4), 37);
    EXPECT_EQ(AstcUnquantisation::weight(1, 1), 32);
    EXPECT_EQ(AstcUnquantisation::weight(3, 3), 48);
}

TEST(AstcTables, ColorRangeTable)
{
    // Two values in 16 bits fit the 256-level range; in 15 bits the
    // 160-level one; below 4 bits none with 6 levels or more.
    EXPECT_EQ(AstcTables::colorRange(1, 16), 20);
    EXPECT_EQ(AstcTables::colorRange(1, 15), 18);
    EXPECT_EQ(AstcTables::colorRange(1, 1), -1);
    EXPECT_EQ(AstcTables::colorRange(1, 2), 0);
    EXPECT_EQ(AstcTables::colorRange(4, 127), 20);
}

TEST(AstcFootprintTables, BlockModeLayout)
{
    AstcFootprintTables::BlockMode m;
    ASSERT_TRUE(AstcFootprintTables::decodeBlockMode(0x042, m));
    EXPECT_EQ(m.gridWidth, 4);
    EXPECT_EQ(m.gridHeight, 4);
    EXPECT_EQ(m.weightRange, 2);
    EXPECT_EQ(m.weightBits, 32);
    EXPECT_FALSE(m.dualPlane);
    EXPECT_FALSE(AstcFootprintTables::decodeBlockMode(0x1FC, m)); // void extent
    EXPECT_FALSE(AstcFootprintTables::decodeBlockMode(0x000, m)); // reserved
    // Infill factors of every texel sum to 16.
    const AstcFootprintTables* t = AstcTables::lookupAstcFootprint(8, 8);
    ASSERT_NE(t, nullptr);
    const AstcFootprintTables::Infill* in = t->infill(5, 3);
    ASSERT_NE(in, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(in[i].factor[0] + in[i].factor[1] + in[i].factor[2] + in[i].factor[3], 16);
    EXPECT_EQ(t->infill(9, 3), nullptr);
    EXPECT_EQ(AstcTables::lookupAstcFootprint(3, 3), nullptr);
}

TEST(AstcDecoder, VoidExtentColours)
{
    struct Case
    {
        uint16_t value;
        float expected;
    } cases[] = {{0xFFFF, 1.0f}, {0x8000, 0.5f}, {0x0001, std::ldexp(1.0f, -16)}, {0, 0.0f}};
    for (const Case& c : cases) {
        AstcTexelBlock t = decode(6, 6, voidExtent(c.value, c.value, c.value, c.value));
        for (int i = 0; i < 36; ++i) {
            ASSERT_EQ(t.error[i], 0);
            ASSERT_EQ(t.red[i], c.expected);
            ASSERT_EQ(t.alpha[i], c.expected);
        }
    }
    // FP16 truncation of other values: 0x1235 / 65536 keeps 11 significant bits.
    EXPECT_EQ(AstcDecoder::unorm16ToFloat(0x1235), float(0x1234) / 65536.0f);
    EXPECT_EQ(AstcDecoder::unorm16ToFloat(3), 3.0f / 65536.0f);
}

TEST(AstcDecoder, VoidExtentLegality)
{
    AstcBlockFields f;
    decode(4, 4, voidExtent(1, 2, 3, 4), &f);
    EXPECT_EQ(f.errorFlag, 0);
    EXPECT_EQ(f.blockMode, AstcBlockFields::VoidExtentUnorm16);
    EXPECT_EQ(f.partitionCount, 0);
    EXPECT_EQ(f.voidExtentColor[2], 3);

    // An extent with low s equal to high s.
    Block sameS = voidExtent(0, 0, 0, 0);
    sameS.set(12, 13, 5).set(25, 13, 5).set(38, 13, 1).set(51, 13, 9);
    EXPECT_TRUE(allError(decode(4, 4, sameS), 16));
    // A proper extent is legal.
    Block proper = sameS;
    proper.set(25, 13, 6);
    EXPECT_FALSE(allError(decode(4, 4, proper), 16));
    // Bit 10 or bit 11 clear.
    for (int clear : {10, 11}) {
        Block b = voidExtent(0xFFFF, 0, 0, 0xFFFF);
        b.set(clear, 1, 0);
        EXPECT_TRUE(allError(decode(4, 4, b), 16)) << clear;
    }
    // FP16 colour needs the HDR profile.
    Block hdr = voidExtent(0x3C00, 0x3C00, 0x3C00, 0x3C00);
    hdr.set(9, 1, 1);
    AstcTexelBlock t = decode(4, 4, hdr, &f);
    EXPECT_EQ(f.blockMode, AstcBlockFields::VoidExtentFp16);
    EXPECT_TRUE(allError(t, 16));
}

TEST(AstcDecoder, WeightExtremesGiveTheEndpoints)
{
    // Weights 0 and 3 (unquantised 0 and 64) give E0 and E1 exactly.
    uint8_t weights[16];
    for (int i = 0; i < 16; ++i)
        weights[i] = (i % 2) ? 3 : 0;
    AstcBlockFields f;
    AstcTexelBlock t = decode(4, 4, luminanceBlock(40, 255, weights), &f);
    ASSERT_EQ(f.errorFlag, 0);
    EXPECT_EQ(f.endpointRange, 20);
    EXPECT_EQ(f.endpointValues[0][0], 40);
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(t.error[i], 0);
        if (i % 2) {
            EXPECT_EQ(t.red[i], 1.0f);
        } else {
            EXPECT_EQ(t.red[i], AstcDecoder::unorm16ToFloat(40 * 257));
            EXPECT_EQ(t.green[i], t.red[i]);
        }
        EXPECT_EQ(t.alpha[i], 1.0f);
    }
    // A middle weight (2 -> 43) interpolates the 16-bit endpoints.
    weights[0] = 2;
    t = decode(4, 4, luminanceBlock(0, 255, weights));
    EXPECT_EQ(t.red[0], AstcDecoder::unorm16ToFloat((0 * 21 + 65535 * 43 + 32) >> 6));
}

TEST(AstcDecoder, GridLargerThanFootprintIsAnError)
{
    // Block mode 0x102: a 6x2 grid of 2-bit weights.
    uint8_t weights[16] = {};
    Block b = luminanceBlock(0, 255, weights);
    b.set(0, 11, 0x102);
    EXPECT_TRUE(allError(decode(4, 4, b), 16));
    AstcBlockFields f;
    AstcTexelBlock t = decode(8, 8, b, &f);
    EXPECT_EQ(f.errorFlag, 0);
    EXPECT_FALSE(allError(t, 64));
}

TEST(AstcDecoder, IllegalEncodings)
{
    uint8_t weights[16] = {};
    // Reserved block mode.
    Block reserved = luminanceBlock(0, 255, weights);
    reserved.set(0, 11, 0x000);
    EXPECT_TRUE(allError(decode(4, 4, reserved), 16));

    // Dual plane (bit 10) with four partitions.
    Block dual4 = luminanceBlock(0, 255, weights);
    dual4.set(0, 11, 0x042 | 0x400).set(11, 2, 3);
    AstcBlockFields f;
    decode(8, 8, dual4, &f);
    EXPECT_EQ(f.errorFlag, 1);

    // Four partitions of RGBA (mode 12): 32 endpoint values.
    Block many = luminanceBlock(0, 255, weights);
    many.set(11, 2, 3).set(23, 6, 12 << 2);
    decode(4, 4, many, &f);
    EXPECT_EQ(f.errorFlag, 1);

    // Too few bits left for six levels: block mode 0x148 is an 8x6 grid of
    // 2-bit weights (96 bits), leaving 15 bits for the eight values of an
    // RGBA endpoint pair, which fit only four levels.
    Block dense = luminanceBlock(0, 255, weights);
    dense.set(0, 11, 0x148).set(11, 2, 0).set(13, 4, 12);
    decode(8, 8, dense, &f);
    EXPECT_EQ(f.errorFlag, 1);
    EXPECT_LT(f.endpointRange, 4);
}

TEST(AstcDecoder, HdrEndpointModeMarksItsPartitionOnly)
{
    // Two partitions, partition index 37: partition 0 luminance (mode 0),
    // partition 1 an HDR mode (mode 2). Endpoint modes differ, so they are
    // encoded with the class selector: both class 0 (selector 1), M bits
    // 0 and 2, no extra bits needed beyond the field for ... two partitions
    // need 2 extra bits below the weights.
    Block b;
    b.set(0, 11, 0x042).set(11, 2, 1).set(13, 10, 37);
    // encoded = selector 1 | C0 0 | C1 0 | M0 00 | M1 10  -> bits 0..7
    uint32_t encoded = 1 | (0 << 2) | (0 << 3) | (0 << 4) | (2 << 6);
    b.set(23, 6, encoded & 0x3F);
    b.set(128 - 32 - 2, 2, encoded >> 6);
    // Endpoint values: four 8-bit values fit the 99 - 32 - 2 = 65 bits.
    b.set(29, 8, 0).set(37, 8, 200).set(45, 8, 10).set(53, 8, 20);
    uint8_t weights[16];
    for (int i = 0; i < 16; ++i)
        weights[i] = 3;
    for (int i = 0; i < 16; ++i)
        b.setWeightBits(2 * i, 2, weights[i]);

    AstcBlockFields f;
    AstcTexelBlock t = decode(4, 4, b, &f);
    ASSERT_EQ(f.errorFlag, 0);
    EXPECT_EQ(f.endpointModes[0], 0);
    EXPECT_EQ(f.endpointModes[1], 2);
    EXPECT_EQ(f.endpointRange, 20);
    const uint8_t* parts = AstcTables::lookupAstcPartitions(4, 4)->partitions(2, 37);
    int inSecond = 0;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(t.error[i], parts[i] == 1 ? 1 : 0) << i;
        if (parts[i] == 0) {
            EXPECT_EQ(t.red[i], AstcDecoder::unorm16ToFloat(200 * 257));
        }
        inSecond += parts[i];
    }
    EXPECT_GT(inSecond, 0);
    EXPECT_LT(inSecond, 16);
}

TEST(AstcDecoder, DualPlaneUsesTheSecondPlaneForItsChannel)
{
    // 4x4 dual-plane grid needs 32 weights: mode 0x042 gives 2 bits each
    // (64 bits) with bit 10 set. Luminance-alpha endpoints (mode 4): four
    // values in 128 - 17 - 64 - 2 = 45 bits are plain bytes.
    Block b;
    b.set(0, 11, 0x042 | 0x400).set(11, 2, 0).set(13, 4, 4);
    ASSERT_EQ(AstcTables::colorRange(2, 45), 20);
    b.set(17, 8, 0).set(25, 8, 255).set(33, 8, 0).set(41, 8, 255);
    b.set(128 - 64 - 2, 2, 3); // alpha on plane 2
    for (int i = 0; i < 16; ++i) {
        b.setWeightBits(4 * i, 2, 0); // plane 1: weight 0
        b.setWeightBits(4 * i + 2, 2, 3); // plane 2: weight 64
    }
    AstcBlockFields f;
    AstcTexelBlock t = decode(4, 4, b, &f);
    ASSERT_EQ(f.errorFlag, 0);
    EXPECT_EQ(f.plane2Component, 3);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(t.red[i], 0.0f);
        EXPECT_EQ(t.alpha[i], 1.0f);
    }
}

TEST(AstcPartitionSets, SmallFootprintsDoubleTheirCoordinates)
{
    // The single-partition set is all zero; two-partition sets use only 0
    // and 1; the small-block rule doubles coordinates.
    const AstcPartitionSets* small = AstcTables::lookupAstcPartitions(4, 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(small->partitions(1, 0)[i], 0);
    for (int index = 0; index < 1024; ++index)
        for (int i = 0; i < 16; ++i)
            ASSERT_LT(small->partitions(2, index)[i], 2);
    EXPECT_EQ(small->partitions(3, 100)[1 + 4 * 2], AstcPartitionSets::selectPartition(100, 2, 4, 0, 3, false));
}

TEST(AstcDecoder, RandomBlocksOfEveryFootprintDecodeWithinRange)
{
    // Whatever the bits, decoding never fails and every texel is either an
    // error texel or has channels between 0 and 1.
    uint32_t seed = 99;
    int errors = 0, good = 0;
    for (int fp = 0; fp < AstcTables::FootprintCount; ++fp) {
        const int w = AstcTables::footprintWidth(fp), h = AstcTables::footprintHeight(fp);
        for (int round = 0; round < 400; ++round) {
            Block b;
            for (uint8_t& byte : b.bytes) {
                seed = seed * 1664525u + 1013904223u;
                byte = uint8_t(seed >> 24);
            }
            if (round % 2)
                b.set(11, 2, 0); // half of them single-partition, more often legal
            AstcTexelBlock t = decode(w, h, b);
            for (int i = 0; i < w * h; ++i) {
                if (t.error[i]) {
                    ++errors;
                    continue;
                }
                ++good;
                for (float c : {t.red[i], t.green[i], t.blue[i], t.alpha[i]})
                    ASSERT_TRUE(c >= 0.0f && c <= 1.0f);
            }
        }
    }
    EXPECT_GT(good, 0);
    EXPECT_GT(errors, 0);
}
