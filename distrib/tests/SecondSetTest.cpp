// The widgets that draw through the coprocessor's second command set, in a
// desktop program: touches drag the slider, tap the toggle, the keys and
// the dial, which change their state and signal the application; the frames
// before, during and after them show each widget where the coprocessor's
// own layout puts its parts.
#include "DesktopProgram.h"

#include "firmware/WidgetLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

namespace wl = widgetlayout;

// The default theme's colours and the coprocessor's highlight colour.
constexpr uint32_t kClear = 0x202830;
constexpr uint32_t kBack = 0x304050;
constexpr uint32_t kPrimary = 0x2070D0;

bool isBright(uint32_t c) { return channel(c, 16) >= 0xC0 && channel(c, 8) >= 0xC0 && channel(c, 0) >= 0xC0; }

// The columns of a box holding bright (text) pixels: first and last.
std::pair<int, int> brightColumns(Frame const& f, int x0, int y0, int x1, int y1)
{
    int first = -1;
    int last = -1;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            if (isBright(f.at(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST(SecondSetWidgets, TouchesDragTheSliderAndScrollBarAndTapTheToggleKeysAndDial)
{
    QTemporaryDir dir;
    DesktopProgram program(dir.path());
    ASSERT_EQ(program.build(QStringLiteral(LOOMWRIGHT_TEST_PROGRAMS "/SecondSetPage.c")).toStdString(), "");
    ASSERT_TRUE(program.run({QStringLiteral("before.ppm"), QStringLiteral("held.ppm"), QStringLiteral("after.ppm")}))
        << program.output().toStdString();
    QString const output = program.output();
    // Dragged from 80 to 20 (the finger glides, so through values between),
    // toggled on, the key B, the dial turned to the left (a quarter turn
    // clockwise from straight down), the scroll bar's part centred on the
    // finger; each change was signalled.
    QRegularExpressionMatch const state =
        QRegularExpression(QStringLiteral("^slider 20 toggle 1 key 66 dial 16384 scroll 40 changes (\\d+)$"),
                           QRegularExpression::MultilineOption)
            .match(output);
    ASSERT_TRUE(state.hasMatch()) << output.toStdString();
    EXPECT_GE(state.captured(1).toInt(), 6);
    EXPECT_TRUE(output.contains(QStringLiteral("tile loaded 1\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("faults 0\n"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("Coprocessor fault"))) << output.toStdString();

    Frame before;
    Frame held;
    Frame after;
    ASSERT_TRUE(before.load(QDir(dir.path()).filePath(QStringLiteral("before.ppm"))));
    ASSERT_TRUE(held.load(QDir(dir.path()).filePath(QStringLiteral("held.ppm"))));
    ASSERT_TRUE(after.load(QDir(dir.path()).filePath(QStringLiteral("after.ppm"))));
    ASSERT_EQ(before.at(5, 5), kClear);

    // Slider (20, 40) 300 x 20 at 50 before, 20 after: filled up to the
    // knob, the bar's background beyond it, the knob's rim (outside its lit
    // middle) in the foreground colour below the bar.
    {
        wl::Bar const bar = wl::bar(20, 40, 300, 20);
        int const rim = wl::sliderKnobRadius(bar) - 2;
        for (auto const& [frame, value] : {std::pair<Frame const*, int>{&before, 50}, {&after, 20}}) {
            SCOPED_TRACE(value);
            wl::Point const knob = bar.point(bar.position(value, 100));
            EXPECT_EQ(frame->at(knob.x, knob.y + rim), kPrimary);
            EXPECT_EQ(frame->at(knob.x, knob.y + wl::sliderKnobRadius(bar) + 2), kClear);
            wl::Point const filled = bar.point(bar.position(value / 2, 100));
            EXPECT_EQ(frame->at(filled.x, filled.y), kPrimary);
            wl::Point const empty = bar.point(bar.position(90, 100));
            EXPECT_EQ(frame->at(empty.x, empty.y), kBack);
        }
    }

    // Toggle (20, 100) 100 wide: the knob at the left with the label "off",
    // then at the right with "on", each centred on the pill. The pill is as
    // high as the toggle's font: its rows in the background colour.
    {
        uint32_t fontHeight = 0;
        for (int row = 100; row < 140; ++row)
            fontHeight += before.at(105, row) == kBack;
        ASSERT_GT(fontHeight, 10u);
        wl::Toggle const off = wl::toggle(20, 100, 100, fontHeight, 0);
        wl::Toggle const on = wl::toggle(20, 100, 100, fontHeight, 65535);
        EXPECT_FALSE(off.second);
        EXPECT_TRUE(on.second);
        int const rim = off.bar.radius - 2;
        EXPECT_EQ(before.at(off.knob.x - rim, off.knob.y), kPrimary);
        EXPECT_EQ(before.at(on.knob.x + rim, on.knob.y), kBack);
        EXPECT_EQ(after.at(off.knob.x - rim, off.knob.y), kBack);
        EXPECT_EQ(after.at(on.knob.x + rim, on.knob.y), kPrimary);
        // The labels: one part of the string each, centred; "off" is wider
        // than "on", and neither is the whole string.
        auto const [offFirst, offLast] = brightColumns(before, 20, 100, 120, 130);
        auto const [onFirst, onLast] = brightColumns(after, 20, 100, 120, 130);
        ASSERT_GE(offFirst, 0);
        ASSERT_GE(onFirst, 0);
        EXPECT_NEAR((offFirst + offLast) / 2, off.label.x, 3);
        EXPECT_NEAR((onFirst + onLast) / 2, on.label.x, 3);
        EXPECT_GT(offLast - offFirst, onLast - onFirst);
        EXPECT_LT(offLast - offFirst, 40);
    }

    // Progress bar (20, 160) 200 x 16 follows the slider: 50, then 20.
    {
        wl::Bar const bar = wl::bar(20, 160, 200, 16);
        wl::Point const p = bar.point(bar.position(35, 100));
        EXPECT_EQ(before.at(p.x, p.y), kPrimary);
        EXPECT_EQ(after.at(p.x, p.y), kBack);
        wl::Point const q = bar.point(bar.position(10, 100));
        EXPECT_EQ(after.at(q.x, q.y), kPrimary);
    }

    // Scroll bar (330, 20) 16 x 200, vertical: the part 0..20 of 100, then
    // 40..60.
    {
        wl::Bar const bar = wl::bar(330, 20, 16, 200);
        ASSERT_TRUE(bar.vertical);
        wl::Point const top = bar.point(bar.position(10, 100));
        wl::Point const middle = bar.point(bar.position(50, 100));
        EXPECT_EQ(before.at(top.x, top.y), kPrimary);
        EXPECT_EQ(before.at(middle.x, middle.y), kBack);
        EXPECT_EQ(after.at(top.x, top.y), kBack);
        EXPECT_EQ(after.at(middle.x, middle.y), kPrimary);
    }

    // Gauge (360, 10) 100 x 100: the needle at 30 of 100 in the highlight
    // colour, the face in the background colour where no tick is (straight
    // down, the gap between the first and the last tick).
    {
        wl::Point const centre{410, 60};
        wl::Point const needle = wl::polar(centre, wl::gaugeNeedleAngle(30, 100), 30);
        EXPECT_TRUE(isBright(before.at(needle.x, needle.y)));
        wl::Point const face = wl::polar(centre, 0, 40);
        EXPECT_EQ(before.at(face.x, face.y), kBack);
        // A major tick at the start.
        wl::Point const tick = wl::polar(centre, wl::gaugeAngle(0, 20), 45);
        EXPECT_TRUE(isBright(before.at(tick.x, tick.y)));
    }

    // Dial (360, 150) 100 x 100: the marker straight down at 0, then to the
    // left at a quarter turn, where the finger was.
    {
        wl::Point const centre{410, 200};
        wl::Point const down = wl::polar(centre, 0, 35);
        wl::Point const left = wl::polar(centre, 0x4000, 35);
        EXPECT_LT(left.x, centre.x - 30);
        EXPECT_TRUE(isBright(before.at(down.x, down.y)));
        EXPECT_FALSE(isBright(before.at(left.x, left.y)));
        EXPECT_TRUE(isBright(after.at(left.x, left.y)));
        EXPECT_FALSE(isBright(after.at(down.x, down.y)));
    }

    // Clock (240, 90) 80 x 80: the twelve o'clock tick.
    {
        wl::Point const top = wl::polar({280, 130}, 0x8000, 36);
        EXPECT_TRUE(isBright(before.at(top.x, top.y)));
    }

    // Keys (20, 200) 240 x 40 "ABC": three keys with their gaps; B drawn
    // pressed while held, the others as before.
    {
        for (uint32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            int const x = wl::keyX(i, 3, 20, 240, 40, false);
            int const width = wl::keyWidth(i, 3, 20, 240, 40, false);
            EXPECT_NE(before.at(x + 4, 236), kClear);
            EXPECT_NE(before.at(x + width - 4, 236), kClear);
            EXPECT_EQ(before.at(x + width + 1, 220), kClear);
            int const changed = held.differing(before, x, 200, x + width, 240);
            if (i == 1)
                EXPECT_GT(changed, width * 20);
            else
                EXPECT_EQ(changed, 0);
        }
    }

    // The spinner's dots turned. They go round once in 800 ms, so on a busy
    // machine two frames can be a whole turn apart: one of the three pairs
    // must differ.
    int const turned = std::max({after.differing(before, 270, 200, 320, 250), held.differing(before, 270, 200, 320, 250),
                                 after.differing(held, 270, 200, 320, 250)});
    EXPECT_GT(turned, 20);
}

} // namespace
