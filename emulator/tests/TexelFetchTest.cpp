/*
 * Checks how texels are read from emulated bitmap memory and turned into ARGB colours, across
 * formats, wrap modes, palettes, character cells, bar graphs and ASTC blocks. A test writes raw
 * bytes into the fixture's 4 MB memory, describes them with a BitmapInfo and compares the fetched
 * colour with a fixed value. The block cache, handle table and log live in the fixture and carry
 * over from one fetch to the next, so decode counts and messages add up within a test. A last
 * randomised test holds the row reader to the single-texel reader, which serves there as the
 * reference.
 */
#include "graphics/AstcBlockCache.h"
#include "graphics/BitmapHandleTable.h"
#include "graphics/BitmapMemory.h"
#include "graphics/GenerationRules.h"
#include "graphics/RenderContext.h"
#include "graphics/TexelExpansion.h"
#include "graphics/TexelFetch.h"
#include "core/System.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace qb2xxemu;

namespace {

// Chip memory of 4 MB and a texel fetch of one generation over it.
class FetchFixture
{
public:
    // The members are built in declaration order, so system exists before context takes its
    // address. The chip view points into bytes and the log callback captures this, so bytes must
    // not be resized and the fixture must not be copied.
    explicit FetchFixture(Generation generation = Generation::Third)
        : rules(GenerationRules::of(generation))
        , bytes(0x400000, 0)
        , context(&system)
    {
        chip.data = bytes.data();
        chip.size = bytes.size();
        system.setLogCallback([this](int, const char* message) { log.push_back(message); });
        for (int h = 0; h < 32; ++h)
            table[h] = BitmapInfo();
    }

    BitmapInfo bitmap(uint32_t format, uint32_t stride, uint32_t height, uint32_t wrapX = 0, uint32_t wrapY = 0)
    {
        BitmapInfo info;
        info.format = format;
        info.layoutStride = stride;
        info.layoutHeight = height;
        // One layout row can cover several pixel rows, as in the character formats. The sum knows
        // only the plain format code, so the ASTC tests, which pass 31, set layoutPixelHeight by
        // hand.
        info.layoutPixelHeight = height * BitmapHandleTable::rowsPerLayoutRow(format);
        info.wrapX = wrapX;
        info.wrapY = wrapY;
        return info;
    }

    // Builds a new TexelFetch for each call, while cache, table and log persist. A null memory
    // means chip memory; another one replaces it just for the texel read, as the TexelFetch itself
    // is still built over chip.
    uint32_t fetch(const BitmapInfo& info, int64_t tx, int64_t ty, uint32_t base = 0x1000, uint32_t palette = 0,
        const BitmapMemory* memory = nullptr)
    {
        TexelFetch f(rules, chip, cache, &context);
        return f.fetchTexel(info, f.resolvedFormat(info), memory ? *memory : chip, base, tx, ty, palette, table);
    }

    const GenerationRules& rules;
    std::vector<uint8_t> bytes;
    BitmapMemory chip;
    AstcBlockCache cache;
    System system;
    RenderContext context;
    BitmapHandleTable table;
    std::vector<std::string> log;
};

} // namespace

// The widening is not plain bit replication: e5(16) is 131, where replication gives 128 + 4 = 132,
// and full scale ends at 254 for 4, 5 and 6 bits and at 251 for 3 bits.
TEST(TexelExpansion, ChannelWideningFormulas)
{
    const uint32_t e5in[] = {1, 15, 16, 30, 31}, e5out[] = {8, 123, 131, 246, 254};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TexelExpansion::e5(e5in[i]), e5out[i]);
    const uint32_t e6in[] = {1, 32, 62, 63}, e6out[] = {4, 129, 250, 254};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(TexelExpansion::e6(e6in[i]), e6out[i]);
    EXPECT_EQ(TexelExpansion::e4(1), 17u);
    EXPECT_EQ(TexelExpansion::e4(8), 135u);
    EXPECT_EQ(TexelExpansion::e4(15), 254u);
    const uint32_t e3out[] = {0, 36, 71, 107, 143, 179, 215, 251};
    for (uint32_t c = 0; c < 8; ++c)
        EXPECT_EQ(TexelExpansion::e3(c), e3out[c]);
}

