/*
 * Draws fixed benchmark screens and seeded random scenes, reduces their pixels to 64-bit digests
 * and compares these with stored values. A display list is built, handed to the chip and rendered,
 * and the frame is fed to a FrameDigest. The random scenes and the memory they read come from one
 * generator, so adding, removing or moving a single random draw changes everything after it and
 * with it the stored digests. The chip and the generator live through all frames of a mode, so the
 * order of frames counts too.
 */
#include "DisplayListEncoder.h"
#include "GraphicsChip.h"
#include "SeededDraws.h"
#include "UiScreenLists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qb2xxemu::test {
namespace {

using D = DisplayListEncoder;

// Whole frames reduced to a digest each (64-bit FNV-1a over the pixels), so
// that a test holds every pixel of many frames: the engine is made faster
// from time to time, and none of that may change what it draws. On a
// mismatch the test prints the digest it got; a deliberate change of the
// drawing takes its new digests from there.
class FrameDigest
{
public:
    // The digest runs on from one call to the next, so it depends on the order of frames. Frame
    // sizes do not enter it, only pixels.
    void add(const std::vector<uint32_t>& frame)
    {
        for (uint32_t pixel : frame)
            for (int shift = 0; shift < 32; shift += 8) {
                // Bytes are taken by shifting, lowest first, which gives the same digest on hosts
                // of either byte order. The exclusive or must come before the multiplication, as
                // FNV-1a demands, and the product wraps modulo 2^64.
                value ^= (pixel >> shift) & 0xFF;
                value *= 0x100000001B3ull;
            }
    }
    uint64_t value = 0xCBF29CE484222325ull;
};

struct Screen
{
    const char* name;
    // A function instead of a finished list, because a list may need data placed in the memory of
    // the chip, which is created anew for each screen.
    std::function<std::vector<uint32_t>(Memory&)> list;
    uint32_t width, height;
    bool swapXY, mirrored, upsideDown;
    int threads;
    uint64_t digest;
};

TEST(FrameDigests, TheBenchmarkScreensKeepEveryPixel)
{
    const auto typical = [](Memory&) { return typicalList(); };
    const auto fuller = [](Memory& memory) { return fullerList(memory); };
    // The first two rows for the fuller screen differ only in their thread count and share one
    // digest: dividing the work among threads must not change a pixel. With exchanged axes, width
    // and height are given as 480 by 800 for the same 800 by 480 picture.
    const Screen screens[] = {
        {"typical", typical, 800, 480, false, false, false, 1, 0xbd055c4e8201b694},
        {"fuller", fuller, 800, 480, false, false, false, 1, 0xfefff5f56acf1699},
        {"fuller on three threads", fuller, 800, 480, false, false, false, 3, 0xfefff5f56acf1699},
        {"fuller, mirrored and upside down", fuller, 800, 480, false, true, true, 1, 0x05601cc8b72fc365},
        {"fuller on a display with exchanged axes", fuller, 480, 800, true, false, false, 1, 0xc9d2400587a42549},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        GraphicsChip chip;
        chip.processor->setProcessorCount(screen.threads);
        chip.processor->enableMultithread(screen.threads > 1);
        // The list is built before rendering and with this chip's own memory, so whatever the
        // builder stores there is in place when the list is drawn.
        chip.setList(screen.list(chip.memory));
        FrameDigest digest;
        digest.add(chip.render(screen.width, screen.height, screen.swapXY, screen.mirrored, screen.upsideDown));
        EXPECT_EQ(digest.value, screen.digest) << std::hex << "0x" << digest.value;
        EXPECT_EQ(chip.errors(), 0);
    }
}

// Scenes of random state and primitives: every blend factor (the invalid
// ones too), alpha and stencil tests and operations, channel and tag
// masks, scissors, bitmaps of every layout format with random layouts,
// filters, wrap modes, transforms and channel orders over random memory,
// ROM-font text, rectangles, points, lines, strips and edges of random
// widths; opaque drawing with the default blend is frequent, as in real
// screens.
class SceneMaker : public SeededDraws
{
public:
    explicit SceneMaker(uint32_t seed)
        : SeededDraws(seed)
    { }

