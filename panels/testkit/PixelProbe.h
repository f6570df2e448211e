#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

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
    // The contrast ratio of two colours as the accessibility guidelines
    // define it (1 to 21; 4.5 is the least for body text).
    static double contrast(const QColor& a, const QColor& b);
    // The highest contrast any pixel of the area has against `background`:
    // how well text drawn there stands out.
    static double strongestContrast(const QImage& image, const QRect& area, const QColor& background);
};
