/*
 * Fills bitmap handle tables from two sources and compares their fields: the font table in chip
 * memory, and the bitmap entries of a display list. The RomFonts tests store a table first and
 * call makeProcessor afterwards, because the handles are read while the processor is made.
 * ResolverTest instead loads a list into a ready chip and has resolveBitmapHandles fill a fresh
 * table, so a field differs from its default only where the list set it. Log counts show what was
 * reported as well as what was stored.
 */
#include "DisplayListEncoder.h"
#include "GraphicsChip.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb2xxemu::test {
namespace {

using D = DisplayListEncoder;

struct FontBlock
{
    uint32_t format, stride, width, height;
};

// The font table of the third-generation ROM image, handles 16 to 31.
const std::vector<FontBlock> RomFonts = {
    {1, 1, 8, 8},
    {1, 1, 8, 8},
    {1, 1, 8, 16},
    {1, 1, 8, 16},
    {1, 2, 10, 13},
    {1, 2, 13, 17},
    {1, 2, 14, 20},
    {1, 3, 17, 22},
    {1, 3, 24, 29},
    {1, 4, 30, 38},
    {2, 7, 14, 16},
    {2, 8, 16, 20},
    {2, 9, 18, 25},
    {2, 11, 22, 28},
    {2, 14, 28, 36},
    {0x93B7, 80, 36, 49},
};

// Blocks lie 148 bytes apart, and only the five words from byte 128 on are written; the bytes
// before them keep what the memory held. Handle 20 is block 4 and starts at table + 592. Data
// addresses step by 0x1000, from 0x1000 for handle 16 to 0x10000 for handle 31.
void writeFontTable(Memory& memory, uint32_t table, const std::vector<FontBlock>& blocks)
{
    memory.store32(memory.map().ROM_FONT_TABLE_ADDRESS, table);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const uint32_t b = table + uint32_t(148 * i);
        memory.store32(b + 128, blocks[i].format);
        memory.store32(b + 132, blocks[i].stride);
        memory.store32(b + 136, blocks[i].width);
        memory.store32(b + 140, blocks[i].height);
        memory.store32(b + 144, 0x1000 * uint32_t(i + 1));
    }
}

TEST(RomFonts, HandlesSixteenToThirtyOneComeFromTheRomTable)
{
    GraphicsChip chip(GraphicsChip::Mode3, false);
    writeFontTable(chip.memory, 0x2F0000, RomFonts);
    chip.makeProcessor();
    const BitmapHandleTable& t = chip.processor->bitmapHandles();

    EXPECT_EQ(chip.count("Font index : 3080192"), 1);
    EXPECT_EQ(chip.count("Font[16] -> Format: 1, Stride: 1, Width: 8, Lines: 8, Data: 4096"), 1);
    EXPECT_EQ(chip.count("Font[31] -> Format: 37815, Stride: 80, Width: 36, Lines: 7, Data: 65536"), 1);
    EXPECT_EQ(chip.errors(), 0);

    const BitmapInfo& h31 = t[31];
    EXPECT_EQ(h31.format, 31u);
    EXPECT_EQ(h31.extFormat, 0x93B7u);
    // Handle 31 counts its layout in rows of blocks, so the table's 49 pixel lines become 7, while
    // layoutPixelHeight keeps the 49.
    EXPECT_EQ(h31.layoutHeight, 7u);
    EXPECT_EQ(h31.layoutPixelHeight, 49u);
    EXPECT_EQ(h31.swizzle, 0x02010101u);
    EXPECT_EQ(h31.filter, 1u);
    EXPECT_EQ(h31.source, 0x10000u);

    for (int h = 16; h < 31; ++h) {
        const FontBlock& b = RomFonts[size_t(h - 16)];
        EXPECT_EQ(t[h].format, b.format) << h;
        EXPECT_EQ(t[h].layoutStride, b.stride) << h;
        EXPECT_EQ(t[h].sizeWidth, b.width) << h;
        EXPECT_EQ(t[h].sizeHeight, b.height) << h;
        EXPECT_EQ(t[h].layoutHeight, b.height) << h;
        EXPECT_EQ(t[h].layoutPixelHeight, b.height) << h;
        // The filter switches on at handle 25, one handle before the format changes from 1 to 2,
        // so it can't be derived from the format.
        EXPECT_EQ(t[h].filter, h >= 25 ? 1u : 0u) << h;
        EXPECT_EQ(t[h].swizzle, BitmapInfo::IdentitySwizzle) << h;
    }
    for (int h = 0; h < 16; ++h)
        EXPECT_TRUE(t[h] == BitmapInfo()) << h;
}

TEST(RomFonts, ExtendedBlockIsReportedAndUsed)
{
    GraphicsChip chip(GraphicsChip::Mode3, false);
    const uint32_t table = 0x2F0000;
    writeFontTable(chip.memory, table, RomFonts);
    const uint32_t b = table + 148 * 4; // handle 20
    const uint32_t fields[9] = {0x0100AAFF, 0, 0x93B0, 0x05020304, 8, 3, 16, 12, 0x4000};
    // These nine words take the first 36 bytes of the block. The plain fields from byte 128 on
    // still say 10 x 13 with stride 2, so a width of 16 can only come from the extended words.
    for (uint32_t i = 0; i < 9; ++i)
        chip.memory.store32(b + 4 * i, fields[i]);
    chip.makeProcessor();
    EXPECT_EQ(chip.count("Extended font format not allowed in ROM"), 1);
    EXPECT_EQ(chip.count("Extended Font[20] -> Format: 37808, Swizzle: 84017924, Layout Stride: 8, Size Width: 16, "
                         "Layout Height: 3, Size Height: 12, Data: 16384"),
        1);
    const BitmapInfo& h = chip.processor->bitmapHandles()[20];
    EXPECT_EQ(h.format, 31u);
    EXPECT_EQ(h.extFormat, 0x93B0u);
    EXPECT_EQ(h.layoutPixelHeight, 12u); // 3 rows of 4-pixel blocks
    // The block's own swizzle, 0x05020304, appears in the log, but the handle gets the same order
    // as handle 31.
    EXPECT_EQ(h.swizzle, 0x02010101u);
    EXPECT_EQ(h.sizeWidth, 16u);
}

