/*
 * Renders short display lists through a whole chip and compares single pixels, to pin down how
 * bitmaps are placed, filtered, tinted, clipped and read from RAM or flash. A typical test pokes
 * texel bytes, extends the list from bitmapList with a BEGIN and vertices, and passes it to
 * render, which adds the END and keeps the frame for at(). Because that list copies fragments
 * unblended, a pixel shows the bitmap's own colour and alpha. The byte arithmetic of
 * BitmapPrimitive is also called directly, without a chip.
 */
#include "DisplayListEncoder.h"
#include "GraphicsChip.h"

#include "core/FlashDevice.h"
#include "graphics/BitmapPrimitive.h"
#include "graphics/TexelExpansion.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb2xxemu::test {
namespace {

using D = DisplayListEncoder;

constexpr uint32_t Base = 0x1000;

// A flash device that only holds contents.
class ContentsFlash : public FlashDevice
{
public:
    explicit ContentsFlash(size_t size)
        : bytes(size, 0)
    { }
    uint8_t transferSpi4(uint8_t) override { return 0; }
    // An empty vector may return a non-null data(), so emptiness is turned into null here.
    uint8_t* data() override { return bytes.empty() ? nullptr : bytes.data(); }
    std::size_t size() override { return bytes.size(); }
    std::vector<uint8_t> bytes;
};

class BitmapTest : public ::testing::Test
{
protected:
    explicit BitmapTest(int mode = GraphicsChip::Mode3)
        : chip(mode)
    { }

    // Bytes go to rising addresses, so texels and palette entries of several bytes are given low
    // byte first.
    void poke(uint32_t address, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            chip.memory.store8(address++, b);
    }

    // Handle 0 as an L8 bitmap at Base; fragments are copied unblended.
    std::vector<uint32_t> bitmapList(
        uint32_t format, uint32_t stride, uint32_t rows, uint32_t w, uint32_t h, uint32_t filter = 0, uint32_t wrap = 0)
    {
        // The stride and rows describe the stored texels, w and h the rectangle drawn, and the two
        // may differ. Later entries override these, which is how the flash tests replace the
        // address.
        return {D::clearRgb(0), D::clear(true, true, true), D::blend(D::Full, D::Nil), D::handle(0),
            D::bitmapAddress(Base), D::bitmapFormat(format, stride, rows), D::bitmapExtent(filter, wrap, wrap, w, h)};
    }

    // The list is taken by value so that END can be added without changing the caller's copy. Each
    // call replaces frame and frameWidth together, so at() refers to the latest picture only.
    std::vector<uint32_t> render(std::vector<uint32_t> list, uint32_t w = 16, uint32_t h = 8, bool swapXY = false)
    {
        list.push_back(D::end());
        chip.setList(list);
        frameWidth = w;
        frame = chip.render(w, h, swapXY);
        return frame;
    }
    uint32_t at(uint32_t x, uint32_t y) const { return frame[y * frameWidth + x]; }

    GraphicsChip chip;
    std::vector<uint32_t> frame;
    uint32_t frameWidth = 0;
};

TEST_F(BitmapTest, LinesCoveredFromTheSamplePoint)
{
    poke(Base, {0xFF, 0xFF, 0xFF, 0xFF});
    for (auto c :
        std::vector<std::pair<int32_t, std::vector<int>>>{{8, {1, 2}}, {0, {0, 1}}, {16, {1, 2}}, {17, {2, 3}}}) {
        auto list = bitmapList(3, 2, 2, 2, 2);
        list.insert(list.end(), {D::begin(D::Bitmaps), D::vertex(16, c.first)});
        render(list);
        for (uint32_t y = 0; y < 8; ++y) {
            const bool covered = std::find(c.second.begin(), c.second.end(), int(y)) != c.second.end();
            EXPECT_EQ(at(1, y), covered ? 0xFFFFFFFFu : 0u) << "y0 " << c.first << " line " << y;
        }
    }
}

TEST_F(BitmapTest, IdentityShowsOneTexelPerPixelWithEitherFilter)
{
    // A 3 x 2 RGB565 bitmap with distinct texels.
    const uint16_t texels[6] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410, 0x0841};
    for (int i = 0; i < 6; ++i)
        poke(Base + 2 * i, {uint8_t(texels[i]), uint8_t(texels[i] >> 8)});
    // At scale 1 the sample points fall on whole texels, so the bilinear filter has no fraction to
    // mix and must agree with the nearest one.
    for (uint32_t filter : {0u, 1u}) {
        auto list = bitmapList(7, 6, 2, 3, 2, filter);
        list.insert(list.end(), {D::begin(D::Bitmaps), D::vertexInt(5, 3, 0, 0)});
        render(list);
        for (uint32_t j = 0; j < 2; ++j)
            for (uint32_t i = 0; i < 3; ++i)
                EXPECT_EQ(at(5 + i, 3 + j), TexelExpansion::rgb565(texels[j * 3 + i])) << filter << i << j;
        EXPECT_EQ(at(8, 3), 0u);
        EXPECT_EQ(at(5, 5), 0u);
    }
}

