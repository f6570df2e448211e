#pragma once

// Where the coprocessor's widget commands put their parts, in the integer
// arithmetic the firmware (widgets.cas) uses, so that a program that sends
// the commands can know the result without drawing it: the tests compare
// the firmware's display lists and pixels with it, and the widget libraries
// lay out their touch areas with it. Header-only, plain C++17, no
// dependencies; change it together with widgets.cas.
//
// Angles are in 1/65536 of a turn, 0 pointing down, growing clockwise on
// the screen (y grows downwards).

#include <algorithm>
#include <cstdint>

namespace widgetlayout {

// Limits of the parameters; beyond them a command faults.
constexpr uint32_t MAX_SIZE = 2047; // widths and heights, pixels
constexpr uint32_t MAX_RADIUS = 511; // round widgets
constexpr uint32_t MAX_BAR_RADIUS = 255; // half the smaller side of a bar
constexpr uint32_t MAX_GAUGE_TICKS = 255; // major x minor
constexpr int GRADIENT_BANDS = 32;

struct Point
{
    int32_t x = 0;
    int32_t y = 0;
};

// Bits 16 to 47 of the signed 64-bit product: the 16.16 product.
inline int32_t fixedProduct(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{a} * b) >> 16));
}

// The 2.30 product as the firmware forms it: the high word, shifted left 2.
inline int32_t q30Product(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{a} * b) >> 32) << 2);
}

// The sine of an angle in 16.16: a Taylor polynomial over the quarter
// turn, mirrored and negated for the others.
inline int32_t sine(uint32_t angle)
{
    uint32_t r = angle & 0x3FFF;
    if (angle & 0x4000)
        r = 16384 - r;
    int32_t s;
    if (r == 16384) {
        s = 0x10000;
    } else {
        const int32_t u = static_cast<int32_t>(r << 16);
        const int32_t u2 = q30Product(u, u);
        int32_t p = -3864;
        p = q30Product(p, u2) + 172270;
        p = q30Product(p, u2) - 5026980;
        p = q30Product(p, u2) + 85569290;
        p = q30Product(p, u2) - 693598342;
        p = q30Product(p, u2) + 1686629713;
        s = static_cast<int32_t>(static_cast<uint32_t>(q30Product(p, u) + 0x2000) >> 14);
    }
    return (angle & 0x8000) ? -s : s;
}

inline int32_t cosine(uint32_t angle)
{
    return sine(angle + 0x4000);
}

// The point at distance q from the centre at the angle.
inline Point polar(Point centre, uint32_t angle, int32_t q)
{
    return {centre.x - fixedProduct(q, sine(angle)), centre.y + fixedProduct(q, cosine(angle))};
}

// r - r/2^n: the radii of ticks and hands.
inline int32_t radiusMinus(int32_t r, int n)
{
    return r - (r >> n);
}

// A bar of w x h: a rectangle primitive from a to b widened by the radius
// (half the smaller side), so a pill. Positions along it run from 0 to
// span (vertical when h > w).
struct Bar
{
    bool vertical = false;
    int32_t radius = 0;
    Point a, b;
    int32_t span = 0;

    // v of range (v beyond it counts as the range; an empty range gives 0).
    int32_t position(uint32_t v, uint32_t range) const
    {
        if (range == 0)
            return 0;
        return static_cast<int32_t>(static_cast<uint32_t>(span) * std::min(v, range) / range);
    }
    // The point of the centre line at a position.
    Point point(int32_t pos) const { return vertical ? Point{a.x, a.y + pos} : Point{a.x + pos, a.y}; }
    // The corners of the part from position p to q, as the rectangle's vertices.
    Point from(int32_t p) const { return vertical ? Point{a.x, a.y + p} : Point{a.x + p, a.y}; }
    Point to(int32_t q) const { return vertical ? Point{b.x, a.y + q} : Point{a.x + q, b.y}; }
};

inline Bar bar(int32_t x, int32_t y, uint32_t w, uint32_t h)
{
    Bar b;
    b.vertical = w < h;
    b.radius = static_cast<int32_t>(std::min(w, h) >> 1);
    b.a = {x + b.radius, y + b.radius};
    b.b = {x + static_cast<int32_t>(w) - 1 - b.radius, y + static_cast<int32_t>(h) - 1 - b.radius};
    b.span = std::max(0, b.vertical ? b.b.y - b.a.y : b.b.x - b.a.x);
    return b;
}

// The slider's knob radius.
inline int32_t sliderKnobRadius(const Bar& b)
{
    return b.radius + (b.radius >> 1);
}

