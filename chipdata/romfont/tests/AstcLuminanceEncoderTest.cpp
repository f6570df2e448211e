/*
 * Checks the luminance encoder by sending its 16-byte blocks through the emulator's own ASTC
 * decoder and comparing the texels with the coverage that went in. The cases go from flat blocks
 * through a sharp two-level shape to a ramp and random noise, with the allowed error chosen to
 * suit each. Every case also expects the encoder's own verified flag to be set.
 */
#include "AstcLuminanceEncoder.h"
#include "FuzzKnobs.h"

#include "graphics/AstcBlockFields.h"
#include "graphics/AstcDecoder.h"
#include "graphics/AstcTexelBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using romfont::AstcLuminanceEncoder;

namespace {

// Decodes an 8 by 8 block to 64 values from 0 to 255 in row order. The expectations inside don't
// stop the helper, so a bad texel is reported and the rest are still returned.
std::vector<int> decodeLuminance(const uint8_t block[16])
{
    qb2xxemu::AstcTexelBlock texels;
    qb2xxemu::AstcDecoder::decode(8, 8, block, texels);
    std::vector<int> out;
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(texels.error[i], 0);
        EXPECT_EQ(texels.red[i], texels.green[i]);
        // Adding a half before floor rounds to nearest: 0.5 becomes 127.5, then 128.
        out.push_back(int(std::floor(texels.red[i] * 255.0f + 0.5f)));
    }
    return out;
}

} // namespace

TEST(AstcLuminanceEncoder, UniformBlocksBecomeVoidExtents)
{
    // The values take in both ends of the range, where rounding could overflow or underflow.
    for (int value : {0, 1, 128, 200, 255}) {
        std::vector<uint8_t> coverage(64, uint8_t(value));
        AstcLuminanceEncoder::Result r = AstcLuminanceEncoder::encode(8, 8, coverage.data());
        EXPECT_TRUE(r.verified);
        qb2xxemu::AstcBlockFields fields;
        qb2xxemu::AstcDecoder::decodeAstcBlock(8, 8, r.block, fields);
        EXPECT_EQ(fields.blockMode, qb2xxemu::AstcBlockFields::VoidExtentUnorm16) << value;
        EXPECT_EQ(fields.errorFlag, 0);
        for (int l : decodeLuminance(r.block))
            EXPECT_NEAR(l, value, 1);
    }
}

TEST(AstcLuminanceEncoder, TwoLevelShapesAreExact)
{
    // A sharp-edged shape needs no more than a full grid of one-bit weights.
    std::vector<uint8_t> coverage(64, 0);
    // A bar 3 wide and 6 high: 18 texels at 255 and 46 at 0, with an empty border on all sides.
    for (int y = 1; y < 7; ++y)
        for (int x = 2; x < 5; ++x)
            coverage[y * 8 + x] = 255;
    AstcLuminanceEncoder::Result r = AstcLuminanceEncoder::encode(8, 8, coverage.data());
    EXPECT_TRUE(r.verified);
    EXPECT_EQ(r.squaredError, 0u);
    std::vector<int> l = decodeLuminance(r.block);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(l[i], coverage[i]);
}

TEST(AstcLuminanceEncoder, SmoothAndNoisyBlocksStayClose)
{
    // A ramp is smooth enough for a coarse grid; random coverage is the
    // worst case and must still decode to what the encoder measured.
    std::vector<uint8_t> ramp(64);
    // Each row climbs 0, 36, 72 up to 252, the largest step that is a multiple of 36 and still
    // fits a byte.
    for (int i = 0; i < 64; ++i)
        ramp[i] = uint8_t((i % 8) * 36);
    AstcLuminanceEncoder::Result r = AstcLuminanceEncoder::encode(8, 8, ramp.data());
    EXPECT_TRUE(r.verified);
    // An RMS below 8 means a total squared error below 64 * 64 = 4096.
    EXPECT_LT(std::sqrt(double(r.squaredError) / 64.0), 8.0);

    // ROMFONT_FUZZ_ITERATIONS (noisy blocks) and ROMFONT_FUZZ_SEED.
    std::mt19937 random(fuzzknobs::seed("ROMFONT", 7));
    const int rounds = fuzzknobs::iterations("ROMFONT", 20);
    for (int round = 0; round < rounds; ++round) {
        std::vector<uint8_t> noise(64);
        for (auto& c : noise)
            c = uint8_t(random() & 0xFF);
        AstcLuminanceEncoder::Result n = AstcLuminanceEncoder::encode(8, 8, noise.data());
        EXPECT_TRUE(n.verified);
        std::vector<int> l = decodeLuminance(n.block);
        // The error is summed again from the decoded bytes and must match exactly, so the encoder
        // has to measure after the same rounding to 8 bits. A texel off by 3 either way adds 9.
        uint64_t e = 0;
        for (int i = 0; i < 64; ++i)
            e += uint64_t((l[i] - noise[i]) * (l[i] - noise[i]));
        EXPECT_EQ(e, n.squaredError);
    }
}