TEST(TexelFetch, EveryFormatExpandsItsBits)
{
    // Sixteen-bit texels are little-endian: bytes 0x21, 0x08 form 0x0821, which is red 1, green 1,
    // blue 1 in RGB565 and widens to 08, 04, 08. In the bit formats the leftmost texel sits in the
    // top bits, so L1 texel 15 is bit 0 of byte 1. The L formats put their value into alpha over
    // white.
    struct Case
    {
        uint32_t format;
        std::vector<uint8_t> row; // bytes at the cell base
        int64_t tx;
        uint32_t expected;
    } cases[] = {
        {TexelFetch::ARGB1555, {0xFF, 0xFF}, 0, 0xFFFEFEFE},
        {TexelFetch::ARGB1555, {0x00, 0x80}, 0, 0xFF000000},
        {TexelFetch::ARGB1555, {0x21, 0x04}, 0, 0x00080808},
        {TexelFetch::RGB565, {0xFF, 0xFF}, 0, 0xFFFEFEFE},
        {TexelFetch::RGB565, {0x21, 0x08}, 0, 0xFF080408},
        {TexelFetch::ARGB4, {0xFF, 0xFF}, 0, 0xFEFEFEFE},
        {TexelFetch::ARGB4, {0x34, 0x12}, 0, 0x11213243},
        {TexelFetch::RGB332, {0xFF}, 0, 0xFFFBFBFF},
        {TexelFetch::ARGB2, {0xFF}, 0, 0xFFFFFFFF},
        {TexelFetch::ARGB2, {0x1B}, 0, 0x0055AAFF},
        {TexelFetch::L8, {0x7A}, 0, 0x7AFFFFFF},
        {TexelFetch::L4, {0xF0}, 0, 0xFEFFFFFF},
        {TexelFetch::L4, {0xF0}, 1, 0x00FFFFFF},
        {TexelFetch::L1, {0x80}, 0, 0xFFFFFFFF},
        {TexelFetch::L1, {0x80}, 1, 0x00FFFFFF},
        {TexelFetch::L1, {0x00, 0x01}, 15, 0xFFFFFFFF},
        {TexelFetch::L2, {0xC0}, 0, 0xFFFFFFFF},
        {TexelFetch::L2, {0xC0}, 1, 0x00FFFFFF},
        {TexelFetch::L2, {0x06}, 2, 0x55FFFFFF},
        {TexelFetch::L2, {0x06}, 3, 0xAAFFFFFF},
        {TexelFetch::ARGB1555, {0x00, 0x00, 0xFF, 0x7F}, 1, 0x00FEFEFE},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the bytes of a longer row from leaking into the next
        // one.
        FetchFixture f;
        std::copy(c.row.begin(), c.row.end(), f.bytes.begin() + 0x1000);
        EXPECT_EQ(f.fetch(f.bitmap(c.format, 16, 1), c.tx, 0), c.expected) << "format " << c.format << " tx " << c.tx;
    }
}

TEST(TexelFetch, SixteenBitTexelsReadTheEvenWord)
{
    FetchFixture f;
    f.bytes[0x1000] = 0x1F; // blue
    f.bytes[0x1001] = 0x00;
    f.bytes[0x1002] = 0xE0; // this word starts at the odd base + 1
    // Base 0x1001 is rounded down to 0x1000, giving the word 0x001F and pure blue, 31 widened to
    // 0xFE. Reading from the odd address would give 0xE000, a red.
    EXPECT_EQ(f.fetch(f.bitmap(TexelFetch::RGB565, 16, 1), 0, 0, 0x1001), 0xFF0000FEu);
}

