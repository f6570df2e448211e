#include "PixelProbe.h"

#include <QWidget>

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
    if (!image.rect().contains(point))
        return QColor();
    return image.pixelColor(point);
}
