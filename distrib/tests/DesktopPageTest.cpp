// A page of widgets in a desktop program: built with gcc against the
// libraries and the emulator library, run on the emulated chip, and its
// frames taken from the graphics callback. A touch on the button goes
// through the chip's touch registers, the framework's dispatch and the
// button's signals into the application's state and the next frame.
#include "DesktopProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

constexpr uint32_t kClear = 0x202830;   // the built-in theme's clear colour
constexpr uint32_t kPrimary = 0x2070D0; // its primary colour (buttons, rectangles)

// Once per chip generation: the third, the second and the first (with its
// own memory map and smaller graphics memory).
class DesktopPage : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
};

TEST_P(DesktopPage, WidgetsDrawAtTheirRectanglesAndATouchReachesTheButton)
{
    QTemporaryDir dir;
    DesktopProgram program(dir.path());
    ASSERT_EQ(program
                  .build(QStringLiteral(LOOMWRIGHT_TEST_PROGRAMS "/DesktopPage.c"),
                         {QStringLiteral("-DVX_EMULATOR_MODE=") + QString::fromLatin1(GetParam().first)})
                  .toStdString(),
              "");
    ASSERT_TRUE(program.run({QStringLiteral("before.ppm"), QStringLiteral("after.ppm"), QStringLiteral("popup.ppm")}))
        << program.output().toStdString();
    // Everything the page held on the chip was given back at its end, and
    // the coprocessor never faulted.
    EXPECT_TRUE(program.output().contains(QStringLiteral("graphics memory 0 of %1, bitmap handles 0 of 15, faults 0")
                                              .arg(QString::fromLatin1(GetParam().second))))
        << program.output().toStdString();

    Frame before;
    Frame after;
    ASSERT_TRUE(before.load(QDir(dir.path()).filePath(QStringLiteral("before.ppm"))));
    ASSERT_TRUE(after.load(QDir(dir.path()).filePath(QStringLiteral("after.ppm"))));
    ASSERT_EQ(before.width, 480);
    ASSERT_EQ(before.height, 272);

    // The cleared screen.
    EXPECT_EQ(before.at(5, 5), kClear);
    EXPECT_EQ(before.at(470, 260), kClear);
    // The rectangle at (260, 20) 100 x 60 and nothing around it.
    EXPECT_EQ(before.at(262, 22), kPrimary);
    EXPECT_EQ(before.at(310, 50), kPrimary);
    EXPECT_EQ(before.at(357, 77), kPrimary);
    EXPECT_EQ(before.at(257, 50), kClear);
    EXPECT_EQ(before.at(363, 50), kClear);
    EXPECT_EQ(before.at(310, 17), kClear);
    EXPECT_EQ(before.at(310, 83), kClear);
    // The button at (20, 120) 160 x 50: its colour below, lit above, its
    // text in the middle, nothing beyond its edges.
    EXPECT_EQ(before.at(30, 160), kPrimary);
    EXPECT_GT(channel(before.at(30, 125), 16), channel(kPrimary, 16) + 0x20);
    EXPECT_GT(before.bright(60, 132, 140, 158), 20);
    EXPECT_EQ(before.at(18, 145), kClear);
    EXPECT_EQ(before.at(182, 145), kClear);
    // The label's text at (20, 20) in font 31, and nothing below its box.
    EXPECT_GT(before.bright(20, 20, 220, 80), 200);
    EXPECT_EQ(before.bright(20, 82, 240, 118), 0);
    // The image at (260, 120): four stripes of red, green, blue and white.
    uint32_t const stripes[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int stripe = 0; stripe < 4; ++stripe) {
        for (int y : {122, 136, 150}) {
            uint32_t const got = before.at(260 + 8 * stripe + 3, y);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(channel(got, shift), channel(stripes[stripe], shift), 8)
                    << stripe << " " << y << " " << std::hex << got;
        }
    }
    EXPECT_EQ(before.at(294, 136), kClear);
    EXPECT_EQ(before.at(270, 154), kClear);
    // The number.
    EXPECT_GT(before.bright(380, 120, 460, 160), 20);

    // After the touch: the button's Pressed recoloured the rectangle and
    // changed the label, its Released counted in the number; the button is
    // drawn as before, released again.
    EXPECT_EQ(after.at(310, 50), 0xD02020u);
    EXPECT_EQ(after.at(5, 5), kClear);
    EXPECT_GT(after.bright(20, 20, 240, 80), before.bright(20, 20, 240, 80));
    EXPECT_GT(after.differing(before, 380, 120, 460, 160), 20);
    EXPECT_EQ(after.differing(before, 18, 118, 182, 172), 0);
    EXPECT_EQ(after.differing(before, 258, 118, 296, 156), 0);

    // The spinner popup dims the whole page and draws its dots in the middle.
    Frame popup;
    ASSERT_TRUE(popup.load(QDir(dir.path()).filePath(QStringLiteral("popup.ppm"))));
    for (auto [x, y] : {std::make_pair(5, 5), std::make_pair(310, 50), std::make_pair(470, 260)}) {
        uint32_t const was = after.at(x, y);
        uint32_t const now = popup.at(x, y);
        EXPECT_LT(channel(now, 16) + channel(now, 8) + channel(now, 0),
                  (channel(was, 16) + channel(was, 8) + channel(was, 0)) / 2)
            << x << "," << y;
    }
    int dots = 0;
    for (int y = 136 - 50; y < 136 + 50; ++y) {
        for (int x = 240 - 50; x < 240 + 50; ++x)
            dots += channel(popup.at(x, y), 0) > 0x80 && channel(popup.at(x, y), 16) < 0x60;
    }
    EXPECT_GT(dots, 100);
}

INSTANTIATE_TEST_SUITE_P(Generations, DesktopPage,
                         ::testing::Values(std::make_pair("0x815", "1048576"), std::make_pair("0x811", "1048576"),
                                           std::make_pair("0x800", "262144")));

} // namespace
