#pragma once

#include <QByteArray>
#include <QImage>

// Block compression of an image for the chip, which draws it from four
// plain bitmaps: per 4 x 4 block two RGB565 end colours (c0 and c1, a
// quarter of the width and height each) and per texel a two-bit weight
// split into two L1 bitmaps (b0 its low bit, b1 its high bit). A texel's
// colour is c0 + (c1 - c0) * (b0 + 2 * b1) / 3. The end colours come from
// libsquish's DXT1 fit; the weights are then chosen per texel among the
// four colours the chip can draw. The image is padded to whole blocks by
// repeating its last column and row.
class Dxt1Encoder
{
public:
    struct Result
    {
        int width = 0; // padded to a multiple of 4
        int height = 0; // padded to a multiple of 4
        QByteArray b0, b1; // L1, (width + 7) / 8 bytes a row
        QByteArray c0, c1; // RGB565, width / 2 bytes a row
    };

    static Result encode(QImage const& image);

    static int paddedSize(int n) { return (n + 3) / 4 * 4; }
    static int bitsStride(int paddedWidth) { return (paddedWidth + 7) / 8; }
};
