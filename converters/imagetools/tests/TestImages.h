#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <zlib.h>

// Test images of the image tools' tests and benchmarks.
namespace TestImages {

// 61 x 24 pixels (rows not a whole number of bytes in the small formats),
// 96 colours of blocks of 4 x 4 with varying opacity.
inline QImage blocks()
{
    QImage image(61, 24, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int const bx = x / 4;
            int const by = y / 4;
            image.setPixel(x, y, qRgba(bx * 17, by * 51, (bx * by * 13) % 256, 255 - ((bx + by) % 4) * 60));
        }
    }
    return image;
}

// A smooth opaque gradient, for the lossy block compression.
inline QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / qMax(1, w - 1), y * 255 / qMax(1, h - 1), 128));
    }
    return image;
}

// A 64 x 64 icon drawn with anti-aliasing: a colour wheel fading out to
// full transparency at its rim, a translucent ring and a dark stroke.
// Thousands of colours, with opacity at every level.
inline QImage icon()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QConicalGradient hue(QPointF(32, 32), 0);
    for (int i = 0; i <= 6; ++i)
        hue.setColorAt(i / 6.0, QColor::fromHsv(i * 60 % 360, 255, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(hue);
    p.drawEllipse(QPointF(32, 32), 30, 30);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QRadialGradient fade(QPointF(32, 32), 30);
    fade.setColorAt(0, QColor(0, 0, 0, 255));
    fade.setColorAt(0.7, QColor(0, 0, 0, 200));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(fade);
    p.drawRect(0, 0, 64, 64);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QLinearGradient shade(0, 0, 64, 64);
    shade.setColorAt(0, QColor(255, 255, 255, 160));
    shade.setColorAt(1, QColor(0, 0, 60, 160));
    p.setPen(QPen(QBrush(shade), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 32), 18, 18);
    p.setPen(QPen(QColor(20, 20, 20, 220), 2));
    p.drawLine(QPointF(10, 54), QPointF(54, 10));
    return image;
}

// An image in a file format Qt writes.
inline QByteArray encoded(QImage const& image, char const* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 16 x 16 BMP of 8 bits a pixel compressed as runs, which Qt does not
// write: rows of two runs of 8 pixels, then the end-of-bitmap code.
inline QByteArray rle8Bitmap()
{
    QByteArray data;
    for (int row = 0; row < 16; ++row)
        data += QByteArray::fromHex("0800"
                                    "0801"
                                    "0000");
    data += QByteArray::fromHex("0001");
    QByteArray const palette = QByteArray::fromHex("0000ff00"
                                                   "ff000000");
    quint32 const headers = 14 + 40;
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(headers + palette.size() + data.size()) << quint32(0) << quint32(headers + palette.size());
    // Size, width, height, planes, bits, compression (runs of 8 bits),
    // data size, resolution, colours used and important.
    out << quint32(40) << qint32(16) << qint32(16) << quint16(1) << quint16(8) << quint32(1) << quint32(data.size())
        << quint32(2835) << quint32(2835) << quint32(2) << quint32(0);
    return header + palette + data;
}

// A PNG whose header announces another size (its checksum mended).
inline QByteArray withAnnouncedSize(QByteArray png, quint32 w, quint32 h)
{
    qToBigEndian(w, png.data() + 16);
    qToBigEndian(h, png.data() + 20);
    quint32 const crc = quint32(crc32(0, reinterpret_cast<Bytef const*>(png.constData() + 12), 17));
    qToBigEndian(crc, png.data() + 29);
    return png;
}

} // namespace TestImages
