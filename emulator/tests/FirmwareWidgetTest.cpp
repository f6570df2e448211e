// The firmware's widget commands against the command-set model, word for
// word, on every generation, stepped and on the emulator's thread; their
// faults; and their effects worked out from the layout model.
#include "FirmwareCommands.h"
#include "DisplayListEncoder.h"
#include "FirmwareRig.h"
#include "PngWriter.h"

#include "firmware/WidgetLayout.h"

#include <cmath>
#include <functional>

using namespace fw;
using qb2xxemu::Generation;

namespace {

// Each value builds a FirmwareRig or chip of its own; the rig hands the same mode to both the
// firmware's chip and the model's, so register addresses and limits agree on the two sides.
const int kModes[] = {0x815, 0x810, 0x800};

// The batch is a function rather than a word list because some batches depend on the chip: the
// toggles read its ROM font table, and the orientation fault picks its operand by generation.
struct Case
{
    const char* name;
    // May also write chip memory, so call it on the rig that will run the words, and before run().
    std::function<std::vector<uint32_t>(FirmwareRig&)> batch;
};

// Built on the first call and shared by the tests. The emulator test runs the entries in this
// order on one chip, so state set by one entry can still be in force in the next.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"progress bars",
            [](FirmwareRig&) {
                // Puts the list offset back to 0, so the batch's output starts at the first word
                // of RAM_DL whatever ran before.
                std::vector<uint32_t> b = {CMD_LIST_START};
                bar(b, CMD_PROGRESS, 10, 10, 200, 12, 0, 30, 100);
                // Arguments after the options are value and range. This bar is empty, the next has
                // a value five times its range, and the one after that has range 0, where a plain
                // division would fail.
                bar(b, CMD_PROGRESS, 10, 30, 200, 13, OPTION_FLAT, 0, 100);
                bar(b, CMD_PROGRESS, 10, 50, 200, 12, 0, 500, 100);
                bar(b, CMD_PROGRESS, 10, 70, 200, 12, 0, 7, 0);
                // Taller than wide, so it runs vertically, with the largest 16-bit value and
                // range.
                bar(b, CMD_PROGRESS, 300, 10, 14, 150, 0, 65535, 65535);
                // Starts left of the screen: the negative x must survive being packed into half a
                // word.
                bar(b, CMD_PROGRESS, -40, 500, 600, 30, 0, 1, 3);
                bar(b, CMD_PROGRESS, 5, 5, 0, 0, 0, 1, 1);
                b.insert(b.end(), {CMD_FORE_COLOR, 0xFF8000, CMD_BACK_COLOR, 0x101010});
                // Width equals height, the tie between a horizontal and a vertical bar, drawn in
                // the colours just set.
                bar(b, CMD_PROGRESS, 10, 90, 12, 12, 0, 1, 2);
                return b;
            }},
        {"sliders",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                bar(b, CMD_SLIDER, 20, 20, 200, 10, 0, 50, 100);
                bar(b, CMD_SLIDER, 20, 50, 200, 10, OPTION_FLAT, 0, 100);
                bar(b, CMD_SLIDER, 300, 20, 9, 200, 0, 100, 100);
                b.insert(b.end(), {CMD_HIGHLIGHT_COLOR, 0x00FF00});
                // The value is far above the range, and the odd thickness of 21 does not halve
                // evenly.
                bar(b, CMD_SLIDER, 20, 80, 100, 21, 0, 65535, 1000);
                return b;
            }},
        {"scroll bars",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                // The last operand packs the thumb's size and the range: here the thumb covers 20
                // to 50 out of 100.
                bar(b, CMD_SCROLLBAR, 10, 10, 300, 16, 0, 20, halves(30, 100));
                // 90 + 30 = 120 runs past the range of 100, so the thumb's end has to be limited
                // as the model limits it.
                bar(b, CMD_SCROLLBAR, 10, 40, 300, 16, 0, 90, halves(30, 100));
                // The thumb is as large as the range and fills the whole vertical track; the bar
                // after it has range 0.
                bar(b, CMD_SCROLLBAR, 400, 10, 16, 240, OPTION_FLAT, 0, halves(100, 100));
                bar(b, CMD_SCROLLBAR, 10, 70, 300, 16, 0, 5, halves(5, 0));
                return b;
            }},
        {"toggles",
            [](FirmwareRig& rig) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                // Byte 0xFF separates the two labels. States 0 and 65535 are the two ends of the
                // knob's travel; 30000 and 40000 below lie on either side of the middle.
                toggle(b, 10, 10, 60, 27, 0, 0, "off\xFFon");
                toggle(b, 10, 50, 60, 27, 0, 65535, "off\xFFon");
                toggle(b, 10, 90, 60, 26, OPTION_FLAT, 30000, "no second label");
                toggle(b, 10, 130, 60, 21, 0, 40000, "no second label");
                // The literal is split because a hex escape takes in all hex digits that follow:
                // unsplit, the b of "but" would become part of \xFF.
                toggle(b, 10, 170, 5, 31, 0, 65535,
                    "narrow\xFF"
                    "but round");
                toggle(b, 10, 230, 80, 3, 0, 65535,
                    "\xFF"
                    "font 3 has none");
                // A font from RAM: the ROM's font 22 block.
                const uint32_t table = rig.load32(rig.map().ROM_FONT_TABLE_ADDRESS);
                // A font block is 148 bytes and the ROM table starts at font 16, so font 22 is
                // entry 22 - 16 = 6.
                std::vector<uint8_t> block(148);
                std::memcpy(block.data(), rig.target->ram() + table + 6 * 148, 148);
                // Goes into both chips; with the block on one side only, firmware and model would
                // measure the labels with different fonts.
                rig.poke(0x8000, block);
                // Gives font number 9 the block in RAM; the toggle after it uses that number and
                // so takes its metrics from there.
                b.insert(b.end(), {CMD_FONT_SET, 9, 0x8000});
                toggle(b, 100, 10, 90, 9, 0, 65535,
                    "a\xFF"
                    "b");
                return b;
            }},
        {"gauges",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                // The two numbers before value and range are the major divisions and the minor
                // steps in each: 5 and 4 make 20 steps around the scale.
                gauge(b, 100, 100, 80, 0, 5, 4, 30, 100);
                gauge(b, 300, 100, 60, OPTION_NO_BACK, 10, 0, 100, 100);
                gauge(b, 100, 220, 40, OPTION_NO_TICKS, 4, 2, 500, 100);
                // Range 0 with the needle left out, then a gauge with no divisions at all.
                gauge(b, 300, 220, 40, OPTION_NO_POINTER | OPTION_FLAT, 1, 1, 0, 0);
                gauge(b, 400, 220, 30, 0, 0, 0, 3, 7);
                // A centre of 600 does not fit the nine-bit coordinates of the short vertex word,
                // whose largest value is 511.
                gauge(b, 600, 600, 100, 0, 3, 3, 2, 3);
                return b;
            }},
        {"clocks",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                clock(b, 100, 100, 80, 0, 8, 15, 0, 0);
                // The last millisecond of a day: the hour is above 12, and the fractions carry the
                // hands almost to the next mark.
                clock(b, 300, 100, 60, OPTION_NO_SECONDS, 23, 59, 59, 999);
                clock(b, 100, 220, 40, OPTION_NO_BACK | OPTION_NO_TICKS, 3, 0, 30, 500);
                clock(b, 300, 220, 40, OPTION_NO_HANDS, 1, 2, 3, 4);
                // No field is a valid time, so both sides must reduce or limit them alike.
                clock(b, 400, 220, 30, OPTION_NO_HOURS_MINUTES, 65535, 65535, 65535, 65535);
                return b;
            }},
        {"dials",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                // The last argument is an angle in 65536ths of a turn, so 0x4000 is a quarter
                // turn; 0 points down and angles grow clockwise.
                dial(b, 100, 100, 50, 0, 0);
                dial(b, 250, 100, 50, OPTION_FLAT, 0x4000);
                dial(b, 400, 100, 20, 0, 0xC123);
                dial(b, 100, 250, 3, 0, 0x8000);
                return b;
            }},
        {"keys",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                keys(b, 10, 10, 300, 30, 27, 0, "qwertyuiop");
                // The low byte of the options names the pressed key, here the e.
                keys(b, 10, 50, 300, 30, 27, 'e', "qwertyuiop");
                keys(b, 10, 90, 300, 30, 26, OPTION_CENTER | OPTION_FLAT, "123");
                keys(b, 10, 130, 40, 30, 26, OPTION_CENTER, "123");
                // Three keys and their gaps in 5 pixels leave hardly any width for a key; the row
                // after it has no keys, so a division by their count must not happen.
                keys(b, 10, 170, 5, 20, 18, 0, "abc");
                keys(b, 10, 200, 100, 20, 18, 0, "");
                return b;
            }},
        {"gradients",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                // The six arguments are point and colour, twice. The cases cover a level
                // direction, then directions to the left, upwards and steeply down.
                gradient(b, 0, 0, 0x000000, 480, 0, 0xFFFFFF);
                gradient(b, 400, 10, 0xFF0000, 20, 30, 0x0000FF);
                gradient(b, 10, 250, 0x00FF00, 40, 10, 0x123456);
                gradient(b, 100, 10, 0x808080, 90, 200, 0xFFFF00);
                // Both points coincide, so the direction has length zero and cannot be divided by.
                gradient(b, 50, 50, 0x111111, 50, 50, 0x222222);
                // Bits above the 24-bit colour are set in both operands and must not leak into the
                // colour steps.
                gradient(b, 0, 0, 0xFFFFFFFF, 479, 271, 0x01000000);
                return b;
            }},
        {"number base",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START, CMD_NUMBER_BASE, 16};
                number(b, 10, 10, 26, 0, 0xBEEF);
                b.insert(b.end(), {CMD_NUMBER_BASE, 2});
                // Prints -101: the sign goes in front of the digits of the absolute value instead
                // of a 32-bit two's complement pattern.
                number(b, 10, 40, 26, OPTION_SIGNED, static_cast<uint32_t>(-5));
                b.insert(b.end(), {CMD_NUMBER_BASE, 36});
                // The largest value in the largest base, 1z141z3, uses letters as digits.
                number(b, 10, 70, 26, 0, 0xFFFFFFFF);
                // The number after it shows what the reset does to the base of 36.
                b.push_back(CMD_RESET_STATE);
                number(b, 10, 100, 26, 0, 1234);
                return b;
            }},
        {"track and screen rotation leave the list alone",
            [](FirmwareRig&) {
                // The last word is a plain display-list word: had a track or rotate command
                // written to the list, it would land at a later offset than in the model.
                return std::vector<uint32_t>{CMD_LIST_START, CMD_TRACK, pair(10, 20), pair(100, 30), 7, CMD_TRACK,
                    pair(240, 136), pair(1, 1), 0x12345, CMD_SCREEN_ROTATE, 1, CMD_SCREEN_ROTATE, 0, 0x02000001};
            }},
        // Faults.
        {"a bar wider than the chip's limit",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                bar(b, CMD_SLIDER, 0, 0, 3000, 10, 0, 1, 2);
                return b;
            }},
        {"a bar too thick for a line width",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                // The thickness of 600 gives a radius of 300, which is 4800 in sixteenths of a
                // pixel; the line width field holds at most 4095.
                bar(b, CMD_PROGRESS, 0, 0, 1000, 600, 0, 1, 2);
                return b;
            }},
        {"a gauge radius past the limit",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                gauge(b, 0, 0, 600, 0, 1, 1, 0, 1);
                return b;
            }},
        {"too many gauge ticks",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                // Both counts look harmless alone, but 100 * 3 asks for 300 ticks.
                gauge(b, 0, 0, 60, 0, 100, 3, 0, 1);
                return b;
            }},
        {"a key row too high",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                keys(b, 0, 0, 100, 4000, 20, 0, "ab");
                return b;
            }},
        {"number base out of range",
            [](FirmwareRig&) {
                // One past 36, the largest base accepted above; the next case is one below 2.
                return std::vector<uint32_t>{CMD_NUMBER_BASE, 37};
            }},
        {"number base 1",
            [](FirmwareRig&) {
                return std::vector<uint32_t>{CMD_NUMBER_BASE, 1};
            }},
        {"screen orientation out of range",
            [](FirmwareRig& rig) {
                // The first generation has orientations 0 and 1, the others 0 to 7, so this is the
                // first invalid value in each case.
                return std::vector<uint32_t>{CMD_SCREEN_ROTATE, rig.generation() == Generation::First ? 2u : 8u};
            }},
        {"spinner style out of range",
            [](FirmwareRig&) {
                // Styles run from 0 to 3 and scales from 0 to 2; this case and the next each go
                // one past the end with the other operand valid.
                return std::vector<uint32_t>{CMD_SPINNER, 0, halves(4, 0)};
            }},
        {"spinner scale out of range",
            [](FirmwareRig&) {
                return std::vector<uint32_t>{CMD_SPINNER, 0, halves(0, 3)};
            }},
    };
    return all;
}

