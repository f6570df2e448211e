#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

class QWidget;

// Pictures are checked by sampling pixels at computed points, never by
// comparing whole images.
class PixelProbe
{
public:
    static QImage grab(QWidget* widget);
    // True when the colours differ by at most `tolerance` in each channel.
    static bool near(const QColor& a, const QColor& b, int tolerance = 8);
    static QColor at(const QImage& image, QPoint point);
};
