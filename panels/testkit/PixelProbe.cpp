/*
 * Turns a widget into an image and answers questions about its colours. grab() fixes the pixel
 * format, at() and near() sample and compare single points, and strongestContrast() runs
 * contrast() over an area.
 */
#include "PixelProbe.h"

#include <QWidget>

#include <cmath>
#include <cstdlib>

QImage PixelProbe::grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool PixelProbe::near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QColor PixelProbe::at(const QImage& image, QPoint point)
{
    // A point outside gives an invalid colour, which callers can detect with isValid().
    if (!image.rect().contains(point))
        return QColor();
    return image.pixelColor(point);
}

namespace {

double luminance(const QColor& colour)
{
    // Undoes the sRGB gamma, since luminance is a weighted sum of linear channel values.
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

} // namespace

double PixelProbe::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so argument order does not matter. White and black give 1.05
    // / 0.05 = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

double PixelProbe::strongestContrast(const QImage& image, const QRect& area, const QColor& background)
{
    // 1.0 is the lowest possible ratio, and also the result when the area misses the image.
    double best = 1.0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = qMax(best, contrast(image.pixelColor(x, y), background));
    return best;
}
