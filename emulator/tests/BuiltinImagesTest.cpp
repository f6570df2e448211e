/*
 * Reads the built-in ROM and OTP images back, mostly through complete chips. It compares the
 * chip-id words, the font handles set from the ROM's table and the formats chosen for older
 * generations, and checks that setting those handles logs no errors.
 */
#include "core/BuiltinImages.h"

#include "GraphicsChip.h"
#include "TestChip.h"

#include <gtest/gtest.h>

using namespace qb2xxemu;

TEST(BuiltinImages, EveryModeCarriesItsChipIdWord)
{
    struct Case
    {
        int mode;
        uint32_t chipId;
    };
    // The id's second byte is the mode's low byte, as 0x815 gives 0x00011508, and mode 0 has the
    // id of 0x800.
    const Case cases[] = {{0, 0x00010008}, {0x800, 0x00010008}, {0x801, 0x00010108}, {0x810, 0x00011008},
        {0x811, 0x00011108}, {0x812, 0x00011208}, {0x813, 0x00011308}, {0x815, 0x00011508}, {0x816, 0x00011608}};
    for (const Case& c : cases) {
        TestChip chip(c.mode);
        const ChipMap& m = chip.map();
        EXPECT_EQ(chip.word(0x0C0000), c.chipId) << std::hex << c.mode;
        // First-generation chips have no OTP area; elsewhere the id is also the last word of its
        // 2048 bytes.
        if (ChipMap::has(m.OTP_AREA)) {
            EXPECT_EQ(chip.word(m.OTP_AREA + 0x7FC), c.chipId) << std::hex << c.mode;
        }
        // The bytes read 0x08, nn, 0x01, 0x00.
        EXPECT_EQ(chip.memory->ram()[0x0C0000], 0x08);
        EXPECT_EQ(chip.memory->ram()[0x0C0002], 0x01);
    }
    // No image for a mode no build accepts.
    uint8_t otp[2048];
    BuiltinImages::copyOtp(0x814, otp, sizeof otp);
    // The buffer isn't initialised above, so the zero has to come from copyOtp itself, even for a
    // mode without an image.
    EXPECT_EQ(otp[0x7FC], 0);
}

TEST(BuiltinImages, RomFontTableSetsTheFontHandles)
{
    test::GraphicsChip chip(test::GraphicsChip::Mode3);
    const BitmapHandleTable& table = chip.processor->bitmapHandles();
    struct Expected
    {
        uint32_t format, stride, width, height;
    };
    const Expected expected[15] = {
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
    };
    // Handle 31 is checked apart because its format is the extended code 31 and its layout height
    // counts block rows.
    for (int h = 16; h < 31; ++h) {
        const BitmapInfo& info = table[h];
        const Expected& e = expected[h - 16];
        EXPECT_EQ(info.format, e.format) << h;
        EXPECT_EQ(info.layoutStride, e.stride) << h;
        EXPECT_EQ(info.sizeWidth, e.width) << h;
        EXPECT_EQ(info.sizeHeight, e.height) << h;
        EXPECT_EQ(info.layoutHeight, e.height) << h;
        EXPECT_EQ(info.filter, h >= 25 ? 1u : 0u) << h;
        EXPECT_GE(info.source, 0x200000u) << h; // glyphs inside the ROM
        EXPECT_LT(info.source, 0x300000u) << h;
    }
    const BitmapInfo& largest = table[31];
    EXPECT_EQ(largest.format, 31u);
    EXPECT_EQ(largest.extFormat, 0x93B7u);
    EXPECT_EQ(largest.layoutHeight, 7u);
    EXPECT_EQ(largest.layoutPixelHeight, 49u);
    EXPECT_EQ(largest.swizzle, 0x02010101u);
    EXPECT_EQ(largest.filter, 1u);
    EXPECT_EQ(chip.errors(), 0);
}

TEST(BuiltinImages, OlderGenerationsUseFormatsTheyDecode)
{
    for (int mode : {test::GraphicsChip::Mode2, test::GraphicsChip::Mode1}) {
        test::GraphicsChip chip(mode);
        const BitmapInfo& largest = chip.processor->bitmapHandles()[31];
        // Handle 31 keeps its 36 x 49 size but uses format 2 or 1 here instead of the extended
        // code.
        EXPECT_EQ(largest.format, mode == test::GraphicsChip::Mode2 ? 2u : 1u);
        EXPECT_EQ(largest.sizeWidth, 36u);
        EXPECT_EQ(largest.sizeHeight, 49u);
        EXPECT_EQ(chip.errors(), 0) << std::hex << mode;
    }
    // The first generation's table pointer is the last word of its ROM.
    test::GraphicsChip first(test::GraphicsChip::Mode1);
    const uint32_t table = first.memory.load32(0xFFFFC);
    EXPECT_GE(table, 0xC0000u);
    EXPECT_LT(table, 0x100000u);
    // The glyph width is the third of the five words at byte 128 of a block: 128 + 8 = 136.
    EXPECT_EQ(first.memory.load32(table + 136), 8u); // handle 16's glyph width
}
