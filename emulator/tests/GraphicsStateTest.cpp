/*
 * Feeds encoded display list words to the drawing state and to the bitmap handle table, and
 * compares the decoded fields with literal values under three sets of generation rules. The rules
 * decide field widths, fixed-point units and which bitmap formats count as valid, so one word can
 * decode differently under each. State tests start from GraphicsState::defaults and table tests
 * from a new BitmapHandleTable, so a field that no word touches shows its default. Words are
 * applied in list order, and some results depend on what an earlier word left behind.
 */
#include "DisplayListEncoder.h"

#include "graphics/BitmapHandleTable.h"
#include "graphics/GraphicsState.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb2xxemu::test {
namespace {

using D = DisplayListEncoder;

const GenerationRules& third()
{
    return GenerationRules::of(Generation::Third);
}
const GenerationRules& second()
{
    return GenerationRules::of(Generation::Second);
}
const GenerationRules& first()
{
    return GenerationRules::of(Generation::First);
}

// The same swapXY and lineLength go to defaults and to each applyEntry, because both take them
// into account: defaults places the identity transform and the right scissor edge by them, and
// later entries must agree with that start.
GraphicsState apply(
    const GenerationRules& rules, std::vector<uint32_t> words, bool swapXY = false, uint32_t lineLength = 480)
{
    GraphicsState s = GraphicsState::defaults(rules, lineLength, swapXY, nullptr);
    for (uint32_t w : words)
        s.applyEntry(rules, w, swapXY, lineLength);
    return s;
}

TEST(GraphicsState, DefaultsPerGeneration)
{
    const GraphicsState s = GraphicsState::defaults(third(), 480, false, nullptr);
    EXPECT_EQ(s.color, 0xFFFFFFFFu);
    EXPECT_EQ(s.scissorWidth, 2048u);
    // The right edge is the smaller of scissor width and line length, here min(2048, 480). The
    // bottom edge has no such limit and stays at 2048.
    EXPECT_EQ(s.scissorRight, 480u);
    EXPECT_EQ(s.scissorBottom, 2048u);
    EXPECT_EQ(s.bitmapTransformA, 0x8000);
    EXPECT_EQ(s.bitmapTransformE, 0x8000);
    EXPECT_EQ(s.blendSrc, 2u);
    EXPECT_EQ(s.blendDst, 4u);
    EXPECT_EQ(s.tag, 255);

    // With the axes exchanged, the identity transform moves from A and E to B and D.
    const GraphicsState swapped = GraphicsState::defaults(third(), 480, true, nullptr);
    EXPECT_EQ(swapped.bitmapTransformA, 0);
    EXPECT_EQ(swapped.bitmapTransformB, 0x8000);
    EXPECT_EQ(swapped.bitmapTransformD, 0x8000);
    EXPECT_EQ(swapped.bitmapTransformE, 0);

    // A line of 1000 is longer than the default width of 512, so here the width decides the right
    // edge.
    const GraphicsState old = GraphicsState::defaults(first(), 1000, false, nullptr);
    EXPECT_EQ(old.scissorWidth, 512u);
    EXPECT_EQ(old.scissorRight, 512u);
    // One is 0x100 in 8.8 units here, while the third generation stores it in 1.15 units as
    // 0x8000.
    EXPECT_EQ(old.bitmapTransformA, 0x100);
}

TEST(GraphicsState, ColourEntriesKeepTheOtherBytes)
{
    // Alpha fills the top byte and rgb the lower three: 0x40 << 24 | 0x123456.
    GraphicsState s = apply(third(), {D::alpha(0x40), D::rgb(0x123456)});
    EXPECT_EQ(s.color, 0x40123456u);
    s = apply(third(), {D::clearAlpha(0x80), D::clearRgb(0xABCDEF)});
    EXPECT_EQ(s.clearColor, 0x80ABCDEFu);
    // Without an alpha entry the top byte shows the default clear alpha, 0.
    s = apply(third(), {D::clearRgb(0xABCDEF)});
    EXPECT_EQ(s.clearColor, 0x00ABCDEFu);
}

struct MatrixCase
{
    // Points at the object GenerationRules::of refers to; the case does not own it.
    const GenerationRules* rules;
    char slot;
    // The raw parameter bits before sign extension. For A, B, D and E, bit 17 selects 1.15 where
    // the generation has that precision bit.
    uint32_t fields;
    int32_t stored;
};

TEST(GraphicsState, TransformUnitsPerGeneration)
{
    // Values are sign-extended first, then scaled. For B, 0x1FF00 is -256 in 17 bits, and times
    // 128 gives -32768. For C, 0xFFFF00 is -256 in 24 bits: the third generation multiplies by
    // 2048 to get -524288, the others by 16 to get -4096.
    const std::vector<MatrixCase> cases = {
        {&third(), 'A', 256, 0x8000}, // 8.8 times 128
        {&third(), 'A', (1u << 17) | 0x8000, 0x8000}, // 1.15 as it is
        {&third(), 'B', 0x1FF00, -32768}, // -256 in 8.8
        {&third(), 'C', 0xFFFF00, -524288}, {&third(), 'F', 0x000100, 256 * 2048}, {&second(), 'C', 0xFFFF00, -4096},
        {&first(), 'C', 0xFFFF00, -4096}, {&second(), 'A', 256, 256},
        {&first(), 'E', (1u << 17) | 5, 5}, // no precision bit
    };
    for (const MatrixCase& c : cases) {
        const GraphicsState s = apply(*c.rules, {D::matrix(c.slot, c.fields)});
        // Listed in letter order so that the slot letter minus 'A' is the index: 'C' gives 2.
        const int32_t slots[6] = {s.bitmapTransformA, s.bitmapTransformB, s.bitmapTransformC, s.bitmapTransformD,
            s.bitmapTransformE, s.bitmapTransformF};
        EXPECT_EQ(slots[c.slot - 'A'], c.stored) << c.slot << " " << std::hex << c.fields;
    }
}

TEST(GraphicsState, ExchangedAxesSwapTransformSlotsAndScissorFields)
{
    // Each slot gets its own number, so the result shows where it went: A and B trade places, as
    // do D and E, and C and F. The line length of 1000 keeps the right edge of 20 + 40 = 60 from
    // being cut.
    const GraphicsState s = apply(third(),
        {D::matrix('A', 1), D::matrix('B', 2), D::matrix('C', 3), D::matrix('D', 4), D::matrix('E', 5),
            D::matrix('F', 6), D::clipOrigin(10, 20), D::clipExtent(30, 40)},
        true, 1000);
    EXPECT_EQ(s.bitmapTransformA, 2 * 128);
    EXPECT_EQ(s.bitmapTransformB, 1 * 128);
    EXPECT_EQ(s.bitmapTransformC, 6 * 2048);
    EXPECT_EQ(s.bitmapTransformD, 5 * 128);
    EXPECT_EQ(s.bitmapTransformE, 4 * 128);
    EXPECT_EQ(s.bitmapTransformF, 3 * 2048);
    EXPECT_EQ(s.scissorX, 20u);
    EXPECT_EQ(s.scissorY, 10u);
    EXPECT_EQ(s.scissorWidth, 40u);
    EXPECT_EQ(s.scissorHeight, 30u);
    EXPECT_EQ(s.scissorRight, 60u);
    EXPECT_EQ(s.scissorBottom, 40u);
}

TEST(GraphicsState, ScissorRightNeverPassesTheLine)
{
    // 400 + 200 = 600 is cut to the line length of 480, while 5 + 4000 = 4005 stays, since only
    // the right edge is limited.
    GraphicsState s = apply(third(), {D::clipOrigin(400, 5), D::clipExtent(200, 4000)}, false, 480);
    EXPECT_EQ(s.scissorRight, 480u);
    EXPECT_EQ(s.scissorBottom, 4005u);
    // First generation: 9 and 10-bit fields.
    s = apply(first(), {D::cmd(27, (300u << 9) | 100), D::cmd(28, (50u << 10) | 60)}, false, 480);
    // The origin word holds x above a 9-bit y, the extent word the width above a 10-bit height.
    // The edges are 300 + 50 and 100 + 60.
    EXPECT_EQ(s.scissorX, 300u);
    EXPECT_EQ(s.scissorY, 100u);
    EXPECT_EQ(s.scissorRight, 350u);
    EXPECT_EQ(s.scissorBottom, 160u);
}

TEST(GraphicsState, SmallFieldsAndMasks)
{
    const GraphicsState s = apply(third(),
        {D::alphaTest(3, 0x44), D::stencilTest(5, 0x12, 0x0F), D::blend(1, 0), D::stencilAction(4, 3),
            D::pointRadius(0x1FFF), D::lineWidth(0xFFF), D::colorMask(true, false, true, false), D::tagMask(0),
            D::precision(0), D::offsetX(-5), D::offsetY(70000), D::palette(0x123)});
    EXPECT_EQ(s.alphaFunc, 3u);
    EXPECT_EQ(s.alphaRef, 0x44);
    EXPECT_EQ(s.stencilFunc, 5u);
    EXPECT_EQ(s.stencilRef, 0x12);
    EXPECT_EQ(s.stencilMask, 0x0F);
    EXPECT_EQ(s.blendSrc, 1u);
    EXPECT_EQ(s.blendDst, 0u);
    EXPECT_EQ(s.stencilFailOp, 4u);
    EXPECT_EQ(s.stencilPassOp, 3u);
    EXPECT_EQ(s.pointSize, 0x1FFFu);
    EXPECT_EQ(s.lineWidth, 0xFFFu);
    // Each channel flag is widened to a whole byte of the colour, so on, off, on, off leaves two
    // full bytes.
    EXPECT_EQ(s.colorWriteMask, 0x00FF00FFu);
    EXPECT_EQ(s.tagWriteEnable, 0);
    // The field holds a shift and not the precision code itself: code 0 is stored as 4.
    EXPECT_EQ(s.vertexShift, 4);
    EXPECT_EQ(s.vertexOffsetX, -5);
    // 70000 is above 65535, the largest value of the field, and so wraps to -61072.
    EXPECT_EQ(s.vertexOffsetY, 70000 - 131072); // 17-bit signed field
    EXPECT_EQ(s.paletteAddress, 0x123u);
}

struct HandleCase
{
    const GenerationRules* rules;
    std::vector<uint32_t> words;
    BitmapInfo expected;
    // What applyEntry returned for the last word. The fields are stored even when this is false.
    bool valid;
};

// Members not named here keep their BitmapInfo defaults, which matters because whole objects are
// compared.
BitmapInfo info(uint32_t format, uint32_t pixelHeight, uint32_t stride, uint32_t height, uint32_t w = 0, uint32_t h = 0,
    uint32_t ext = 0)
{
    BitmapInfo i;
    i.format = format;
    i.layoutPixelHeight = pixelHeight;
    i.layoutStride = stride;
    i.layoutHeight = height;
    i.sizeWidth = w;
    i.sizeHeight = h;
    i.extFormat = ext;
    return i;
}

TEST(BitmapHandleTable, SplitFieldsMergeAndZeroMeansTheLargestSize)
{
    // High and low parts join before zero is tested: stride 16 with high part 1 is 1024 + 16 =
    // 1040, and high parts of 3 turn low zeros into 0xC00 and 0x600 instead of the largest size.
    // The pixel height is rows times cell height: 5 rows give 40 for format 9 and 80 for format
    // 10, and 7 rows give 56 for extended format 0x93B7.
    const std::vector<HandleCase> cases = {
        {&third(), {D::bitmapFormat(1, 0, 0)}, info(1, 2048, 4096, 2048), true},
        {&third(), {D::bitmapFormat(1, 16, 5), D::formatHigh(1, 0)}, info(1, 5, 1040, 5), true},
        {&third(), {D::formatHigh(3, 3), D::bitmapFormat(1, 0, 0)}, info(1, 0x600, 0xC00, 0x600), true},
        {&third(), {D::bitmapFormat(9, 4, 5)}, info(9, 40, 4, 5), true},
        {&third(), {D::bitmapFormat(10, 4, 5)}, info(10, 80, 4, 5), true},
        {&third(), {D::formatExt(0x93B7), D::bitmapFormat(31, 80, 7)}, info(31, 56, 80, 7, 0, 0, 0x93B7), true},
        {&third(), {D::bitmapFormat(12, 8, 3)}, info(12, 3, 8, 3), false},
        {&third(), {D::bitmapFormat(31, 8, 3), D::formatExt(0x93BE)}, info(31, 3, 8, 3, 0, 0, 0x93BE), false},
        {&second(), {D::bitmapFormat(17, 8, 3)}, info(17, 3, 8, 3), true},
        {&first(), {D::bitmapFormat(14, 8, 3)}, info(14, 3, 8, 3), false},
        {&first(), {D::bitmapFormat(2, 0, 0)}, info(2, 512, 1024, 512), true},
        {&third(), {D::bitmapExtent(1, 1, 0, 0, 7)},
            [] {
                BitmapInfo i;
                i.filter = 1;
                i.wrapX = 1;
                i.sizeWidth = 2048;
                i.sizeHeight = 7;
                return i;
            }(),
            true},
        {&third(), {D::bitmapExtent(0, 0, 1, 3, 0), D::extentHigh(2, 1)},
            [] {
                // The high parts count in units of 512: 2 * 512 + 3 = 1027 wide and 1 * 512 + 0 =
                // 512 high.
                BitmapInfo i;
                i.wrapY = 1;
                i.sizeWidth = 1024 + 3;
                i.sizeHeight = 512;
                return i;
            }(),
            true},
        {&first(), {D::bitmapExtent(0, 0, 0, 0, 0)},
            [] {
                BitmapInfo i;
                i.sizeWidth = 512;
                i.sizeHeight = 512;
                return i;
            }(),
            true},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        const HandleCase& c = cases[n];
        BitmapHandleTable table;
        // Overwritten by each word, so the verdict is the one on the complete entry: a format
        // still waiting for its extension may be judged differently midway.
        bool valid = true;
        for (uint32_t w : c.words)
            valid = table.applyEntry(*c.rules, 3, w);
        EXPECT_TRUE(table[3] == c.expected)
            << "case " << n << ": format " << table[3].format << " stride " << table[3].layoutStride << " height "
            << table[3].layoutHeight << " rows " << table[3].layoutPixelHeight;
        EXPECT_EQ(valid, c.valid) << "case " << n;
        // Handle 3 was written, so handle 0 must still equal a default entry.
        EXPECT_TRUE(table[0] == BitmapInfo());
    }
}

TEST(BitmapHandleTable, AddressAndChannelOrder)
{
    BitmapHandleTable table;
    table.applyEntry(third(), 1, D::bitmapAddress(0xBFFFFF));
    EXPECT_EQ(table[1].source, 0xBFFFFFu); // flash source keeps bit 23
    table.applyEntry(third(), 1, D::bitmapAddress(0x3FFFFF));
    EXPECT_EQ(table[1].source, 0x3FFFFFu);
    table.applyEntry(second(), 1, D::bitmapAddress(0xBFFFFF));
    // The second generation keeps 22 address bits, so bit 23 is lost; the first keeps 20 and gives
    // 0xFFFFF.
    EXPECT_EQ(table[1].source, 0x3FFFFFu);
    table.applyEntry(first(), 1, D::bitmapAddress(0xBFFFFF));
    EXPECT_EQ(table[1].source, 0xFFFFFu);
    table.applyEntry(third(), 1, D::channelOrder(2, 3, 4, 5));
    EXPECT_EQ(table[1].swizzle, BitmapInfo::IdentitySwizzle);
    table.applyEntry(third(), 1, D::channelOrder(5, 4, 1, 0));
    // The first three sources go into bits 16, 8 and 0 upwards and the fourth into the top byte,
    // so 5, 4, 1, 0 packs to 0x00050401.
    EXPECT_EQ(table[1].swizzle, 0x00050401u);
}

} // namespace
} // namespace qb2xxemu::test