TEST(RomFonts, TableOutsideChipMemoryReadsZerosInsteadOfLeavingIt)
{
    // The first address lies in memory but its table runs over the end, the second wraps past 32
    // bits once block offsets are added (0xFFFFFF00 + 148 + 128), and the third passes the largest
    // signed 32-bit value.
    for (uint32_t address : {0x3FFFF0u, 0xFFFFFF00u, 0x7FFFFFFFu}) {
        GraphicsChip chip(GraphicsChip::Mode3, false);
        chip.memory.store32(chip.memory.map().ROM_FONT_TABLE_ADDRESS, address);
        chip.makeProcessor();
        for (int h = 16; h < 32; ++h) {
            EXPECT_EQ(chip.processor->bitmapHandles()[h].format, 0u);
            EXPECT_EQ(chip.processor->bitmapHandles()[h].sizeWidth, 0u);
        }
        EXPECT_EQ(chip.errors(), 0);
    }
}

TEST(RomFonts, InvalidFormatInTheRomIsLogged)
{
    GraphicsChip chip(GraphicsChip::Mode2, false);
    std::vector<FontBlock> fonts(16, FontBlock{1, 1, 8, 8});
    fonts[3].format = 0x93B7; // no ASTC before the third generation
    writeFontTable(chip.memory, 0x2F0000, fonts);
    chip.makeProcessor();
    EXPECT_EQ(chip.count("Invalid bitmap layout format"), 1);
    // The bad code is logged but kept, and the height stays at 8 lines without conversion to block
    // rows.
    EXPECT_EQ(chip.processor->bitmapHandles()[19].format, 0x93B7u);
    EXPECT_EQ(chip.processor->bitmapHandles()[19].layoutHeight, 8u);
}

class ResolverTest : public ::testing::Test
{
protected:
    BitmapHandleTable resolve(const std::vector<uint32_t>& list)
    {
        chip.setList(list);
        BitmapHandleTable table;
        chip.processor->resolveBitmapHandles(table);
        return table;
    }
    GraphicsChip chip;
};

TEST_F(ResolverTest, AppliesBitmapEntriesAsTheInterpreterWould)
{
    const std::vector<uint32_t> list = {D::handle(3), D::bitmapAddress(0x1234), D::bitmapFormat(1, 4, 6),
        D::begin(D::Points), D::vertex(10, 10), D::end()};
    const BitmapHandleTable resolved = resolve(list);
    EXPECT_EQ(resolved[3].source, 0x1234u);
    EXPECT_EQ(resolved[3].layoutStride, 4u);

    BitmapHandleTable rendered;
    std::vector<uint32_t> frame(16 * 4);
    chip.processor->processPart(frame.data(), false, false, false, 16, 4, 0, 1, rendered);
    EXPECT_TRUE(rendered == resolved);

    // A list swapped in without being rendered reaches the persistent table.
    chip.processor->updateBitmapHandles();
    EXPECT_EQ(chip.processor->bitmapHandles()[3].source, 0x1234u);
}

TEST_F(ResolverTest, StateStackCarriesTheCurrentHandle)
{
    // PUSH saves handle 0 and POP brings it back after 4 was selected, so the address lands in
    // entry 0.
    const BitmapHandleTable t = resolve({D::push(), D::handle(4), D::pop(), D::bitmapAddress(0x777), D::end()});
    EXPECT_EQ(t[0].source, 0x777u);
    EXPECT_EQ(t[4].source, 0u);
}

TEST_F(ResolverTest, FollowsDeepCallChainsWithoutMessages)
{
    std::vector<uint32_t> list(2048, D::end());
    // Entry i calls entry i + 1 and none returns, so the walk is 2000 calls deep when it reaches
    // the address at entry 2000. The END behind it stops the walk there.
    for (uint32_t i = 0; i < 2000; ++i)
        list[i] = D::call(i + 1);
    list[2000] = D::bitmapAddress(0x55);
    const BitmapHandleTable t = resolve(list);
    EXPECT_EQ(t[0].source, 0x55u);
    EXPECT_EQ(chip.errors(), 0);
}

TEST_F(ResolverTest, LoopsAndStrayReturnsAreReportedOnce)
{
    // The entry jumps to itself, so the walk has to notice the loop to come back at all.
    resolve({D::jump(0)});
    EXPECT_EQ(chip.count("JUMP loop"), 1);
    resolve({D::ret(), D::bitmapAddress(9), D::end()});
    EXPECT_EQ(chip.count("Invalid RETURN() in display list"), 1);
}

TEST_F(ResolverTest, MacroNamingAMacroIsSkipped)
{
    const ChipMap& map = chip.memory.map();
    // Macro 0 names itself. Skipping it must not stop the walk, since macro 1 still has to set the
    // address.
    chip.memory.store32(map.REG_DL_MACRO_0, D::macro(0));
    chip.memory.store32(map.REG_DL_MACRO_1, D::bitmapAddress(0x99));
    const BitmapHandleTable t = resolve({D::macro(0), D::macro(1), D::end()});
    EXPECT_EQ(t[0].source, 0x99u);
    EXPECT_EQ(chip.count("JUMP loop"), 0);
}

} // namespace
} // namespace qb2xxemu::test
