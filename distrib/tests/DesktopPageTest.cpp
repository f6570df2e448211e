// A page of widgets in a desktop program: built with gcc against the
// libraries and the emulator library, run on the emulated chip, and its
// frames taken from the graphics callback. A touch on the button goes
// through the chip's touch registers, the framework's dispatch and the
// button's signals into the application's state and the next frame.
#include "DesktopProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <jpeglib.h>

namespace {

// Quadrants of red, green, blue and white, 16 pixels each: whole blocks, so
// the colours survive the compression.
uint32_t photoColor(int x, int y)
{
    static uint32_t const colors[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    return colors[(y / 16) * 2 + x / 16];
}

bool writePhoto(QString const& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = 32;
    info.image_height = 32;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    unsigned char row[32 * 3];
    while (info.next_scanline < 32) {
        for (int x = 0; x < 32; ++x) {
            uint32_t const c = photoColor(x, int(info.next_scanline));
            row[3 * x] = (c >> 16) & 0xFF;
            row[3 * x + 1] = (c >> 8) & 0xFF;
            row[3 * x + 2] = c & 0xFF;
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return true;
}

constexpr uint32_t kClear = 0x202830;   // the built-in theme's clear colour
constexpr uint32_t kPrimary = 0x2070D0; // its primary colour (buttons, rectangles)

// Once per chip generation: the third, the second and the first (with its
// own memory map, smaller graphics memory and no JPEG assist).
struct Generation
{
    const char* mode;
    const char* graphicsMemory;
    bool jpeg;
};

void PrintTo(Generation const& generation, std::ostream* out)
{
    *out << generation.mode;
}

class DesktopPage : public ::testing::TestWithParam<Generation>
{
};

TEST_P(DesktopPage, WidgetsDrawAtTheirRectanglesAndATouchReachesTheButton)
{
    QTemporaryDir dir;
    DesktopProgram program(dir.path());
    ASSERT_EQ(program
                  .build(QStringLiteral(LOOMWRIGHT_TEST_PROGRAMS "/DesktopPage.c"),
                         {QStringLiteral("-DVX_EMULATOR_MODE=") + QString::fromLatin1(GetParam().mode)})
                  .toStdString(),
              "");
    ASSERT_TRUE(writePhoto(QDir(dir.path()).filePath(QStringLiteral("photo.jpg"))));
    ASSERT_TRUE(program.run({QStringLiteral("before.ppm"), QStringLiteral("after.ppm"), QStringLiteral("popup.ppm")}))
        << program.output().toStdString();
    // Everything the page held on the chip was given back at its end, and
    // the coprocessor never faulted; without a JPEG assist the photo faulted
    // once, its message reached the log, and it was not tried again.
    bool const jpeg = GetParam().jpeg;
    EXPECT_TRUE(program.output().contains(QStringLiteral("graphics memory 0 of %1, bitmap handles 0 of 15, faults %2")
                                              .arg(QString::fromLatin1(GetParam().graphicsMemory))
                                              .arg(jpeg ? 0 : 1)))
        << program.output().toStdString();
    EXPECT_EQ(program.output().contains(QStringLiteral("error: Coprocessor fault: ")), !jpeg)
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
    // The JPEG image at (300, 190), decoded by the coprocessor.
    for (int y : {4, 11, 20, 27}) {
        if (!jpeg) {
            EXPECT_EQ(before.at(310, 190 + y), kClear);
            continue;
        }
        for (int x : {4, 11, 20, 27}) {
            uint32_t const got = before.at(300 + x, 190 + y);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(channel(got, shift), channel(photoColor(x, y), shift), 24)
                    << x << "," << y << " " << std::hex << got;
        }
    }
    EXPECT_EQ(before.at(334, 200), kClear);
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
                         ::testing::Values(Generation{"0x815", "1048576", true}, Generation{"0x811", "1048576", true},
                                           Generation{"0x800", "262144", false}),
                         [](::testing::TestParamInfo<Generation> const& info) {
                             return std::string("Mode") + (info.param.mode + 2);
                         });

} // namespace