TEST(TexelFetch, WrapModes)
{
    FetchFixture f;
    for (int i = 0; i < 32; ++i)
        f.bytes[0x1000 + i] = uint8_t(i);
    f.bytes[0x1000 + 32 * 3 + 2] = 0x99;
    // Wrap 0 is the border mode. Its result of 0 differs from a stored L8 zero, which would read
    // as 0x00FFFFFF, so the checks tell a miss from a dark texel.
    BitmapInfo border = f.bitmap(TexelFetch::L8, 32, 4);
    EXPECT_EQ(f.fetch(border, -1, 0), 0u);
    EXPECT_EQ(f.fetch(border, 32, 0), 0u);
    EXPECT_EQ(f.fetch(border, 0, -1), 0u);
    EXPECT_EQ(f.fetch(border, 0, 4), 0u);
    BitmapInfo repeat = f.bitmap(TexelFetch::L8, 32, 4, 1, 1);
    EXPECT_EQ(f.fetch(repeat, -1, 0), 0x1FFFFFFFu); // xb 31
    // Column 34 wraps to 34 - 32 = 2 and row -1 to 3, which is the marked byte at offset 98.
    EXPECT_EQ(f.fetch(repeat, 34, -1), 0x99FFFFFFu); // xb 2, row 3
    // Bit positions use tx itself after a repeat: tx 9 in a 1-byte L1 row.
    f.bytes[0x1000] = 0x40;
    // Byte 9 / 8 = 1 wraps to byte 0 of the one-byte row, while bit 9 % 8 = 1 from the top selects
    // 0x40.
    EXPECT_EQ(f.fetch(f.bitmap(TexelFetch::L1, 1, 1, 1, 0), 9, 0), 0xFFFFFFFFu);
}

TEST(TexelFetch, TexelAddressesWrapAtTheGenerationsWidth)
{
    // 20 bits on the first generation, 22 on the others.
    FetchFixture first(Generation::First);
    first.bytes[0x000000] = 0x11;
    first.bytes[0x100000] = 0x22;
    // 0xFFFFF + 1 is 0x100000, which 20 bits cut to 0 and 22 bits keep. The two marker bytes show
    // which address was read.
    EXPECT_EQ(first.fetch(first.bitmap(TexelFetch::L8, 4, 1), 1, 0, 0xFFFFF), 0x11FFFFFFu);
    FetchFixture third;
    third.bytes[0x000000] = 0x11;
    third.bytes[0x100000] = 0x22;
    EXPECT_EQ(third.fetch(third.bitmap(TexelFetch::L8, 4, 1), 1, 0, 0xFFFFF), 0x22FFFFFFu);
    EXPECT_EQ(third.fetch(third.bitmap(TexelFetch::L8, 4, 1), 1, 0, 0x3FFFFF), 0x11FFFFFFu);
}

TEST(TexelFetch, Palettes)
{
    FetchFixture f;
    f.bytes[0x1000] = 2; // index
    const uint8_t entry[] = {0x11, 0x22, 0x33, 0x44};
    std::copy(entry, entry + 4, f.bytes.begin() + 0x2000 + 8);
    // PALETTED8 reads one byte at palette + 4 x index and copies it into all four channels. Index
    // 2 with palette 0x2001 reads 0x2009, the entry's second byte, so the low bits of the palette
    // address pick the byte.
    const BitmapInfo p8 = f.bitmap(TexelFetch::PALETTED8, 1, 1);
    EXPECT_EQ(f.fetch(p8, 0, 0, 0x1000, 0x2000), 0x11111111u);
    EXPECT_EQ(f.fetch(p8, 0, 0, 0x1000, 0x2001), 0x22222222u);
    // 16-bit entries at palette + 2 x index.
    f.bytes[0x3004] = 0x34;
    f.bytes[0x3005] = 0x12;
    EXPECT_EQ(f.fetch(f.bitmap(TexelFetch::PALETTED4444, 1, 1), 0, 0, 0x1000, 0x3000), 0x11213243u);
    f.bytes[0x3004] = 0xFF;
    f.bytes[0x3005] = 0xFF;
    EXPECT_EQ(f.fetch(f.bitmap(TexelFetch::PALETTED565, 1, 1), 0, 0, 0x1000, 0x3000), 0xFFFEFEFEu);

    // The second generation puts the byte into one channel by the address.
    FetchFixture second(Generation::Second);
    second.bytes[0x1000] = 2;
    std::copy(entry, entry + 4, second.bytes.begin() + 0x2000 + 8);
    // The low two bits of the palette address pick both the byte and its channel: 0 is blue, 2 red
    // and 3 alpha, with the other channels left at 0.
    EXPECT_EQ(second.fetch(p8, 0, 0, 0x1000, 0x2000), 0x00000011u);
    EXPECT_EQ(second.fetch(p8, 0, 0, 0x1000, 0x2002), 0x00330000u);
    EXPECT_EQ(second.fetch(p8, 0, 0, 0x1000, 0x2003), 0x44000000u);
}

