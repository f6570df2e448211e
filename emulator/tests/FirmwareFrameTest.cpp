// One screen from host commands to a rendered frame: a host program writes
// the commands through the C interface, the firmware turns them into a
// display list on the emulator's coprocessor thread, the frame loop swaps
// and renders it. QB2XXEMU_FRAME_DUMP=<folder> leaves the frame as a PNG.
#include "DisplayListEncoder.h"
#include "EmulatorTarget.h"
#include "FirmwareCommands.h"
#include "PngWriter.h"
#include "TestJpegEncoder.h"

#include "core/ChipMap.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace fw;
using D = qb2xxemu::test::DisplayListEncoder;

namespace {

uint32_t picture(int x, int y)
{
    return static_cast<uint32_t>((x * 3) << 16 | (y * 4) << 8 | 0x80);
}

struct Frame
{
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    uint32_t at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)] & 0xFFFFFF;
    }
    // Pixels of a box whose red, green and blue are all at least 0xC0.
    int bright(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t c = at(x, y);
                n += ((c >> 16) & 0xFF) >= 0xC0 && ((c >> 8) & 0xFF) >= 0xC0 && (c & 0xFF) >= 0xC0;
            }
        return n;
    }
};

int channel(uint32_t c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

} // namespace

TEST(FirmwareFrame, AScreenFromHostCommandsToPixels)
{
    EmulatorTarget chip(0x815);
    const qb2xxemu::ChipMap& map = chip.map();
    chip.write32(map.REG_PIXEL_CLOCK_DIVISOR, 5); // frames run; swaps wait for the next one

    std::vector<uint32_t> b = {CMD_LIST_START, D::clearRgb(0x203040), D::clear(true, true, true)};
    button(b, 20, 20, 160, 50, 27, 0, "Press me");
    text(b, 220, 20, 16, 0, "Font 16: the ROM");
    text(b, 220, 40, 20, 0, "Font 20: proportional");
    text(b, 220, 64, 26, 0, "Font 26: antialiased");
    text(b, 220, 96, 31, 0, "Font 31");
    number(b, 20, 90, 28, 0, 1234567);
    b.insert(b.end(), {CMD_LOAD_IMAGE, 0x1000, 0});
    TestJpegEncoder::Options jpeg;
    jpeg.quality = 90;
    const std::vector<uint32_t> file = TestJpegEncoder::toWords(TestJpegEncoder::encode(80, 60, picture, jpeg));
    b.insert(b.end(), file.begin(), file.end());
    b.insert(b.end(), {D::begin(1), D::vertexInt(300, 160), D::endPrimitive(), D::end(), CMD_LIST_SWAP});

    chip.send(b);
    ASSERT_TRUE(chip.waitIdle());
    ASSERT_EQ(chip.read32(map.REG_RING_READ_OFFSET), chip.read32(map.REG_RING_WRITE_OFFSET))
        << chip.text(0x309800, 128);
    // The swap is done; have one more frame rendered from the list shown.
    const int rendered = chip.renderedFrames();
    QB2XXEMU_poke(chip.emulator());
    Frame f;
    ASSERT_TRUE(chip.waitFrame(rendered, f.pixels, f.width, f.height));
    ASSERT_EQ(f.width, 480u);
    ASSERT_EQ(f.height, 272u);
    if (const char* dir = std::getenv("QB2XXEMU_FRAME_DUMP"))
        qb2xxemu::test::PngWriter::write(std::string(dir) + "/firmware-screen.png", f.pixels, f.width, f.height);

    // The cleared background.
    EXPECT_EQ(f.at(5, 5), 0x203040u);
    EXPECT_EQ(f.at(470, 260), 0x203040u);
    // The button: its foreground colour below, lit above, the label white
    // in the middle and nothing beyond its edges.
    EXPECT_EQ(f.at(26, 64), 0x003870u);
    EXPECT_GT(channel(f.at(26, 26), 0), 0x70 + 0x20) << std::hex << f.at(26, 26);
    EXPECT_EQ(f.at(19, 45), 0x203040u);
    EXPECT_EQ(f.at(181, 45), 0x203040u);
    EXPECT_GT(f.bright(60, 32, 140, 58), 40);
    EXPECT_EQ(f.bright(22, 62, 50, 68), 0);
    // The texts, each in its row and nowhere below the last.
    EXPECT_GT(f.bright(220, 20, 360, 28), 30);
    EXPECT_GT(f.bright(220, 40, 400, 53), 40);
    EXPECT_GT(f.bright(220, 64, 420, 80), 60);
    EXPECT_GT(f.bright(220, 96, 360, 145), 150);
    EXPECT_EQ(f.bright(220, 150, 470, 159), 0);
    // The number.
    EXPECT_GT(f.bright(20, 90, 120, 115), 60);
    // The image, decoded through the JPEG assist, at (300, 160).
    for (int y = 2; y < 60; y += 13) {
        for (int x = 2; x < 80; x += 17) {
            const uint32_t want = picture(x, y), got = f.at(300 + x, 160 + y);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(channel(got, shift), channel(want, shift), 24) << x << "," << y << " " << std::hex << got;
        }
    }
}

// A handle given a ROM font with CMD_FONT_ROM draws like the ROM's own
// handle, in every generation's glyph format (ASTC on the third).
TEST(FirmwareFrame, FontRomHandleDrawsLikeTheRomHandle)
{
    for (int mode : {0x815, 0x810, 0x800}) {
        SCOPED_TRACE(mode);
        EmulatorTarget chip(mode);
        std::vector<uint32_t> b
            = {CMD_LIST_START, D::clearRgb(0x000000), D::clear(true, true, true), CMD_FONT_ROM, 7, 31};
        text(b, 10, 10, 31, 0, "Ag&W");
        text(b, 10, 110, 7, 0, "Ag&W");
        b.insert(b.end(), {D::end(), CMD_LIST_SWAP});
        chip.send(b);
        ASSERT_TRUE(chip.waitIdle());
        const int rendered = chip.renderedFrames();
        chip.write32(chip.map().REG_PIXEL_CLOCK_DIVISOR, 5);
        Frame f;
        ASSERT_TRUE(chip.waitFrame(rendered, f.pixels, f.width, f.height));
        EXPECT_GT(f.bright(10, 10, 160, 70), 200);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 150; ++x)
                ASSERT_EQ(f.at(10 + x, 10 + y), f.at(10 + x, 110 + y)) << x << "," << y;
        }
    }
}
