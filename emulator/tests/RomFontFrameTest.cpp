/*
 * Checks the fonts in the chip's ROM in three ways: by the numbers in the font table, by the shape
 * of rendered text, and by comparing renderings with each other or with the glyph bits.
 * RomFontFrame reads the table, lays out one sentence per handle from 16 to 31, renders it once
 * and records the box of each character. The tests then look for ink inside those boxes. Each chip
 * mode has its own ROM, and handle 31 is stored differently in each.
 */
#include "DisplayListEncoder.h"
#include "GraphicsChip.h"
#include "PngWriter.h"

#include "core/RomFontImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace qb2xxemu::test {
namespace {

using D = DisplayListEncoder;

constexpr uint32_t Width = 800;
constexpr uint32_t Height = 480;
// The red byte is 0x10 here and 0xFF in the text, so red alone tells ink from background. The 0x90
// that ink() asks for is reached at (144 - 16) / 239, about 54 percent coverage.
constexpr uint32_t Background = 0x102040;
constexpr int FirstHandle = 16;

// The tail supplies the l and the hyphen, which EveryHandleDrawsLegibleText checks by shape. In
// UpperSentence the literal is split after the escapes because a hex escape takes in every hex
// digit that follows it, such as the a after \xC7.
const char* const Sentence = "Pack my box with five dozen jugs. 0123 l-.";
// Latin-1, for the handles that hold codes 128 to 255.
const char* const UpperSentence = "\xC7"
                                  "a d\xE9j\xE0 vu? \xDC"
                                  "ber na\xEF"
                                  "ve fa\xE7"
                                  "ade, se\xF1"
                                  "or \xC6r\xF8!";

// One character as drawn: its box on the screen.
struct Placed
{
    // The handle the glyph is taken from, which for codes below 128 in an upper sentence is the
    // lower one of the pair.
    int handle;
    // The full character code, not the cell: 0xC7 is kept as 199 although it is drawn from cell
    // 71.
    uint8_t code;
    // In whole pixels. The width is the character's advance, which may be less than the cell
    // width.
    uint32_t x, y, width, height;
};

// The built-in ROM of one mode, its font table read back from chip memory,
// and a frame with one sentence per ROM font handle, drawn as the
// coprocessor draws text: one bitmap vertex per character, the pen moving
// on by the character's width byte.
class RomFontFrame
{
public:
    explicit RomFontFrame(int mode)
        : chip(mode)
    {
        // Must come before the layout, since width() and height() find their values through table.
        // The ROM holds the address of the table at this place, not the table itself.
        table = chip.memory.load32(chip.memory.map().ROM_FONT_TABLE_ADDRESS);
        std::vector<uint32_t> list = {D::clearRgb(Background), D::clear(true, true, true), D::begin(D::Bitmaps)};
        // The heights add up to 361, and with 4 pixels above each line the last one ends at 425,
        // inside the 480 lines of the frame.
        uint32_t y = 4;
        for (int handle = FirstHandle; handle < 32; ++handle) {
            // These two handles hold the codes from 128 up; 16 and 18 are their lower halves.
            const bool upper = handle == 17 || handle == 19;
            list.push_back(D::handle(uint32_t(handle)));
            uint32_t x = 4;
            for (const char* p = upper ? UpperSentence : Sentence; *p; ++p) {
                const uint8_t code = uint8_t(*p);
                if (upper) {
                    // Codes below 128 come from the lower handle of the pair,
                    // as the character-grid formats take them.
                    const int from = code < 128 ? handle - 1 : handle;
                    const uint8_t cell = uint8_t(code & 127);
                    // This vertex carries its own handle and cell, so one sentence can mix both
                    // handles of a pair without changing state.
                    list.push_back(D::vertexInt(x, y, uint32_t(from), cell));
                    placed.push_back({from, code, x, y, width(from, cell), height(from)});
                    x += width(from, cell);
                    continue;
                }
                // This vertex form carries no cell, so the cell must be set before it. Its
                // coordinates are in sixteenths of a pixel, hence the factor 16.
                list.push_back(D::cell(code));
                list.push_back(D::vertex(int32_t(16 * x), int32_t(16 * y)));
                placed.push_back({handle, code, x, y, width(handle, code), height(handle)});
                x += width(handle, code);
            }
            y += height(handle) + 4;
        }
        list.push_back(D::end());
        chip.setList(list);
        frame = chip.render(Width, Height);
    }