TEST(TexelFetch, PalettedIsRejectedExceptOnTheFirstGeneration)
{
    FetchFixture f;
    f.bytes[0x1000] = 1;
    EXPECT_EQ(f.fetch(f.bitmap(TexelFetch::PALETTED, 1, 1), 0, 0), TexelExpansion::Magenta);
    EXPECT_EQ(f.fetch(f.bitmap(TexelFetch::PALETTED, 1, 1), 0, 0), TexelExpansion::Magenta);
    // The message comes once per fetch and is not held back on a repeat, hence two entries.
    ASSERT_EQ(f.log.size(), 2u);
    EXPECT_EQ(f.log[0], "PALETTED is not a valid format");

    FetchFixture first(Generation::First);
    first.bytes[0x1000] = 1;
    const uint8_t word[] = {0x44, 0x33, 0x22, 0x11};
    // With a palette argument of 0 the entry for index 1 is read at 0x102000 + 4 as a
    // little-endian ARGB word. That lies above the 20-bit texel range, so the texel address mask
    // must not be applied to it.
    std::copy(word, word + 4, first.bytes.begin() + 0x102000 + 4);
    EXPECT_EQ(first.fetch(first.bitmap(TexelFetch::PALETTED, 1, 1), 0, 0), 0x11223344u);
    EXPECT_TRUE(first.log.empty());
}

TEST(TexelFetch, InvalidFormatsAreMagentaWithoutAMessage)
{
    for (uint32_t format : {12u, 13u, 18u, 30u}) {
        FetchFixture f;
        EXPECT_EQ(f.fetch(f.bitmap(format, 4, 4), 0, 0), TexelExpansion::Magenta) << format;
        // The border check comes before the format check: row 9 gives 0 and not magenta.
        EXPECT_EQ(f.fetch(f.bitmap(format, 4, 4), 0, 9), 0u) << format; // below a border bitmap
        EXPECT_TRUE(f.log.empty());
    }
    // Extended codes: 31 itself, and the two ASTC-looking codes without a
    // footprint.
    for (uint32_t ext : {31u, 0x93BEu, 0x93BFu}) {
        FetchFixture f;
        BitmapInfo info = f.bitmap(31, 16, 4);
        // Format 31 defers to extFormat, so the code under test goes there.
        info.extFormat = ext;
        EXPECT_EQ(f.fetch(info, 0, 0), TexelExpansion::Magenta) << ext;
    }
    // Formats of later generations are invalid on earlier ones.
    FetchFixture first(Generation::First);
    EXPECT_EQ(first.fetch(first.bitmap(TexelFetch::L2, 4, 4), 0, 0), TexelExpansion::Magenta);
}

