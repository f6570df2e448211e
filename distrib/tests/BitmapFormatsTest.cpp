// Bitmaps the coprocessor unpacks: PNG files of each colour type Qt writes,
// zlib-compressed data and the four planes of a DXT1 bitmap load once and
// draw at their place; a PNG image's
// decoding does not spill over a neighbouring bitmap; data that is not what
// it claims is reported and not drawn; the graphics memory held is the
// images' own and comes back when they are unloaded.
#include "DesktopProgram.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <zlib.h>

namespace {

constexpr uint32_t kClear = 0x202830;

// A 32 x 32 image, its left half one colour, its right half another.
QImage halves(QImage::Format format, QRgb left, QRgb right)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, x < 16 ? left : right);
    return image.convertToFormat(format);
}

QImage indexedHalves(QVector<QRgb> const& table)
{
    QImage image(32, 32, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, x < 16 ? 0 : 1);
    return image;
}

// 32 x 32 RGB565 halves as the chip stores them.
QByteArray rgb565Halves(uint16_t left, uint16_t right)
{
    QByteArray data;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint16_t const c = x < 16 ? left : right;
            data.append(char(c & 0xFF));
            data.append(char(c >> 8));
        }
    }
    return data;
}

QByteArray zlibPacked(QByteArray const& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray packed(int(size), Qt::Uninitialized);
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                        reinterpret_cast<Bytef const*>(data.constData()), uLong(data.size()), 9),
              Z_OK);
    packed.resize(int(size));
    return packed;
}

void writeFile(QString const& path, QByteArray const& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance)
            return false;
    return true;
}