void expectFaultsThenRecovers(FirmwareRig& rig, const char* name)
{
    // The model decides whether a fault was due. A firmware fault it did not predict has already
    // failed in expectSame.
    if (!rig.model.faulted())
        return;
    SCOPED_TRACE(name);
    EXPECT_TRUE(rig.faulted());
    rig.reset();
    // A fault makes expectSame return after the message, so this small batch is what brings memory
    // and list back under comparison.
    rig.run({CMD_LIST_START, 0x02000001});
    rig.expectSame("after the reset");
}

} // namespace

TEST(FirmwareWidgets, EveryWidgetCommandMatchesTheModel)
{
    for (const Case& c : cases()) {
        for (int mode : kModes) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            // A new rig for each case keeps colours, fonts and number base from leaking between
            // cases, so a failure can be traced to its own batch.
            FirmwareRig rig(mode);
            rig.run(c.batch(rig));
            rig.expectSame(c.name);
            expectFaultsThenRecovers(rig, c.name);
        }
    }
}

TEST(FirmwareWidgets, EveryWidgetCommandMatchesTheModelOnTheEmulatorsThread)
{
    for (int mode : kModes) {
        // One emulator serves all cases of a mode. State carries over on both sides alike, so the
        // comparison still holds; only a fault needs a reset before the next batch.
        FirmwareRig rig(mode, FirmwareRig::On::Emulator);
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            rig.run(c.batch(rig));
            rig.expectSame(c.name);
            if (rig.model.faulted())
                rig.reset();
        }
    }
}