    std::vector<uint32_t> scene(uint32_t width, uint32_t height)
    {
        std::vector<uint32_t> l;
        // The clear values come first because the clear command uses the ones in force when it
        // runs.
        l.push_back(D::clearRgb(any()));
        l.push_back(D::clearAlpha(any()));
        l.push_back(D::clearStencil(any()));
        l.push_back(D::clearTag(any()));
        l.push_back(D::clear(true, true, true));
        const uint32_t groups = 6 + below(10);
        for (uint32_t g = 0; g < groups; ++g) {
            // Each group sets its state and then draws. Settings that a group leaves alone carry
            // over from earlier groups.
            state(l, width, height);
            // Of the nine equally likely values three draw bitmaps, and 8 falls to the default, a
            // clear in the middle of the scene that is subject to the state just set.
            switch (below(9)) {
            case 0:
            case 1:
            case 2:
                bitmaps(l, width, height);
                break;
            case 3:
                text(l, width, height);
                break;
            case 4:
                // A rectangle takes two corners, so the count is even: 2, 4 or 6.
                shapes(l, D::Rectangles, width, height, 2 * (1 + below(3)));
                break;
            case 5:
                shapes(l, D::Points, width, height, 1 + below(4));
                break;
            case 6:
                shapes(l, below(2) ? D::Lines : D::LineStrip, width, height, 2 + below(4));
                break;
            case 7:
                // The four edge primitives have consecutive codes starting at EdgeRight.
                shapes(l, D::EdgeRight + below(4), width, height, 2 + below(4));
                break;
            default:
                l.push_back(D::clear(chance(70), chance(50), chance(50)));
                break;
            }
        }
        l.push_back(D::end());
        return l;
    }

private:
    // Valid factors are 0 to 5. About one call in ten gives 6 or 7, so the handling of invalid
    // factors is held by the digests too.
    uint32_t blendFactor() { return chance(10) ? 6 + below(2) : below(6); }

    void state(std::vector<uint32_t>& l, uint32_t width, uint32_t height)
    {
        // Push and pop are chosen independently and need not balance, so a pop can come with
        // nothing pushed.
        if (chance(20))
            l.push_back(D::push());
        if (chance(15))
            l.push_back(D::pop());
        l.push_back(D::rgb(any()));
        l.push_back(D::alpha(chance(50) ? 255 : any()));
        if (chance(45)) {
            // The defaults: blend by source alpha, no tests, every channel.
            l.push_back(D::blend(2, 4));
            l.push_back(D::alphaTest(7, 0));
            l.push_back(D::stencilTest(7, 0, 255));
            l.push_back(D::stencilAction(1, 1));
            l.push_back(D::colorMask(true, true, true, true));
        } else {
            l.push_back(D::blend(blendFactor(), blendFactor()));
            // Function 7 lets everything pass. It is chosen half the time so that enough fragments
            // reach the later stages.
            l.push_back(D::alphaTest(chance(50) ? 7 : below(8), any()));
            l.push_back(D::stencilTest(chance(50) ? 7 : below(8), any(), chance(50) ? 255 : any()));
            l.push_back(D::stencilAction(chance(10) ? 6 + below(2) : below(6), chance(10) ? 6 + below(2) : below(6)));
            l.push_back(D::stencilMask(chance(50) ? 255 : any()));
            l.push_back(D::colorMask(chance(80), chance(80), chance(80), chance(70)));
        }
        l.push_back(D::tagMask(below(2)));
        l.push_back(D::tag(any()));
        if (chance(30)) {
            l.push_back(D::clipOrigin(below(width), below(height)));
            // The extent may be 0, which clips everything away, or reach past the edge of the
            // screen when added to the origin.
            l.push_back(D::clipExtent(below(width + 1), below(height + 1)));
        } else {
            l.push_back(D::clipOrigin(0, 0));
            l.push_back(D::clipExtent(2048, 2048));
        }
    }

    // Gives a coordinate with 16 units to a pixel, from 20 pixels before the screen to just under
    // 20 beyond it. For extent 320 that is -320 to 16 * 359 - 320 + 15 = 5439. Negative values
    // wrap in the unsigned type and come back when vertices casts them to int32_t: 0 - 320 + 5
    // becomes -315.
    uint32_t position(uint32_t extent) { return 16 * (below(extent + 40)) - 320 + below(16); }

    void vertices(std::vector<uint32_t>& l, uint32_t count, uint32_t width, uint32_t height)
    {
        for (uint32_t i = 0; i < count; ++i)
            l.push_back(D::vertex(int32_t(position(width)), int32_t(position(height))));
    }