// Each byte is the bar threshold of its column. With 10 in column 3, rows up to 10 are transparent
// white and rows from 11 on are opaque. Rows -5 and 300 lie outside the 16 rows and are still
// compared, since this format has no vertical bound.
TEST(TexelFetch, BarGraph)
{
    FetchFixture f;
    f.bytes[0x1000 + 3] = 10;
    const BitmapInfo bar = f.bitmap(TexelFetch::BAR_GRAPH, 8, 16);
    for (int64_t ty : {-5, 0, 10})
        EXPECT_EQ(f.fetch(bar, 3, ty), 0x00FFFFFFu) << ty;
    for (int64_t ty : {11, 15, 300})
        EXPECT_EQ(f.fetch(bar, 3, ty), 0xFFFFFFFFu) << ty;
    EXPECT_EQ(f.fetch(bar, 8, 300), 0u); // the horizontal bound still holds
}

TEST(TexelFetch, CharacterFormatsReadGlyphsOfTheTextHandles)
{
    FetchFixture f;
    // CHAR_VGA: code 65 with attribute 0x1E; glyphs of handle 18 at 0x8000.
    f.table[18].source = 0x8000;
    f.bytes[0x1000] = 65;
    f.bytes[0x1001] = 0x1E;
    // A glyph takes 16 bytes, one per pixel row, with the leftmost texel in the top bit. Row 3 of
    // code 65 therefore has texel 0 set and the others clear.
    f.bytes[0x8000 + 65 * 16 + 3] = 0x80;
    const BitmapInfo vga = f.bitmap(TexelFetch::CHAR_VGA, 2, 1);
    // The low nibble of the attribute, 0xE, colours set bits and is opaque; the high nibble, 1,
    // colours clear bits with alpha 0.
    EXPECT_EQ(f.fetch(vga, 0, 3), 0xFFFFFF55u);
    EXPECT_EQ(f.fetch(vga, 1, 3), 0x000000AAu);
    // CHAR_8X8: codes from 128 come from handle 17.
    f.table[16].source = 0x9000;
    f.table[17].source = 0xA000;
    f.bytes[0x1000] = 130;
    // Code 130 becomes glyph 130 - 128 = 2 of handle 17, at 8 bytes a glyph. Reading it through
    // handle 16 would meet zero bytes and fail the first check.
    f.bytes[0xA000 + 2 * 8 + 5] = 0x01;
    const BitmapInfo text = f.bitmap(TexelFetch::CHAR_8X8, 1, 1);
    EXPECT_EQ(f.fetch(text, 7, 5), 0xFFFFFFFFu);
    EXPECT_EQ(f.fetch(text, 6, 5), 0x00FFFFFFu);
    EXPECT_EQ(f.fetch(text, 7, 8), 0u); // below the one row of cells
}

TEST(TexelFetch, ReadsStayInsideTheBitmapMemory)
{
    // Palette entries, glyph rows and ASTC blocks past the end of chip
    // memory, and texels past the end of a small flash, are transparent.
    FetchFixture f;
    f.bytes[0x1000] = 255;
    // The entry would be at 0x3FFF00 + 4 x 255 = 0x4002FC, past the end at 0x400000.
    EXPECT_EQ(f.fetch(f.bitmap(TexelFetch::PALETTED8, 1, 1), 0, 0, 0x1000, 0x3FFF00), 0u);
    EXPECT_EQ(f.fetch(f.bitmap(TexelFetch::PALETTED565, 1, 1), 0, 0, 0x1000, 0x3FFFFF), 0u);
    // Glyph 100 is at 0xFFFFFF00 + 800 = 0x100000220. Summed in 32 bits it would wrap to 0x220,
    // inside memory, and its empty row would give 0x00FFFFFF instead of 0.
    f.table[16].source = 0xFFFFFF00;
    f.bytes[0x1000] = 100;
    EXPECT_EQ(f.fetch(f.bitmap(TexelFetch::CHAR_8X8, 1, 1), 0, 0), 0u);
    BitmapInfo astc = f.bitmap(31, 16, 1);
    astc.extFormat = 0x93B0;
    astc.layoutPixelHeight = 4;
    // The 16-byte block would start 8 bytes before the end of memory. A block that does not fit
    // whole is not decoded at all, which the decode count confirms.
    EXPECT_EQ(f.fetch(astc, 0, 0, 0x3FFFF8), 0u);
    EXPECT_EQ(f.cache.decodeCount, 0u);

    std::vector<uint8_t> small(64, 0xFF);
    BitmapMemory flash{small.data(), small.size(), true};
    const BitmapInfo l8 = f.bitmap(TexelFetch::L8, 32, 4);
    // The bitmap claims 4 x 32 = 128 bytes but the memory has 64: row 1 starts at byte 32 and is
    // read, row 2 starts at byte 64 and is not.
    EXPECT_EQ(f.fetch(l8, 0, 1, 0, 0, &flash), 0xFFFFFFFFu);
    EXPECT_EQ(f.fetch(l8, 0, 2, 0, 0, &flash), 0u);
    EXPECT_EQ(f.fetch(l8, 0, 0, 0x3FFFF0, 0, &flash), 0u);
}