// A spinner draws a frame, shows it and keeps redrawing until the host
// writes more words; the list then goes on where the spinner started.
TEST(FirmwareWidgets, SpinnerRepeatsUntilStopped)
{
    for (int mode : kModes) {
        for (uint32_t style = 0; style < 4; ++style) {
            SCOPED_TRACE(std::to_string(mode) + " style " + std::to_string(style));
            FirmwareRig rig(mode);
            // Two plain words come first, so the spinner starts at offset 8 rather than 0. style %
            // 3 spreads the three scales over the four styles.
            rig.run({CMD_LIST_START, 0x02102030, 0x26000007, CMD_SPINNER, pair(240, 136), halves(style, style % 3)});
            rig.expectSame("spinning");
            EXPECT_GT(rig.listOffset(), 8u + 12);
            // Word 2 is offset 8, the spinner's first word; finding it in the shown list proves
            // that the spinner swapped without a swap command from the host.
            EXPECT_EQ(rig.target->shownList()[2], 0x22000000u) << "the frame was shown";
            // More frames while the host waits: nothing changes.
            rig.host().coprocessor().runInstructions(200000);
            rig.expectSame("still spinning");
            // The word after the stop must overwrite the spinner's drawing at offset 8, which
            // leaves the list offset at 8 + 4 = 12.
            rig.run({CMD_STOP, 0x02000001});
            rig.expectSame("stopped");
            EXPECT_EQ(rig.listOffset(), 12u);
            EXPECT_EQ(rig.load32(rig.map().RAM_DL + 8), 0x02000001u);
        }
    }
    // On the emulator's thread, with the chip clock running.
    FirmwareRig rig(0x815, FirmwareRig::On::Emulator);
    // Returns although the spinner never finishes by itself: execute waits for the ring to be
    // read, not for the drawing to end. The model is bypassed, so the expectations below are
    // written out.
    rig.target->execute({CMD_LIST_START, CMD_SPINNER, pair(100, 100), halves(0, 1)});
    rig.target->execute({CMD_STOP, CMD_LIST_START, 0x02000001});
    EXPECT_EQ(rig.readOffset(), rig.writeOffset());
    EXPECT_EQ(rig.listOffset(), 4u);
}

