#include "ChipEncoder.h"

#include <QHash>
#include <QVector>

#include <zlib.h>

namespace {

void put16(uchar* at, quint16 v)
{
    at[0] = uchar(v & 0xFF);
    at[1] = uchar(v >> 8);
}

quint16 rgb565(QRgb p)
{
    return quint16(ChipEncoder::quantise(qRed(p), 5) << 11 | ChipEncoder::quantise(qGreen(p), 6) << 5
                   | ChipEncoder::quantise(qBlue(p), 5));
}

quint16 argb4(QRgb p)
{
    return quint16(ChipEncoder::quantise(qAlpha(p), 4) << 12 | ChipEncoder::quantise(qRed(p), 4) << 8
                   | ChipEncoder::quantise(qGreen(p), 4) << 4 | ChipEncoder::quantise(qBlue(p), 4));
}

quint16 argb1555(QRgb p)
{
    return quint16((qAlpha(p) >= 128 ? 0x8000 : 0) | ChipEncoder::quantise(qRed(p), 5) << 10
                   | ChipEncoder::quantise(qGreen(p), 5) << 5 | ChipEncoder::quantise(qBlue(p), 5));
}

uchar rgb332(QRgb p)
{
    return uchar(ChipEncoder::quantise(qRed(p), 3) << 5 | ChipEncoder::quantise(qGreen(p), 3) << 2
                 | ChipEncoder::quantise(qBlue(p), 2));
}

uchar argb2(QRgb p)
{
    return uchar(ChipEncoder::quantise(qAlpha(p), 2) << 6 | ChipEncoder::quantise(qRed(p), 2) << 4
                 | ChipEncoder::quantise(qGreen(p), 2) << 2 | ChipEncoder::quantise(qBlue(p), 2));
}

// The indices and colour table of the image: exact when it has at most 256
// colours, else Qt's reduction to 256.
QImage indexed(QImage const& argb)
{
    QHash<QRgb, int> colours;
    QVector<QRgb> table;
    QImage out(argb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < argb.height(); ++y) {
        QRgb const* row = reinterpret_cast<QRgb const*>(argb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            auto it = colours.constFind(row[x]);
            if (it == colours.constEnd()) {
                if (table.size() == 256)
                    return argb.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::DiffuseAlphaDither);
                it = colours.insert(row[x], table.size());
                table.append(row[x]);
            }
            dst[x] = uchar(*it);
        }
    }
    out.setColorTable(table);
    return out;
}

} // namespace

int ChipEncoder::luminance(QRgb pixel)
{
    return (qGray(pixel) * qAlpha(pixel) + 127) / 255;
}

ChipEncoder::Result ChipEncoder::encode(QImage const& image, ChipFormat const& format)
{
    QImage const argb = image.convertToFormat(QImage::Format_ARGB32);
    int const w = argb.width();
    int const h = argb.height();
    Result result;
    result.stride = format.stride(w);
    result.data = QByteArray(result.stride * h, '\0');
    if (format.paletted()) {
        QImage const idx = indexed(argb);
        for (int y = 0; y < h; ++y)
            memcpy(result.data.data() + y * result.stride, idx.constScanLine(y), size_t(w));
        QVector<QRgb> const table = idx.colorTable();
        int const entry = format.paletteEntryBytes();
        result.palette = QByteArray(256 * entry, '\0');
        auto* pal = reinterpret_cast<uchar*>(result.palette.data());
        for (int i = 0; i < table.size(); ++i) {
            QRgb const c = table[i];
            if (format.number == 10)
                put16(pal + 2 * i, rgb565(c));
            else if (format.number == 11)
                put16(pal + 2 * i, argb4(c));
            else {
                // Little-endian ARGB: blue, green, red, alpha.
                pal[4 * i] = uchar(qBlue(c));
                pal[4 * i + 1] = uchar(qGreen(c));
                pal[4 * i + 2] = uchar(qRed(c));
                pal[4 * i + 3] = uchar(qAlpha(c));
            }
        }
        return result;
    }
    for (int y = 0; y < h; ++y) {
        QRgb const* row = reinterpret_cast<QRgb const*>(argb.constScanLine(y));
        auto* dst = reinterpret_cast<uchar*>(result.data.data()) + y * result.stride;
        switch (format.number) {
        case 0:
            for (int x = 0; x < w; ++x)
                put16(dst + 2 * x, argb1555(row[x]));
            break;
        case 6:
            for (int x = 0; x < w; ++x)
                put16(dst + 2 * x, argb4(row[x]));
            break;
        case 7:
            for (int x = 0; x < w; ++x)
                put16(dst + 2 * x, rgb565(row[x]));
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                dst[x] = rgb332(row[x]);
            break;
        case 5:
            for (int x = 0; x < w; ++x)
                dst[x] = argb2(row[x]);
            break;
        default: {
            // Luminance: the first texel in the highest bits of its byte.
            int const bits = format.bitsPerTexel;
            int const perByte = 8 / bits;
            for (int x = 0; x < w; ++x) {
                int const v = quantise(luminance(row[x]), bits);
                int const shift = 8 - bits * (x % perByte + 1);
                dst[x / perByte] |= uchar(v << shift);
            }
            break;
        }
        }
    }
    return result;
}

QByteArray ChipEncoder::deflate(QByteArray const& data, int level)
{
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(int(length), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<Bytef const*>(data.constData()),
                  uLong(data.size()), level)
        != Z_OK)
        return {};
    out.resize(int(length));
    return out;
}
