/*
 * Pins down the byte layout of packed glyphs and of the ROM font region, using small inputs whose
 * results can be worked out by hand. The packer tests cover the order of ASTC blocks and the bit
 * order of L1 and L4 cells. The region test fills every slot with its own index, builds a region
 * and follows the addresses stored in its table back to the glyph data.
 */
#include "GlyphPacker.h"
#include "RomFontLayout.h"
#include "RomRegionBuilder.h"

#include <gtest/gtest.h>

using namespace romfont;

TEST(GlyphPacker, AstcBlockOrder)
{
    // Five-by-five blocks, 64 bytes a row (4 blocks), 3 block rows: block
    // (1, 0) is the fourth of its pair, (1, 1) the third, (2, 2) stands in
    // the lone last row at byte 160.
    EXPECT_EQ(GlyphPacker::astcBlockOffset(0, 0, 64, 3), 0u);
    // Within two columns and two rows the blocks run down the first column and back up the second:
    // (0, 0), (0, 1), (1, 1), (1, 0), 16 bytes apart.
    EXPECT_EQ(GlyphPacker::astcBlockOffset(0, 1, 64, 3), 16u);
    EXPECT_EQ(GlyphPacker::astcBlockOffset(1, 1, 64, 3), 32u);
    EXPECT_EQ(GlyphPacker::astcBlockOffset(1, 0, 64, 3), 48u);
    // The two full rows take 2 * 64 = 128 bytes, and the lone row runs straight on, so column 2
    // adds 32.
    EXPECT_EQ(GlyphPacker::astcBlockOffset(2, 2, 64, 3), 160u);
    // An odd number of columns: the last column's group holds two blocks.
    EXPECT_EQ(GlyphPacker::astcBlockOffset(4, 0, 80, 7), 128u);
    // Two groups of four blocks come first, 2 * 64 = 128 bytes, and the second block of the column
    // follows 16 bytes on.
    EXPECT_EQ(GlyphPacker::astcBlockOffset(4, 1, 80, 7), 144u);
    // Three row pairs of 2 * 80 bytes lie before the lone seventh row, where column 4 is at 4 * 16
    // = 64.
    EXPECT_EQ(GlyphPacker::astcBlockOffset(4, 6, 80, 7), 3 * 160u + 64u);
}

TEST(GlyphPacker, OneAndFourBitCells)
{
    // The stride of 2 holds ten one-bit pixels here and three four-bit pixels below, both with
    // bits to spare.
    FontSlot l1{20, GlyphFormat::L1, 2, 10, 2, Typeface::Sans, CharacterHalf::Lower, false};
    FontSlot l4{26, GlyphFormat::L4, 2, 3, 1, Typeface::Sans, CharacterHalf::Lower, false};
    GlyphCells cells;
    cells.width = 10;
    cells.height = 2;
    cells.cells.assign(128, std::vector<uint8_t>(20, 0));
    cells.cells[65][0] = 255; // x 0, y 0
    cells.cells[65][9] = 200; // x 9, y 0
    cells.cells[65][11] = 90; // x 1, y 1: below the one-bit threshold
    std::vector<uint8_t> out;
    GlyphPacker::Statistics stats;
    std::string error;
    ASSERT_TRUE(GlyphPacker::pack(l1, cells, out, stats, error)) << error;
    // 128 characters of 2 rows with 2 bytes each.
    ASSERT_EQ(out.size(), 128u * 4);
    // The leftmost pixel is the top bit, so x 9 is the second bit from the top of the row's second
    // byte, 0x40.
    EXPECT_EQ(out[65 * 4 + 0], 0x80);
    EXPECT_EQ(out[65 * 4 + 1], 0x40);
    EXPECT_EQ(out[65 * 4 + 2], 0x00);

    GlyphCells small;
    small.width = 3;
    small.height = 1;
    small.cells.assign(128, std::vector<uint8_t>{255, 17, 128});
    ASSERT_TRUE(GlyphPacker::pack(l4, small, out, stats, error)) << error;
    // The left pixel takes the high nibble: 255 gives F and 17 gives 1. The third, 128, gives 8
    // and leaves the low nibble empty.
    EXPECT_EQ(out[0], 0xF1);
    EXPECT_EQ(out[1], 0x80);
}

TEST(RomRegionBuilder, TableBlocksPointAtTheGlyphData)
{
    GenerationLayout layout = RomFontLayout::generations()[2];
    std::vector<GlyphCells> cells(16);
    std::vector<std::vector<uint8_t>> data(16);
    std::vector<const GlyphCells*> cellPointers;
    std::vector<const std::vector<uint8_t>*> dataPointers;
    // Slot i gets width i + 1 for character 65 and data bytes of value i, so a mixed-up slot shows
    // in the checks below.
    for (int i = 0; i < 16; ++i) {
        cells[i].widths[65] = uint8_t(i + 1);
        data[i].assign(layout.slots[i].cellBytes() * 128, uint8_t(i));
        cellPointers.push_back(&cells[i]);
        dataPointers.push_back(&data[i]);
    }
    RomRegion region;
    std::string error;
    ASSERT_TRUE(RomRegionBuilder::build(layout, cellPointers, dataPointers, region, error)) << error;
    EXPECT_EQ(region.offset + region.bytes.size() <= layout.romSize - 4, true);
    // Reads a 32-bit word stored low byte first: 10 02 00 00 in hex is 0x210.
    auto word = [&](uint32_t at) {
        return uint32_t(region.bytes[at]) | uint32_t(region.bytes[at + 1]) << 8 | uint32_t(region.bytes[at + 2]) << 16
            | uint32_t(region.bytes[at + 3]) << 24;
    };
    // Taking off the ROM's base gives an offset in the ROM, and taking off the region's offset
    // gives an index into region.bytes.
    const uint32_t table = region.tableAddress - layout.romArea - region.offset;
    for (int i = 0; i < 16; ++i) {
        // A table block is 128 width bytes and five 32-bit words, 128 + 20 = 148.
        const uint32_t block = table + 148 * i;
        EXPECT_EQ(region.bytes[block + 65], i + 1);
        EXPECT_EQ(word(block + 128), layout.slots[i].layoutFormat());
        EXPECT_EQ(word(block + 132), layout.slots[i].stride);
        EXPECT_EQ(word(block + 136), layout.slots[i].width);
        EXPECT_EQ(word(block + 140), layout.slots[i].height);
        const uint32_t data0 = word(block + 144) - layout.romArea - region.offset;
        EXPECT_EQ(region.bytes[data0], i);
        EXPECT_EQ(data0 % 16, 0u);
    }
}