TEST_F(BitmapTest, HalfScaleBilinearWeights)
{
    // Texel 0 opaque, texel 1 transparent; A = 0.5 (8.8 value 128).
    poke(Base, {0xFF, 0x00});
    auto list = bitmapList(3, 2, 1, 4, 1, 1);
    // Four pixels step half a texel each and sample at 0, 0.5, 1 and 1.5. An L8 texel supplies the
    // alpha of a white pixel, so mixing two texels changes only the top byte.
    list.insert(list.end(), {D::matrix('A', 128), D::begin(D::Bitmaps), D::vertexInt(0, 0, 0, 0)});
    render(list);
    EXPECT_EQ(at(0, 0), 0xFFFFFFFFu); // fu = 0: one texel
    EXPECT_EQ(at(1, 0), 0x7FFFFFFFu); // 127 x texel 0 + 128 x texel 1
    EXPECT_EQ(at(2, 0), 0x00FFFFFFu);
    EXPECT_EQ(at(3, 0), 0x007F7F7Fu); // texel 1 mixed with the border's transparent black
}

TEST(BitmapPrimitive, MixAndModulate)
{
    // The last argument is the weight of the second colour out of 255: 255 x (255 - 128) / 255 =
    // 127, or 0x7F, for each byte.
    EXPECT_EQ(BitmapPrimitive::mix(0xFFFFFFFF, 0, 128), 0x7F7F7F7Fu);
    EXPECT_EQ(BitmapPrimitive::mix(0xFFFFFFFF, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(BitmapPrimitive::mix(0xFFFFFFFF, 0, 255), 0u);
    EXPECT_EQ(BitmapPrimitive::modulate(0xFFFFFFFF, 0x80FF0000), 0x80FF0000u);
    EXPECT_EQ(BitmapPrimitive::modulate(0x80808080, 0xFFFFFFFF), 0x80808080u);
    // 128 x 128 / 255 is 64.25, cut to 64 or 0x40.
    EXPECT_EQ(BitmapPrimitive::modulate(0x80808080, 0x80808080), 0x40404040u);
    EXPECT_EQ(BitmapPrimitive::reorder(0x11223344, 0x05020304), 0x11223344u);
    // Selectors stand in the order alpha, red, green, blue from the top byte; 0 and 1 give
    // constants, and 2 to 5 pick red, green, blue and alpha. Here alpha takes red, 0x22, then come
    // 0xFF, 0xFF and 0.
    EXPECT_EQ(BitmapPrimitive::reorder(0x11223344, 0x02010100), 0x22FFFF00u);
    // Selectors 6 and 7 act like 2 and 3: red takes green's 0x33 and green takes red's 0x22.
    EXPECT_EQ(BitmapPrimitive::reorder(0x11223344, 0x04070605), 0x44332211u);
}

TEST_F(BitmapTest, DrawingColourModulatesTheTexels)
{
    poke(Base, {0xFF});
    auto list = bitmapList(3, 1, 1, 1, 1);
    list.insert(list.end(), {D::rgb(0xFF0000), D::alpha(0x80), D::begin(D::Bitmaps), D::vertexInt(2, 2, 0, 0)});
    render(list);
    EXPECT_EQ(at(2, 2), 0x80FF0000u);
}

TEST_F(BitmapTest, BorderPixelsAreTransparentBlackAndStillWriteTheTag)
{
    // A 2 x 2 bitmap drawn 4 x 4: the rest of the rectangle is border.
    poke(Base, {0xFF, 0xFF, 0xFF, 0xFF});
    const ChipMap& map = chip.memory.map();
    chip.memory.store32(map.REG_TAG_PROBE_X, 7);
    chip.memory.store32(map.REG_TAG_PROBE_Y, 5);
    auto list = bitmapList(3, 2, 2, 4, 4);
    // The opaque blue clear tells a border pixel that was written, 0, from one that was left
    // alone.
    list.insert(list.end(),
        {D::clearRgb(0x0000FF), D::clearAlpha(0xFF), D::clear(true, false, false), D::tag(42), D::begin(D::Bitmaps),
            D::vertexInt(4, 2, 0, 0)});
    render(list);
    EXPECT_EQ(at(4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(at(7, 5), 0u); // transparent black copied by FULL/NIL
    EXPECT_EQ(at(8, 5), 0xFF0000FFu);
    EXPECT_EQ(chip.memory.load32(map.REG_TAG_PROBE_RESULT), 42u);

    // With the extended format and the alpha selector "one", the border
    // becomes opaque black.
    auto ext = bitmapList(31, 2, 2, 4, 4);
    ext.insert(
        ext.end(), {D::formatExt(3), D::channelOrder(2, 3, 4, 1), D::begin(D::Bitmaps), D::vertexInt(4, 2, 0, 0)});
    render(ext);
    EXPECT_EQ(at(4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(at(7, 5), 0xFF000000u);
}

TEST_F(BitmapTest, ExtendedFormatWithIdentityOrderDrawsAsItsCode)
{
    poke(Base, {0x34, 0x12, 0xCD, 0xAB});
    auto plain = bitmapList(6, 4, 1, 2, 1);
    plain.insert(plain.end(), {D::begin(D::Bitmaps), D::vertexInt(0, 0, 0, 0)});
    render(plain);
    // Copied now, because the next render replaces frame.
    const std::vector<uint32_t> expected(frame.begin(), frame.begin() + 2);
    auto ext = bitmapList(31, 4, 1, 2, 1);
    ext.insert(ext.end(), {D::formatExt(6), D::begin(D::Bitmaps), D::vertexInt(0, 0, 0, 0)});
    render(ext);
    EXPECT_EQ(std::vector<uint32_t>(frame.begin(), frame.begin() + 2), expected);
    EXPECT_EQ(expected[0], TexelExpansion::argb4(0x1234));
}

TEST_F(BitmapTest, RotatedDisplayExchangesWidthAndHeight)
{
    for (int i = 0; i < 32; ++i)
        poke(Base + i, {0xFF});
    // The bitmap is six wide and two high. The counts below run along row 1 and column 1, which
    // both pass through its corner at (1, 1).
    auto list = bitmapList(3, 8, 4, 6, 2);
    list.insert(list.end(), {D::begin(D::Bitmaps), D::vertexInt(1, 1, 0, 0)});
    render(list, 16, 16, true);
    int wide = 0, high = 0;
    for (uint32_t x = 0; x < 16; ++x)
        wide += (at(x, 1) >> 24) ? 1 : 0;
    for (uint32_t y = 0; y < 16; ++y)
        high += (at(1, y) >> 24) ? 1 : 0;
    EXPECT_EQ(wide, 2);
    EXPECT_EQ(high, 6);
}

TEST_F(BitmapTest, FlashSourceWithoutAFlash)
{
    // Rows 2..5; the message comes once per covered line, also where the
    // columns lie outside the scissor rectangle.
    auto list = bitmapList(3, 4, 4, 4, 4);
    list.insert(list.end(), {D::bitmapAddress(0x800000 | 4), D::begin(D::Bitmaps), D::vertexInt(2, 2, 0, 0)});
    render(list);
    EXPECT_EQ(chip.count("Bitmap source in flash, but no flash exists"), 4);
    EXPECT_EQ(at(3, 3), 0u); // nothing drawn over the clear

    chip.log.clear();
    auto clipped = bitmapList(3, 4, 4, 4, 4);
    clipped.insert(clipped.end(),
        {D::clipOrigin(10, 0), D::clipExtent(4, 3), D::bitmapAddress(0x800000), D::begin(D::Bitmaps),
            D::vertexInt(2, 2, 0, 0)});
    render(clipped);
    EXPECT_EQ(chip.count("Bitmap source in flash, but no flash exists"), 1); // line 2 only

    chip.log.clear();
    auto below = bitmapList(3, 4, 4, 4, 4);
    below.insert(below.end(),
        {D::clipOrigin(0, 0), D::clipExtent(16, 2), D::bitmapAddress(0x800000), D::begin(D::Bitmaps),
            D::vertexInt(2, 2, 0, 0)});
    render(below);
    EXPECT_EQ(chip.count("Bitmap source in flash, but no flash exists"), 0);
}

TEST_F(BitmapTest, FlashSourceReadsTheFlashWithinItsSize)
{
    ContentsFlash flash(256);
    flash.bytes[64 + 1] = 0xFF; // texel (1, 0) of a bitmap at flash byte 64
    flash.bytes[64 + 4 * 3] = 0x80;
    chip.memory.setFlash(&flash);
    auto list = bitmapList(3, 4, 8, 4, 8);
    // The bitmap starts at flash byte 2 x 32; its cell 20 starts at byte
    // 64 + 20 x 32, past the end of the 256-byte flash.
    list.insert(list.end(),
        {D::bitmapAddress(0x800000 | 2), D::begin(D::Bitmaps), D::vertexInt(0, 0, 0, 0), D::vertexInt(8, 0, 0, 20)});
    render(list, 16, 8);
    EXPECT_EQ(at(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(at(0, 3), 0x80FFFFFFu);
    // A stored zero byte is white with alpha 0, so it differs from the plain 0 expected beyond the
    // end of the flash.
    EXPECT_EQ(at(0, 0), 0x00FFFFFFu);
    for (uint32_t x = 8; x < 12; ++x)
        EXPECT_EQ(at(x, 0), 0u) << x; // cell 20 starts at byte 64 + 640: beyond the flash
    // The flash dies with this test body while the chip lives on in the fixture, so the pointer is
    // taken out first.
    chip.memory.setFlash(nullptr);
}

TEST_F(BitmapTest, TraceRecordsTheVertex)
{
    poke(Base, {0xFF, 0xFF});
    auto list = bitmapList(3, 2, 1, 2, 1);
    // END is added here because the list goes to setList directly; it also makes the vertex the
    // last but one entry, index size - 2.
    list.insert(list.end(), {D::begin(D::Bitmaps), D::vertexInt(3, 0, 0, 0), D::end()});
    chip.setList(list);
    const std::vector<int32_t> trace = chip.trace(4, 0, 16);
    ASSERT_EQ(trace.size(), 2u); // the clear, then the vertex
    EXPECT_EQ(trace[1], int32_t(list.size() - 2));
    EXPECT_TRUE(chip.trace(6, 0, 16).size() == 1u);
}

class FirstGenerationBitmapTest : public BitmapTest
{
protected:
    FirstGenerationBitmapTest()
        : BitmapTest(GraphicsChip::Mode1)
    { }
};

TEST_F(FirstGenerationBitmapTest, EightEightTransformAndPaletteRam)
{
    // Texels 0 and 1 index palette RAM entries; A = 0.5 in 8.8 doubles them.
    poke(Base, {1, 2});
    // Each entry has four bytes, so texel value 1 reads at offset 4 and gives 0x11223344.
    poke(0x102000 + 4, {0x44, 0x33, 0x22, 0x11});
    poke(0x102000 + 8, {0x88, 0x77, 0x66, 0x55});
    // The layout word packs format 8, stride 2 and one row; the size word packs a 4 x 1 rectangle.
    // The list has no clear, as only the four covered pixels are compared.
    std::vector<uint32_t> list
        = {D::blend(D::Full, D::Nil), D::handle(0), D::bitmapAddress(Base), D::cmd(7, (8u << 19) | (2u << 9) | 1u),
            D::cmd(8, (4u << 9) | 1u), D::matrix('A', 128), D::begin(D::Bitmaps), D::vertexInt(0, 0, 0, 0)};
    render(list, 8, 2);
    EXPECT_EQ(at(0, 0), 0x11223344u);
    EXPECT_EQ(at(1, 0), 0x11223344u);
    EXPECT_EQ(at(2, 0), 0x55667788u);
    EXPECT_EQ(at(3, 0), 0x55667788u);
}

} // namespace
} // namespace qb2xxemu::test
