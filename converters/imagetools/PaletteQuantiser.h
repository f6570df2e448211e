#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

// Reduces an image to a palette of at most 256 colours and one index a
// pixel, for the paletted chip formats. An image of at most 256 colours
// keeps them exactly. A richer one is reduced in premultiplied RGBA, where
// opacity is a channel like the others (soft edges keep their levels) and
// a colour weighs as much as it shows: median cut into 256 boxes, refined
// by k-means rounds, each pixel taking the nearest entry. Without alpha
// the colours count as opaque.
class PaletteQuantiser
{
public:
    static constexpr int MaxColours = 256;

    struct Result
    {
        QVector<QRgb> palette; // straight (not premultiplied) ARGB
        QByteArray indices; // one a pixel, row after row without padding
    };

    // image must be in QImage::Format_ARGB32.
    static Result quantise(QImage const& image, bool keepAlpha);

    // The image the result stands for, in QImage::Format_ARGB32.
    static QImage render(Result const& result, int width, int height);

    // The mean difference of two images of one size over the four channels
    // of their premultiplied pixels, 0 to 255.
    static double meanError(QImage const& a, QImage const& b);
};