TEST(BitmapFormats, PngAndCompressedBitmapsLoadOnceAndDrawThroughTheCoprocessor)
{
    QTemporaryDir dir;
    QDir const d(dir.path());
    writeFile(d.filePath(QStringLiteral("plain.raw")), rgb565Halves(0xF800, 0x07E0));
    ASSERT_TRUE(halves(QImage::Format_RGB32, qRgb(255, 0, 0), qRgb(0, 0, 255)).save(d.filePath(QStringLiteral("rgb.png"))));
    ASSERT_TRUE(halves(QImage::Format_ARGB32, qRgba(0, 255, 0, 255), qRgba(0, 0, 0, 0))
                    .save(d.filePath(QStringLiteral("rgba.png"))));
    ASSERT_TRUE(halves(QImage::Format_Grayscale8, qRgb(0x40, 0x40, 0x40), qRgb(0xFF, 0xFF, 0xFF))
                    .save(d.filePath(QStringLiteral("grey.png"))));
    ASSERT_TRUE(indexedHalves({qRgb(255, 255, 0), qRgb(0, 255, 255)}).save(d.filePath(QStringLiteral("palette.png"))));
    ASSERT_TRUE(indexedHalves({qRgba(255, 0, 255, 255), qRgba(0, 0, 0, 0)}).save(d.filePath(QStringLiteral("clear.png"))));
    writeFile(d.filePath(QStringLiteral("packed.z")), zlibPacked(rgb565Halves(0x001F, 0xFFFF)));
    // Half the bitmap's bytes: it would draw half garbage.
    writeFile(d.filePath(QStringLiteral("short.z")), zlibPacked(rgb565Halves(0x001F, 0xFFFF).left(1024)));
    // A PNG file whose image data was damaged.
    {
        QFile file(d.filePath(QStringLiteral("rgb.png")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray png = file.readAll();
        int const idat = png.indexOf("IDAT");
        ASSERT_GT(idat, 0);
        for (int i = idat + 8; i < idat + 20 && i < png.size(); ++i)
            png[i] = char(png[i] ^ 0x5A);
        writeFile(d.filePath(QStringLiteral("broken.png")), png);
    }
    // A converted paletted bitmap: indices, and its palette in a file of
    // its own (256 RGB565 entries).
    {
        QByteArray indices;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                indices.append(char(x < 16 ? 0 : 1));
        writeFile(d.filePath(QStringLiteral("indices.raw")), indices);
        QByteArray palette(512, '\0');
        palette[0] = char(0xE0); // yellow, 0xFFE0
        palette[1] = char(0xFF);
        palette[2] = char(0x00); // red, 0xF800
        palette[3] = char(0xF8);
        writeFile(d.filePath(QStringLiteral("palette.raw")), palette);
    }

    // DXT1 planes: on the left half weight 1 (b0 set), on the right weight 2
    // (b1 set), between the end colours red (c0) and blue (c1).
    {
        QByteArray b0, b1, c0, c1;
        for (int y = 0; y < 32; ++y) {
            b0.append(QByteArray::fromHex("FFFF0000"));
            b1.append(QByteArray::fromHex("0000FFFF"));
        }
        for (int i = 0; i < 64; ++i) {
            c0.append(QByteArray::fromHex("00F8"));
            c1.append(QByteArray::fromHex("1F00"));
        }
        QList<QPair<const char*, QByteArray>> const parts{{"b0", b0}, {"b1", b1}, {"c0", c0}, {"c1", c1}};
        for (const auto& part : parts) {
            writeFile(d.filePath(QStringLiteral("dxt_%1.raw").arg(QLatin1String(part.first))), part.second);
            writeFile(d.filePath(QStringLiteral("dxt_%1.bin").arg(QLatin1String(part.first))), zlibPacked(part.second));
        }
    }

    DesktopProgram program(dir.path());
    ASSERT_EQ(program.build(QStringLiteral(LOOMWRIGHT_TEST_PROGRAMS "/BitmapFormats.c")).toStdString(), "");
    ASSERT_TRUE(program.run({QStringLiteral("frame.ppm")})) << program.output().toStdString();
    QString const output = program.output();
    for (char const* line : {"rgb 1", "plain 1", "rgba 1", "grey 1", "palette 1", "clear 1", "packed 1", "short 0",
                             "broken 0", "paletted 1", "dxt1 1", "dxt1raw 1"})
        EXPECT_TRUE(output.contains(QString::fromLatin1(line) + QLatin1Char('\n'))) << line << "\n" << output.toStdString();
    // Each image's own bytes only: the decoders' working space came back.
    // RGB565 and ARGB4 2048 each (plain, rgb, rgba, packed), L8 1024 (grey),
    // palette 512 + indices 1024 (palette, clear; paletted in two blocks),
    // DXT1 weights 256 and end colours 256 (dxt1, dxt1raw).
    EXPECT_TRUE(output.contains(QStringLiteral("used %1\n").arg(4 * 2048 + 1024 + 3 * 1536 + 2 * 512)))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("after 0 0\n"))) << output.toStdString();
    // Reported once each, not every frame.
    EXPECT_EQ(output.count(QStringLiteral("does not inflate to the bitmap's size")), 1) << output.toStdString();
    EXPECT_EQ(output.count(QStringLiteral("Coprocessor fault")), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("faults 1\n"))) << output.toStdString();

    Frame f;
    ASSERT_TRUE(f.load(d.filePath(QStringLiteral("frame.ppm"))));
    // The bitmaps in a row from (10, 10), 40 pixels apart; the left and the
    // right half of each.
    struct Expected {
        char const* name;
        uint32_t left;
        uint32_t right;
        int tolerance;
    };
    Expected const expected[] = {
        {"rgb", 0xFF0000, 0x0000FF, 8},
        {"plain", 0xFF0000, 0x00FF00, 8},  // intact next to the first PNG image's place
        {"rgba", 0x00FF00, kClear, 17},    // ARGB4, its right half transparent
        {"grey", 0, 0, 0},                 // checked below
        {"palette", 0xFFFF00, 0x00FFFF, 8},
        {"clear", 0xFF00FF, kClear, 17},   // the palette's second entry transparent
        {"packed", 0x0000FF, 0xFFFFFF, 8},
        {"short", kClear, kClear, 0},
        {"broken", kClear, kClear, 0},
        {"paletted", 0xFFFF00, 0xFF0000, 8},
        // Two thirds red and one third blue, then the other way round.
        {"dxt1", 0xAA0055, 0x5500AA, 8},
        {"dxt1raw", 0xAA0055, 0x5500AA, 8},
    };
    for (int i = 0; i < int(std::size(expected)); ++i) {
        SCOPED_TRACE(expected[i].name);
        int const x = 10 + 40 * (i % 10);
        int const y = 26 + 50 * (i / 10);
        if (QLatin1String(expected[i].name) == QLatin1String("grey")) {
            // Luminance: the right half brighter than the left, both drawn.
            EXPECT_NE(f.at(x + 8, y), kClear);
            EXPECT_GT(channel(f.at(x + 24, y), 8), channel(f.at(x + 8, y), 8) + 0x40);
            continue;
        }
        EXPECT_TRUE(near(f.at(x + 8, y), expected[i].left, expected[i].tolerance)) << std::hex << f.at(x + 8, y);
        EXPECT_TRUE(near(f.at(x + 24, y), expected[i].right, expected[i].tolerance)) << std::hex << f.at(x + 24, y);
        EXPECT_EQ(f.at(x + 34, y), kClear);
    }
}

} // namespace