// The touch transform follows the screen orientation: a panel position
// maps to the position on the rotated picture.
TEST(FirmwareWidgets, ScreenRotateSetsOrientationAndTouchTransform)
{
    for (int mode : kModes) {
        FirmwareRig rig(mode);
        const qb2xxemu::ChipMap& map = rig.map();
        const int32_t w = static_cast<int32_t>(rig.load32(map.REG_SCREEN_WIDTH));
        const int32_t h = static_cast<int32_t>(rig.load32(map.REG_SCREEN_HEIGHT));
        const uint32_t last = rig.generation() == Generation::First ? 1 : 7;
        for (uint32_t r = 0; r <= last; ++r) {
            SCOPED_TRACE(std::to_string(mode) + " orientation " + std::to_string(r));
            rig.run({CMD_SCREEN_ROTATE, r});
            // Stops on a fault, since the registers read below would then say nothing about this
            // orientation.
            ASSERT_EQ(rig.readOffset(), rig.writeOffset());
            EXPECT_EQ(rig.load32(map.REG_SCREEN_ORIENTATION) & 7, r);
            int32_t m[6];
            for (int i = 0; i < 6; ++i)
                m[i] = static_cast<int32_t>(rig.load32(map.REG_TOUCH_MATRIX_A + 4 * i));
            // Panel corner (0, 0) and point (10, 20).
            const bool upside = (r ^ (r >> 1)) & 1, mirrored = (r ^ (r >> 2)) & 1, swapped = r & 2;
            // Bits of r select the flips. For r = 2 only upside and swapped hold: (10, 20) becomes
            // (10, h - 21) and, after the swap, (h - 21, 10).
            const int32_t px = 10, py = 20;
            int32_t lx = mirrored ? w - 1 - px : px, ly = upside ? h - 1 - py : py;
            if (swapped)
                std::swap(lx, ly);
            // The matrix is 16.16 fixed point: a factor of 65536 stands for 1, and the shift drops
            // the fraction after the offset is added.
            EXPECT_EQ((m[0] * px + m[1] * py + m[2]) >> 16, lx);
            EXPECT_EQ((m[3] * px + m[4] * py + m[5]) >> 16, ly);
        }
    }
}