    // A font's block is 148 bytes: 128 width bytes, then five 32-bit words at 128 to 144 for
    // format, stride, width, height and data address. Handle 31 starts at table + 15 * 148 = table
    // + 2220.
    uint32_t block(int handle) const { return table + 148 * uint32_t(handle - FirstHandle); }
    // cell must be below 128, as the format word follows the width bytes.
    uint32_t width(int handle, uint8_t cell) const { return chip.memory.load8(block(handle) + cell); }
    uint32_t glyphWidth(int handle) const { return chip.memory.load32(block(handle) + 136); }
    uint32_t height(int handle) const { return chip.memory.load32(block(handle) + 140); }

    // Does no range check; ink() tests the coordinates before it calls this.
    uint32_t pixel(uint32_t x, uint32_t y) const { return frame[size_t(y) * Width + x]; }
    // Ink: the white text shows through where the glyph covers at least half.
    bool ink(uint32_t x, uint32_t y) const { return x < Width && y < Height && ((pixel(x, y) >> 16) & 0xFF) >= 0x90; }

    // Ink pixels of a character box, by row and column.
    std::vector<int> rows(const Placed& c) const
    {
        std::vector<int> r(c.height, 0);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                r[y] += ink(c.x + x, c.y + y);
        return r;
    }
    std::vector<int> columns(const Placed& c) const
    {
        std::vector<int> r(c.width, 0);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                r[x] += ink(c.x + x, c.y + y);
        return r;
    }

    // Writes only when the environment variable names a directory, which must already exist
    // because the file stream does not create it. A failed dump does not fail the test.
    void dump(const std::string& name) const
    {
        if (const char* dir = std::getenv("QB2XXEMU_FRAME_DUMP"))
            PngWriter::write(std::string(dir) + "/" + name + ".png", frame, Width, Height);
    }

