// Reduction of images of more than 256 colours to a palette: the look,
// the opacity levels and the palette are used to the full.
#include "ChipEncoder.h"
#include "ChipFormat.h"
#include "PaletteQuantiser.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

QImage overBackground(QImage const& image)
{
    QImage opaque(image.size(), QImage::Format_ARGB32);
    opaque.fill(QColor(90, 100, 110));
    QPainter p(&opaque);
    p.drawImage(0, 0, image);
    return opaque;
}

// The image PALETTED8 data stands for: an index a texel into a palette of
// 32-bit entries (blue, green, red, alpha).
QImage shownAsPaletted8(ChipEncoder::Result const& r, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    auto const* palette = reinterpret_cast<uchar const*>(r.palette.constData());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uchar const* entry = palette + 4 * uchar(r.data[y * r.stride + x]);
            image.setPixel(x, y, qRgba(entry[2], entry[1], entry[0], entry[3]));
        }
    }
    return image;
}

TEST(PaletteQuantiserTest, ManyColouredImagesKeepTheirLookAndOpacity)
{
    struct Case
    {
        char const* name;
        QImage image;
        // The mean error of a standard 256-colour reduction of the image
        // without dithering (pngquant 2.17, --nofs).
        double standard;
        int opacityLevels; // at least, among the entries used
    } const cases[] = {
        {"icon", TestImages::icon(), 3.50, 64},
        {"opaque icon", overBackground(TestImages::icon()), 2.24, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ChipEncoder::Result const r = ChipEncoder::encode(c.image, *ChipFormat::byName(QStringLiteral("PALETTED8")));
        QImage const shown = shownAsPaletted8(r, c.image.width(), c.image.height());
        EXPECT_LT(PaletteQuantiser::meanError(c.image, shown), 1.5 * c.standard);
        QSet<int> used;
        for (char index : r.data)
            used.insert(uchar(index));
        EXPECT_GE(used.size(), 240);
        QSet<int> opacities;
        for (int index : used)
            opacities.insert(uchar(r.palette[4 * index + 3]));
        EXPECT_GE(opacities.size(), c.opacityLevels);
    }
}

// The chip's palette formats take the reduction as it is: with opacity
// where the palette holds it.
TEST(PaletteQuantiserTest, PalettedFormatsCarryTheReduction)
{
    QImage const icon = TestImages::icon();
    for (char const* name : {"PALETTED", "PALETTED8", "PALETTED4444", "PALETTED565"}) {
        SCOPED_TRACE(name);
        ChipFormat const& format = *ChipFormat::byName(QLatin1String(name));
        PaletteQuantiser::Result const r = PaletteQuantiser::quantise(icon, format.number != 10);
        ChipEncoder::Result const encoded = ChipEncoder::encode(icon, format);
        EXPECT_EQ(encoded.data, r.indices);
        ASSERT_EQ(encoded.palette.size(), 256 * format.paletteEntryBytes());
        if (format.paletteEntryBytes() == 4) {
            for (int i = 0; i < r.palette.size(); ++i) {
                auto const* entry = reinterpret_cast<uchar const*>(encoded.palette.constData()) + 4 * i;
                EXPECT_EQ(qRgba(entry[2], entry[1], entry[0], entry[3]), r.palette[i]) << i;
            }
        }
    }
}

} // namespace