// Expectations from the layout model, independent of the command-set
// model: where the parts of a slider, a gauge and a toggle go.
TEST(FirmwareWidgets, WordsAsTheLayoutModelPlacesThem)
{
    namespace wl = widgetlayout;
    FirmwareRig rig(0x815);
    std::vector<uint32_t> b = {CMD_LIST_START};
    bar(b, CMD_SLIDER, 20, 30, 200, 10, OPTION_FLAT, 25, 100);
    rig.run(b);
    const wl::Bar s = wl::bar(20, 30, 200, 10);
    const int32_t pos = s.position(25, 100);
    EXPECT_EQ(s.radius, 5);
    // The centre line is 189 pixels long, the width less one and less a radius at both ends; 189 *
    // 25 / 100 truncates to 47.
    EXPECT_EQ(pos, (200 - 1 - 10) * 25 / 100);
    // Packs a vertex with x from bit 21 and y from bit 12. Coordinates must lie in 0 to 511, or
    // they spill into the neighbouring field.
    auto v = [](int x, int y) { return 0x80000000u | uint32_t(x) << 21 | uint32_t(y) << 12; };
    // The line width 0x50 is the radius 5 in sixteenths. The track runs from x = 20 + 5 = 25 to 25
    // + 189 = 214, the filled part ends at 25 + 47 = 72, and the knob is a point of radius 7
    // there. The flat option keeps lighting words out of the list.
    EXPECT_EQ(rig.listWords(),
        (std::vector<uint32_t>{0x22000000, 0x0E000050, 0x1F000009, 0x04002040, v(25, 35), v(214, 34), 0x04003870,
            v(25, 35), v(25 + pos, 34), 0x1F000002, 0x04003870, 0x0D000000 | 7 * 16, v(25 + pos, 35), 0x21000000,
            0x23000000}));
    // A gauge with only the needle: at value 0 it points to the lower left.
    b = {CMD_LIST_START};
    gauge(b, 100, 100, 64, OPTION_NO_BACK | OPTION_NO_TICKS, 1, 1, 0, 10);
    rig.run(b);
    // 0x2000 is an eighth of a turn clockwise from straight down. At length 56 the tip is 39.6
    // pixels left of and below the centre, near (60, 140), as y grows downwards.
    const wl::Point tip = wl::polar({100, 100}, 0x2000, 56);
    EXPECT_NEAR(tip.x, 100 - 56 / std::sqrt(2.0), 1.0);
    EXPECT_NEAR(tip.y, 100 + 56 / std::sqrt(2.0), 1.0);
    EXPECT_EQ(rig.listWords(),
        (std::vector<uint32_t>{
            0x22000000, 0x1F000003, 0x04FFFFFF, 0x0E000030, v(100, 100), v(tip.x, tip.y), 0x21000000, 0x23000000}));
}