TEST(TexelFetch, AstcBlockOrderAndCache)
{
    // 5x5 blocks, 64 bytes a row (4 blocks), 3 block rows. Each block is a
    // void extent whose red channel names the block's byte offset / 16.
    FetchFixture f;
    auto putBlock = [&](uint32_t offset) {
        uint8_t* b = &f.bytes[0x4000 + offset];
        const uint8_t header[8] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::copy(header, header + 8, b);
        // Multiplying by 257 repeats the number in both bytes, so block 10 stores 0x0A0A and comes
        // back as 10 after the reduction to 8 bits.
        const uint16_t red = uint16_t((offset / 16) * 257);
        const uint16_t colour[4] = {red, 0, 0, 0xFFFF};
        for (int i = 0; i < 4; ++i) {
            b[8 + 2 * i] = uint8_t(colour[i]);
            b[9 + 2 * i] = uint8_t(colour[i] >> 8);
        }
    };
    for (uint32_t offset = 0; offset < 64 * 3; offset += 16)
        putBlock(offset);
    BitmapInfo info = f.bitmap(31, 64, 3);
    info.extFormat = 0x93B2;
    info.layoutPixelHeight = 15;
    auto blockOf = [&](int64_t tx, int64_t ty) { return (f.fetch(info, tx, ty, 0x4000) >> 16) & 0xFF; };
    EXPECT_EQ(blockOf(0, 0), 0u);
    EXPECT_EQ(blockOf(0, 5), 1u); // (0, 1): bottom-left
    EXPECT_EQ(blockOf(5, 5), 2u); // (1, 1): third
    EXPECT_EQ(blockOf(5, 0), 3u); // (1, 0): fourth
    // Paired block rows are stored in tiles of 2 x 2 blocks. The odd last row has no partner and
    // runs left to right, so its block 2 is 2 x 4 + 2 = 10.
    EXPECT_EQ(blockOf(10, 10), 10u); // (2, 2): lone last row, byte 160
    EXPECT_EQ(blockOf(19, 14), 11u);
    EXPECT_EQ(f.fetch(info, 20, 0, 0x4000), 0u); // row width 20 texels
    // Texels of one block decode it once; another block replaces it.
    f.cache.clear();
    f.cache.decodeCount = 0;
    blockOf(0, 0);
    blockOf(4, 4);
    EXPECT_EQ(f.cache.decodeCount, 1u);
    blockOf(5, 0);
    EXPECT_EQ(f.cache.decodeCount, 2u);
    blockOf(0, 0);
    // Block 0 is decoded again because the block at (5, 0) took its place. A cache that kept both
    // would stay at 2 and need a new figure here.
    EXPECT_EQ(f.cache.decodeCount, 3u);
    // The same place read with a larger footprint is decoded for it.
    BitmapInfo large = info;
    large.extFormat = 0x93BD; // 12x12
    large.layoutPixelHeight = 36;
    // Texel (11, 11) falls in block 0 under a 12x12 footprint, at the address just decoded for
    // 5x5. The count must still rise, so the footprint belongs to the cache key.
    EXPECT_EQ((f.fetch(large, 11, 11, 0x4000) >> 16) & 0xFF, 0u);
    EXPECT_EQ(f.cache.decodeCount, 4u);
}