// A toggle: a bar as high as its font (at least as wide as high), the knob
// at the state (0 left, 65535 right) with the bar's radius, the label of the
// state (the first below 0x8000) centred on the bar.
struct Toggle
{
    Bar bar;
    Point knob;
    Point label;
    bool second = false;
};

inline Toggle toggle(int32_t x, int32_t y, uint32_t w, uint32_t fontHeight, uint32_t state)
{
    Toggle t;
    const uint32_t width = std::max(w, fontHeight);
    t.bar = bar(x, y, width, fontHeight);
    t.knob = t.bar.point(t.bar.position(state, 65535));
    t.label = {x + static_cast<int32_t>(width >> 1), y + static_cast<int32_t>(fontHeight >> 1)};
    t.second = (state & 0x8000) != 0;
    return t;
}

// Gauge tick i of n over the lower three quarters of the turn, from an
// eighth of a turn (lower left) clockwise over the top to seven eighths.
inline uint32_t gaugeAngle(uint32_t i, uint32_t n)
{
    return n == 0 ? 0x2000 : 0xC000 * i / n + 0x2000;
}

// The gauge's needle: from the centre to radiusMinus(r, 3).
inline uint32_t gaugeNeedleAngle(uint32_t value, uint32_t range)
{
    return gaugeAngle(std::min(value, range), range);
}

// t of a period as an angle from the top, clockwise.
inline uint32_t clockAngle(uint32_t t, uint32_t period)
{
    return ((t % period) << 16) / period + 0x8000;
}

struct ClockHands
{
    uint32_t hour, minute, second; // angles; lengths r/2, radiusMinus(r, 2), radiusMinus(r, 3)
};

inline ClockHands clockHands(uint32_t h, uint32_t m, uint32_t s, uint32_t ms)
{
    const uint32_t hourSeconds = m * 60 + s;
    return {clockAngle((h % 12) * 3600 + hourSeconds, 43200), clockAngle(hourSeconds, 3600),
        clockAngle(s * 1000 + ms, 60000)};
}

// Key i of n: x from keyX(i) to keyX(i + 1) - 2 (at least 1 pixel wide),
// the full height. Centred keys are squares side by side, the row centred.
inline int32_t keyX(uint32_t i, uint32_t n, int32_t x, uint32_t w, uint32_t h, bool centred)
{
    if (centred) {
        const int32_t spare = std::max<int32_t>(0, static_cast<int32_t>(w) - static_cast<int32_t>(n * h));
        return static_cast<int32_t>(i * h) + (spare >> 1) + x;
    }
    return static_cast<int32_t>(w * i / n) + x;
}

inline int32_t keyWidth(uint32_t i, uint32_t n, int32_t x, uint32_t w, uint32_t h, bool centred)
{
    return std::max(1, keyX(i + 1, n, x, w, h, centred) - keyX(i, n, x, w, h, centred) - 2);
}

// The gradient: the colour of band k (0 before the first boundary, up to
// GRADIENT_BANDS past point 1), each channel mixed k/32.
inline uint32_t gradientColor(uint32_t rgb0, uint32_t rgb1, int k)
{
    uint32_t c = 0;
    for (int shift : {16, 8, 0}) {
        const uint32_t a = (rgb0 >> shift) & 0xFF, b = (rgb1 >> shift) & 0xFF;
        c |= ((a * (32 - k) + b * k) >> 5) << shift;
    }
    return c;
}

// The band a pixel lies in: boundary k passes through point 0 + k/32 of
// the way to point 1, square to the way.
inline int gradientBand(Point p0, Point p1, Point q)
{
    const int64_t dx = p1.x - p0.x, dy = p1.y - p0.y;
    const int64_t length2 = dx * dx + dy * dy;
    if (length2 == 0)
        return 0;
    const int64_t t = ((q.x - p0.x) * dx + (q.y - p0.y) * dy) * GRADIENT_BANDS;
    const int64_t k = t >= 0 ? t / length2 : -1;
    return static_cast<int>(std::clamp<int64_t>(k, 0, GRADIENT_BANDS));
}

// The spinner's radius by scale (0 to 2) and the phase (0 to 7, eight a
// second) its frame shows at a chip tick count.
inline int32_t spinnerRadius(uint32_t scale)
{
    return 16 << scale;
}
inline uint32_t spinnerPhase(uint32_t ticks, uint32_t clockHz)
{
    const uint32_t step = std::max<uint32_t>(1, clockHz >> 3);
    return (ticks / step) & 7;
}

} // namespace widgetlayout
