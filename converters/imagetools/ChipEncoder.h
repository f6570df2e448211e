#pragma once

#include "ChipFormat.h"

#include <QByteArray>
#include <QImage>

// Turns an image into the texels of one chip format, row after row with
// the format's stride, 16-bit texels little-endian. The luminance formats
// hold the image's brightness times its opacity (the chip draws them as
// white of that opacity); the paletted formats an index per texel and a
// palette of up to 256 entries.
class ChipEncoder
{
public:
    struct Result
    {
        QByteArray data; // the texels, or the indices of a paletted format
        QByteArray palette; // paletted formats only
        int stride = 0;
    };

    static Result encode(QImage const& image, ChipFormat const& format);

    // The zlib stream of data, as the chip's inflate command takes it.
    static QByteArray deflate(QByteArray const& data, int level);

    // Brightness times opacity of one pixel, 0 to 255.
    static int luminance(QRgb pixel);
    // v (0 to 255) in bits bits, rounded to the nearest level.
    static int quantise(int v, int bits) { return (v * ((1 << bits) - 1) + 127) / 255; }
};