    void bitmaps(std::vector<uint32_t>& l, uint32_t width, uint32_t height)
    {
        // Repeated entries make a format more likely: 7 has three chances in 20 and 31 has two.
        // Both 31s must stay at the end, because the extended format below picks from the first 18
        // entries to avoid them.
        static const uint32_t formats[] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 8, 9, 10, 11, 14, 15, 16, 17, 31, 31};
        const uint32_t handle = below(15);
        const uint32_t format = formats[below(sizeof(formats) / sizeof(formats[0]))];
        l.push_back(D::handle(handle));
        // Bitmaps and palettes start within the 0x40000 bytes that the test fills with random
        // data.
        l.push_back(D::bitmapAddress(below(0x40000)));
        l.push_back(D::palette(below(0x40000)));
        // Powers of two, here 1 to 256, are mixed in on purpose with other strides of 1 to 600,
        // and rows are chosen likewise.
        const uint32_t stride = chance(30) ? 1u << below(9) : 1 + below(600);
        const uint32_t rows = chance(30) ? 1u << below(8) : 1 + below(300);
        l.push_back(D::bitmapFormat(format, stride, rows));
        l.push_back(D::formatHigh(0, 0));
        if (format == 31) {
            l.push_back(D::formatExt(chance(50) ? 0x93B0 + below(14) : formats[below(18)]));
            l.push_back(
                chance(50) ? D::channelOrder(2, 3, 4, 5) : D::channelOrder(below(8), below(8), below(8), below(8)));
        }
        l.push_back(D::bitmapExtent(chance(60) ? 0 : 1, below(2), below(2), below(width), below(height)));
        l.push_back(D::extentHigh(0, 0));
        if (chance(50)) {
            // A value of 256 stands for 1 in these slots, so this is the unit transform.
            for (char slot : {'A', 'B', 'C', 'D', 'E', 'F'})
                l.push_back(D::matrix(slot, slot == 'A' || slot == 'E' ? 256 : 0));
        } else {
            for (char slot : {'A', 'B', 'C', 'D', 'E', 'F'})
                l.push_back(D::matrix(slot, chance(50) ? any() : below(1024)));
        }
        l.push_back(D::begin(D::Bitmaps));
        const uint32_t count = 1 + below(4);
        for (uint32_t i = 0; i < count; ++i) {
            if (chance(50)) {
                // This vertex carries its own handle and cell, while the other branch relies on
                // the current handle and a separate cell command.
                l.push_back(D::vertexInt(below(width), below(height), handle, below(4)));
            } else {
                l.push_back(D::cell(below(4)));
                vertices(l, 1, width, height);
            }
        }
    }

    // Sets no transform, so text is drawn with the one left by earlier groups.
    void text(std::vector<uint32_t>& l, uint32_t width, uint32_t height)
    {
        l.push_back(D::begin(D::Bitmaps));
        const uint32_t handle = 16 + below(16);
        uint32_t x = below(width), y = below(height);
        const uint32_t count = 4 + below(20);
        for (uint32_t i = 0; i < count; ++i) {
            l.push_back(D::vertexInt(x, y, handle, 32 + below(95)));
            // Steps of 6 to 17 with the remainder keep x within 0 to 510: from 505 a step of 10
            // leads to 515 and so to 4.
            x = (x + 6 + below(12)) % 511;
        }
    }

    void shapes(std::vector<uint32_t>& l, uint32_t kind, uint32_t width, uint32_t height, uint32_t count)
    {
        // Mostly moderate sizes, with one in five drawn from a far wider range that can cover much
        // of the screen.
        l.push_back(D::lineWidth(chance(20) ? below(4096) : below(160)));
        l.push_back(D::pointRadius(chance(20) ? below(8192) : below(400)));
        l.push_back(D::begin(kind));
        vertices(l, count, width, height);
    }
};

TEST(FrameDigests, RandomScenesKeepEveryPixel)
{
    struct Mode
    {
        int mode;
        uint64_t digest;
    };
    const Mode modes[] = {{GraphicsChip::Mode3, 0x45d60e59242d60f8}, {GraphicsChip::Mode2, 0x39d9346ab45acd6a},
        {GraphicsChip::Mode1, 0x7ee2340d97cd6648}};
    constexpr uint32_t width = 320, height = 96;
    for (const Mode& row : modes) {
        SCOPED_TRACE(row.mode);
        GraphicsChip chip(row.mode);
        // The mode number is the seed, so each mode has scenes of its own that repeat exactly from
        // run to run.
        SceneMaker maker(uint32_t(row.mode));
        // Random texels, palettes and glyph cells below the ROM.
        for (uint32_t a = 0; a < 0x40000; a += 4)
            chip.memory.store32(a, maker.any());
        FrameDigest digest;
        for (int i = 0; i < 160; ++i) {
            chip.setList(maker.scene(width, height));
            // Rotation, mirroring and turning upside down recur every 4, 5 and 6 frames, so all
            // eight combinations occur, the three together first at frame 59. Rotation exchanges
            // the output size, while the scene is still made for 320 by 96.
            const bool rotated = i % 4 == 3;
            digest.add(
                chip.render(rotated ? height : width, rotated ? width : height, rotated, i % 5 == 4, i % 6 == 5));
        }
        // One digest covers all 160 frames, so a mismatch tells the mode but not the frame.
        EXPECT_EQ(digest.value, row.digest) << std::hex << "0x" << digest.value;
    }
}

} // namespace
} // namespace qb2xxemu::test