// A block that cannot be decoded gives the same silent magenta as an invalid format. Address
// 0x5000 is zero because the fixture clears its memory.
TEST(TexelFetch, AstcErrorTexelsAreMagenta)
{
    FetchFixture f; // an all-zero block is a reserved block mode
    BitmapInfo info = f.bitmap(31, 16, 1);
    info.extFormat = 0x93B0;
    info.layoutPixelHeight = 4;
    EXPECT_EQ(f.fetch(info, 1, 1, 0x5000), TexelExpansion::Magenta);
    EXPECT_TRUE(f.log.empty());
}

// A row of a plain format read at once gives what the texels give one by
// one: rows partly or wholly outside the bitmap, in both wrap modes, at
// either end of a small memory (odd-sized, at an odd host address) and of
// the address space.
template <uint32_t Format>
void checkRows(std::mt19937& random)
{
    std::vector<uint8_t> bytes(4101);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    BitmapMemory memory;
    memory.data = bytes.data() + 1;
    memory.size = bytes.size() - 1;
    for (int round = 0; round < 300; ++round) {
        BitmapInfo info;
        info.format = Format;
        info.wrapX = random() % 4 == 0;
        info.wrapY = random() % 4 == 0;
        // A repeating axis gets a power-of-two size, up to 128 bytes or 32 rows. A border axis
        // takes any size up to 300 bytes or 40 rows.
        info.layoutStride = info.wrapX ? 1u << (random() % 8) : 1 + random() % 300;
        info.layoutHeight = info.layoutPixelHeight = info.wrapY ? 1u << (random() % 6) : 1 + random() % 40;
        // Rows that end near the address mask (the memory goes on past
        // it), near the end of the memory, or anywhere.
        const uint32_t mask = random() % 2 ? 0x3FFFFF : 0xFFF;
        const uint32_t near = uint32_t(random() % 24);
        const int place = int(random() % 3);
        const uint32_t cellBase = place == 0 ? 0xFFF - near
            : place == 1                     ? uint32_t(memory.size) - near
                                             : random() % 4200;
        // Near the two edges the start stays between -8 and 31 and the row at 0 or 1, so that many
        // rows straddle the edge. Elsewhere the ranges reach well outside the bitmap.
        const int64_t tx0 = place < 2 ? int64_t(random() % 40) - 8 : int64_t(random() % 700) - 200;
        const int64_t ty = place < 2 ? int64_t(random() % 2) : int64_t(random() % 60) - 10;
        const int64_t count = 1 + random() % 64;
        // The filler makes a texel that the row read leaves unwritten show up in the comparison.
        std::vector<uint32_t> row(size_t(count), 0xDEADBEEF);
        TexelFetch::fetchPlainRow<Format>(info, memory, cellBase, tx0, ty, count, mask, row.data());
        // A failed assertion leaves just this function, so the remaining formats are still
        // checked, though with other random cases than in a passing run.
        for (int64_t i = 0; i < count; ++i)
            ASSERT_EQ(row[size_t(i)], TexelFetch::fetchPlain<Format>(info, memory, cellBase, tx0 + i, ty, mask))
                << "format " << Format << " round " << round << " texel " << i;
    }
}

TEST(TexelFetch, RowsOfPlainFormatsEqualTexelByTexel)
{
    // The fixed seed makes failures repeatable. One generator runs through all the calls, so
    // adding or moving a format changes the cases of those after it.
    std::mt19937 random(3);
    checkRows<TexelFetch::ARGB1555>(random);
    checkRows<TexelFetch::L1>(random);
    checkRows<TexelFetch::L2>(random);
    checkRows<TexelFetch::L4>(random);
    checkRows<TexelFetch::L8>(random);
    checkRows<TexelFetch::RGB332>(random);
    checkRows<TexelFetch::ARGB2>(random);
    checkRows<TexelFetch::ARGB4>(random);
    checkRows<TexelFetch::RGB565>(random);
}