// ---- one screen of every widget, rendered ------------------------------------
// QB2XXEMU_FRAME_DUMP=<folder> leaves the screen as firmware-widgets.png.

namespace {

struct Screen
{
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    // Does no bounds check: the point must lie inside the frame. The top byte is masked off so
    // that results compare with plain RGB values.
    uint32_t at(widgetlayout::Point p) const
    {
        return pixels[static_cast<size_t>(p.y) * width + static_cast<size_t>(p.x)] & 0xFFFFFF;
    }
};

::testing::AssertionResult near(uint32_t got, uint32_t want, int tolerance = 8)
{
    // Compares channel by channel, so that a carry between channels cannot hide or exaggerate a
    // difference. A difference equal to the tolerance passes: with 8, 0x40 matches 0x48 but not
    // 0x49.
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want << std::dec;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(FirmwareWidgets, OneOfEveryWidgetOnTheScreen)
{
    namespace wl = widgetlayout;
    using D = qb2xxemu::test::DisplayListEncoder;
    // FG and BG are the colours the widgets use when no colour command is sent; this batch sends
    // none.
    constexpr uint32_t CLEAR = 0x404040, FG = 0x003870, BG = 0x002040, WHITE = 0xFFFFFF;
    EmulatorTarget chip(0x815);

    // The clip box covers x 5 to 154 and y 5 to 59. It is set between push and pop so that it
    // confines the gradient but not the widgets after it.
    std::vector<uint32_t> b = {CMD_LIST_START, D::clearRgb(CLEAR), D::clear(true, true, true), D::push(),
        D::clipOrigin(5, 5), D::clipExtent(150, 55)};
    gradient(b, 10, 10, 0xFF0000, 150, 50, 0x0000FF);
    b.push_back(D::pop());
    keys(b, 165, 5, 310, 32, 27, '3', "12345");
    bar(b, CMD_PROGRESS, 10, 70, 140, 12, 0, 40, 100);
    bar(b, CMD_SLIDER, 10, 95, 140, 10, 0, 70, 100);
    bar(b, CMD_SCROLLBAR, 10, 120, 140, 12, 0, 20, halves(30, 100));
    toggle(b, 20, 145, 70, 27, 0, 65535, "off\xFFon");
    gauge(b, 230, 115, 60, 0, 5, 2, 30, 100);
    clock(b, 380, 115, 60, 0, 10, 10, 30, 0);
    dial(b, 80, 225, 35, 0, 0x6000);
    b.insert(b.end(), {CMD_NUMBER_BASE, 16});
    number(b, 160, 200, 28, 0, 0xC0DE);
    // Comes last because it keeps drawing until stopped, and it shows the whole list by itself, so
    // no swap follows.
    b.insert(b.end(), {CMD_SPINNER, pair(400, 230), halves(0, 1)});

    // Read before sending, so that waitFrame can tell a frame drawn afterwards from earlier ones.
    const int rendered = chip.renderedFrames();
    chip.send(b);
    ASSERT_TRUE(chip.waitIdle());
    // Waiting also ends on a fault, which leaves the offsets unequal; the firmware's message is
    // then printed.
    ASSERT_EQ(chip.read32(chip.map().REG_RING_READ_OFFSET), chip.read32(chip.map().REG_RING_WRITE_OFFSET))
        << chip.text(0x309800, 128);
    chip.write32(chip.map().REG_PIXEL_CLOCK_DIVISOR, 5);
    Screen s;
    ASSERT_TRUE(chip.waitFrame(rendered, s.pixels, s.width, s.height));
    // The frame is already held in s, so stopping the spinner cannot change the pixels checked
    // below.
    chip.send({CMD_STOP});
    ASSERT_TRUE(chip.waitIdle());
    if (const char* dir = std::getenv("QB2XXEMU_FRAME_DUMP"))
        qb2xxemu::test::PngWriter::write(std::string(dir) + "/firmware-widgets.png", s.pixels, s.width, s.height);

    // The gradient inside its scissor box, band by band; nothing outside.
    for (int y = 8; y < 58; y += 7) {
        for (int x = 8; x < 153; x += 11) {
            const int k = wl::gradientBand({10, 10}, {150, 50}, {x, y});
            const uint32_t got = s.at({x, y});
            // A pixel on the border of two bands may take either colour, so the neighbours count
            // as well, clamped to bands 0 to 32.
            EXPECT_TRUE(near(got, wl::gradientColor(0xFF0000, 0x0000FF, k), 10)
                || near(got, wl::gradientColor(0xFF0000, 0x0000FF, std::max(0, k - 1)), 10)
                || near(got, wl::gradientColor(0xFF0000, 0x0000FF, std::min(32, k + 1)), 10))
                << x << "," << y;
        }
    }
    // Just right of the clip box and left of the keys; the next point lies below the box and above
    // the progress bar. Nothing blends there, so the match is exact.
    EXPECT_EQ(s.at({160, 30}), CLEAR);
    EXPECT_EQ(s.at({80, 62}), CLEAR);
    // Keys: the lower half of each in the foreground colour, the pressed
    // one in the background colour; the gaps between them clear.
    for (uint32_t i = 0; i < 5; ++i) {
        const int32_t kx = wl::keyX(i, 5, 165, 310, 32, false);
        // Sampled near the lower left corner, away from the label and the lit upper half. Key 2 is
        // the 3 passed as pressed.
        EXPECT_TRUE(near(s.at({kx + 4, 5 + 28}), i == 2 ? BG : FG)) << "key " << i;
        if (i > 0) {
            EXPECT_EQ(s.at({kx - 1, 20}), CLEAR) << "gap before key " << i;
        }
    }
    // Bars: filled up to the value, background beyond.
    const wl::Bar progress = wl::bar(10, 70, 140, 12);
    // The span is 127, so 40 % gives 50; the samples sit midway along the filled part and midway
    // along the rest.
    const int32_t p40 = progress.position(40, 100);
    EXPECT_TRUE(near(s.at(progress.point(p40 / 2)), FG));
    EXPECT_TRUE(near(s.at(progress.point((p40 + progress.span) / 2)), BG));
    const wl::Bar slider = wl::bar(10, 95, 140, 10);
    const wl::Point knob = slider.point(slider.position(70, 100));
    // Two pixels inside the lower rim, because the middle of the knob is lit; the next check
    // covers that.
    EXPECT_TRUE(near(s.at({knob.x, knob.y + wl::sliderKnobRadius(slider) - 2}), FG));
    EXPECT_GT(s.at(knob) & 0xFF, FG & 0xFF) << "lit in the middle";
    // Halfway from the knob to the end plus 3 pixels, which clears the knob's own radius.
    EXPECT_TRUE(near(s.at(slider.point((slider.position(70, 100) + slider.span) / 2 + 3)), BG));
    const wl::Bar scroll = wl::bar(10, 120, 140, 12);
    // The thumb reaches from 20 to 50, so its middle is foreground while 10 and 80 fall on the
    // track.
    EXPECT_TRUE(near(s.at(scroll.point((scroll.position(20, 100) + scroll.position(50, 100)) / 2)), FG));
    EXPECT_TRUE(near(s.at(scroll.point(scroll.position(10, 100))), BG));
    EXPECT_TRUE(near(s.at(scroll.point(scroll.position(80, 100))), BG));
    // The toggle: its knob at the right end.
    const uint32_t fontBlock = chip.read32(chip.map().ROM_FONT_TABLE_ADDRESS) + (27 - 16) * 148;
    // Offset 140 of the font block holds the height from which the bar's thickness follows, so the
    // layout uses the same ROM metrics as the firmware.
    const wl::Toggle t = wl::toggle(20, 145, 70, chip.read32(fontBlock + 140), 65535);
    EXPECT_TRUE(near(s.at({t.knob.x, t.knob.y + t.bar.radius - 3}), FG));
    EXPECT_TRUE(near(s.at({t.bar.a.x - t.bar.radius + 3, t.bar.a.y}), BG));
    // The gauge: a white needle at 30 %, white major ticks, the back.
    const wl::Point g{230, 115};
    const uint32_t needle = wl::gaugeNeedleAngle(30, 100);
    // Thin lines are smoothed at their edges, so needles, hands and ticks get a wider tolerance
    // than filled areas.
    EXPECT_TRUE(near(s.at(wl::polar(g, needle, 30)), WHITE, 24));
    // Five divisions of two steps make ten, so the even indexes 0 and 4 are major ticks.
    EXPECT_TRUE(near(s.at(wl::polar(g, wl::gaugeAngle(0, 10), 50)), WHITE, 40));
    EXPECT_TRUE(near(s.at(wl::polar(g, wl::gaugeAngle(4, 10), 50)), WHITE, 40));
    // 0x1800 is about 34 degrees past the needle, and radius 30 lies inside the ring of ticks, so
    // only the back shows.
    EXPECT_TRUE(near(s.at(wl::polar(g, needle + 0x1800, 30)), BG));
    // The clock: hands at ten past ten and thirty seconds.
    const wl::Point c{380, 115};
    const wl::ClockHands hands = wl::clockHands(10, 10, 30, 0);
    // The radius differs per hand so that each sample lies within that hand's length.
    EXPECT_TRUE(near(s.at(wl::polar(c, hands.hour, 20)), WHITE, 24));
    EXPECT_TRUE(near(s.at(wl::polar(c, hands.minute, 35)), WHITE, 24));
    EXPECT_TRUE(near(s.at(wl::polar(c, hands.second, 45)), WHITE, 60));
    EXPECT_TRUE(near(s.at(wl::polar(c, 0x6000, 30)), BG));
    // The dial: the marker at its angle on the knob.
    const wl::Point d{80, 225};
    EXPECT_TRUE(near(s.at(wl::polar(d, 0x6000, 24)), WHITE, 24));
    // Half a turn from the marker, where the knob's plain colour shows.
    EXPECT_TRUE(near(s.at(wl::polar(d, 0xE000, 30)), FG));
    // The spinner: each of its dots in the foreground or the highlight.
    for (uint32_t i = 0; i < 8; ++i) {
        // Eight dots share the turn, 65536 / 8 = 8192 apart, hence the shift by 13; the radius
        // uses the scale 1 given to the spinner.
        const uint32_t px = s.at(wl::polar({400, 230}, i << 13, wl::spinnerRadius(1)));
        // Which dot is highlighted depends on how far the spinner had turned when the frame was
        // taken, so both colours pass.
        EXPECT_TRUE(near(px, FG) || near(px, WHITE)) << "dot " << i << std::hex << " " << px;
    }
}