    GraphicsChip chip;
    uint32_t table = 0;
    // In drawing order, so the first entry of a handle is the leftmost character of its line.
    std::vector<Placed> placed;
    std::vector<uint32_t> frame;
};

// Length of the longest unbroken series of counts that reach at_least: {0, 2, 3, 0, 1} with 1
// gives 2.
int longestRun(const std::vector<int>& counts, int at_least)
{
    int best = 0, run = 0;
    for (int c : counts) {
        run = c >= at_least ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

TEST(RomFontGlyphs, TheTableGivesEveryHandlesLayout)
{
    struct Row
    {
        uint32_t format, stride, width, height;
    };
    // Index 0 is handle 16. Strides are in bytes: 10 texels of one bit need 2, and 14 texels of
    // four bits need 7. In the last row 80 is five ASTC blocks of 16 bytes, enough for 36 texels.
    const Row third[16] = {{1, 1, 8, 8}, {1, 1, 8, 8}, {1, 1, 8, 16}, {1, 1, 8, 16}, {1, 2, 10, 13}, {1, 2, 13, 17},
        {1, 2, 14, 20}, {1, 3, 17, 22}, {1, 3, 24, 29}, {1, 4, 30, 38}, {2, 7, 14, 16}, {2, 8, 16, 20}, {2, 9, 18, 25},
        {2, 11, 22, 28}, {2, 14, 28, 36}, {0x93B7, 80, 36, 49}};
    for (int mode : {GraphicsChip::Mode3, GraphicsChip::Mode2, GraphicsChip::Mode1}) {
        GraphicsChip chip(mode);
        const uint32_t table = chip.memory.load32(chip.memory.map().ROM_FONT_TABLE_ADDRESS);
        for (int h = 0; h < 16; ++h) {
            const uint32_t b = table + 148 * uint32_t(h);
            Row expected = third[h];
            if (h == 15 && mode == GraphicsChip::Mode2)
                expected = {2, 18, 36, 49}; // no ASTC: four bits per texel
            if (h == 15 && mode == GraphicsChip::Mode1)
                expected = {1, 5, 36, 49}; // the small ROM: one bit
            EXPECT_EQ(chip.memory.load32(b + 128), expected.format) << mode << " handle " << h + 16;
            EXPECT_EQ(chip.memory.load32(b + 132), expected.stride);
            EXPECT_EQ(chip.memory.load32(b + 136), expected.width);
            EXPECT_EQ(chip.memory.load32(b + 140), expected.height);
            // Width bytes: printable characters advance, control codes do not.
            const uint32_t cellWidth = expected.width;
            const bool upper = h == 1 || h == 3;
            for (uint32_t code = 0; code < 128; ++code) {
                const uint32_t w = chip.memory.load8(b + code);
                // Cell 127 is a control code in the lower half but code 255, a letter, in the
                // upper one.
                const bool printable = upper ? code >= 32 : (code >= 32 && code < 127);
                EXPECT_EQ(w > 0, printable) << "handle " << h + 16 << " code " << code;
                EXPECT_LE(w, cellWidth);
                // The first four fonts have a fixed width; those after them are proportional, so M
                // must be wider than i.
                if (printable && h < 4) {
                    EXPECT_EQ(w, 8u);
                }
            }
            if (h >= 4) {
                EXPECT_GT(chip.memory.load8(b + 'M'), chip.memory.load8(b + 'i'));
            }
            // The glyph data lies in the ROM.
            const uint32_t data = chip.memory.load32(b + 144);
            const ChipMap& map = chip.memory.map();
            EXPECT_GE(data, map.ROM_AREA);
            // ASTC rows are rows of blocks: seven of them cover the 49 lines. The 128 glyphs then
            // take 128 * 7 * 80 = 71680 bytes.
            const uint32_t rows = expected.format == 0x93B7 ? 7 : expected.height;
            EXPECT_LE(data + 128 * rows * expected.stride, map.ROM_AREA + map.ROM_SIZE - 4);
        }
        // The handles of the processor come from this table.
        EXPECT_EQ(chip.processor->bitmapHandles()[31].sizeHeight, 49u);
    }
}

TEST(RomFontGlyphs, EveryHandleDrawsLegibleText)
{
    RomFontFrame f(GraphicsChip::Mode3);
    f.dump("romfonts-qb215");
    // White over this background never has a green value below 0x20, so pure magenta cannot come
    // from blending. It is the colour ASTC decoders give for an invalid block.
    int magenta = 0;
    for (uint32_t p : f.frame)
        magenta += (p & 0xFFFFFF) == 0xFF00FF;
    EXPECT_EQ(magenta, 0);

    for (const Placed& c : f.placed) {
        SCOPED_TRACE("handle " + std::to_string(c.handle) + " code " + std::to_string(c.code));
        const std::vector<int> rows = f.rows(c);
        const std::vector<int> columns = f.columns(c);
        int total = 0;
        for (int r : rows)
            total += r;
        const int h = int(c.height);
        if (c.code == ' ') {
            EXPECT_EQ(total, 0);
        } else if (c.code == 'l') {
            // A tall vertical stroke.
            int tallest = 0;
            // The run starts again at 0 in each column, so only an unbroken vertical stroke
            // counts. For height 49 it must be at least 25 pixels long.
            for (uint32_t x = 0; x < c.width; ++x) {
                int run = 0;
                for (uint32_t y = 0; y < c.height; ++y) {
                    run = f.ink(c.x + x, c.y + y) ? run + 1 : 0;
                    tallest = std::max(tallest, run);
                }
            }
            EXPECT_GE(tallest * 2, h);
        } else if (c.code == '-') {
            // A horizontal stroke in the middle half, nothing above or below.
            for (int y = 0; y < h; ++y) {
                // With height 49, rows 0 to 11 and 37 to 48 must be blank; with height 8, rows 0,
                // 1, 6 and 7.
                if (y < h / 4 || y >= h - h / 4) {
                    EXPECT_EQ(rows[size_t(y)], 0) << "row " << y;
                }
            }
            EXPECT_GE(longestRun(columns, 1), 2);
        } else if (c.code == '.') {
            for (int y = 0; y < h / 2; ++y)
                EXPECT_EQ(rows[size_t(y)], 0) << "row " << y;
            EXPECT_GT(total, 0);
        } else {
            // Other characters, including the accented ones, only have to leave some ink.
            EXPECT_GT(total, 0);
        }
    }
}

TEST(RomFontGlyphs, AstcHandleMatchesTheFourBitRenderingOfTheSameGlyphs)
{
    // The second generation stores handle 31 with four bits per texel from
    // the same drawing; the third stores it as ASTC blocks.
    RomFontFrame astc(GraphicsChip::Mode3);
    RomFontFrame l4(GraphicsChip::Mode2);
    l4.dump("romfonts-vx110");
    const Placed* first = nullptr;
    // The boxes of the ASTC frame serve for both frames, which relies on both ROMs giving the same
    // layout.
    for (const Placed& c : astc.placed)
        if (c.handle == 31 && !first)
            first = &c;
    ASSERT_NE(first, nullptr);
    double sum = 0;
    int count = 0, inkPixels = 0;
    // Compares the full width of the line, 49 * 800 = 39200 pixels, so the background counts in
    // the mean as well.
    for (uint32_t y = first->y; y < first->y + 49; ++y) {
        for (uint32_t x = 0; x < Width; ++x) {
            const int a = int((astc.pixel(x, y) >> 16) & 0xFF);
            const int b = int((l4.pixel(x, y) >> 16) & 0xFF);
            sum += double(a - b) * (a - b);
            ++count;
            inkPixels += astc.ink(x, y);
        }
    }
    // Without this, two blank strips would match perfectly and pass.
    EXPECT_GT(inkPixels, 2000);
    EXPECT_LT(std::sqrt(sum / count), 12.0);
}

TEST(RomFontGlyphs, CharacterFormatsUseTheFixedHandles)
{
    // A CHAR_8X8 grid of "A" and a code from the upper half; the glyphs come
    // from handles 16 and 17 of the ROM.
    GraphicsChip chip(GraphicsChip::Mode3);
    chip.memory.store8(0x2000, 'A');
    chip.memory.store8(0x2001, 0xC9); // E with acute
    // The bitmap is one row of two character codes, which expands to 16 x 8 pixels. Full and Nil
    // make the source replace the destination, so an unset bit gives white with alpha 0 instead of
    // the background.
    chip.setList({D::blend(D::Full, D::Nil), D::handle(0), D::bitmapAddress(0x2000), D::bitmapFormat(9, 2, 1),
        D::bitmapExtent(0, 0, 0, 16, 8), D::begin(D::Bitmaps), D::vertexInt(0, 0, 0, 0), D::end()});
    const std::vector<uint32_t> frame = chip.render(16, 8);
    // A glyph takes 8 bytes, one for each row, so A (65) starts 520 bytes into the font. Code 0xC9
    // is cell 73 of handle 17, at offset 584.
    const uint32_t glyphsA = chip.processor->bitmapHandles()[16].source + 'A' * 8;
    const uint32_t glyphsE = chip.processor->bitmapHandles()[17].source + (0xC9 - 128) * 8;
    int inkA = 0, inkE = 0;
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            // The highest bit is the leftmost pixel.
            const bool setA = (chip.memory.load8(glyphsA + y) >> (7 - x)) & 1;
            const bool setE = (chip.memory.load8(glyphsE + y) >> (7 - x)) & 1;
            EXPECT_EQ(frame[y * 16 + x], setA ? 0xFFFFFFFFu : 0x00FFFFFFu);
            EXPECT_EQ(frame[y * 16 + 8 + x], setE ? 0xFFFFFFFFu : 0x00FFFFFFu);
            inkA += setA;
            inkE += setE;
        }
    }
    // Makes sure that the glyphs compared are not blank.
    EXPECT_GT(inkA, 8);
    EXPECT_GT(inkE, 8);
}

} // namespace
} // namespace qb2xxemu::test
