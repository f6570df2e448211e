#pragma once

// Screens of user interfaces for an 800 × 480 display, as display lists:
// the lists the graphics engine's benchmarks render, and whose frames the
// frame digest test holds.

#include "DisplayListEncoder.h"

#include "core/Memory.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace qb2xxemu::test {

using D = DisplayListEncoder;

// Whole pixels as a fractional vertex (1/16 pixel, up to 1023 pixels).
inline uint32_t at(uint32_t x, uint32_t y)
{
    return D::vertex(int32_t(16 * x), int32_t(16 * y));
}

// A screen as a user interface draws it: a cleared background, a filled
// gauge from edge strips, 20 rounded panels and buttons, 10 lines and 150
// glyph-sized dots standing in for text.
inline std::vector<uint32_t> typicalList()
{
    std::vector<uint32_t> l;
    l.push_back(D::clearRgb(0x202830));
    l.push_back(D::clear(true, true, true));

    // Gauge: the region below a polyline, then right of another.
    l.push_back(D::rgb(0x305070));
    l.push_back(D::begin(D::EdgeBelow));
    for (int i = 0; i <= 10; ++i)
        l.push_back(at(40 + 24 * uint32_t(i), 380 - uint32_t(i * i) * 2));
    l.push_back(D::rgb(0x406040));
    l.push_back(D::begin(D::EdgeRight));
    l.push_back(at(560, 200));
    l.push_back(at(600, 300));
    l.push_back(at(560, 400));

    // Panels and buttons.
    l.push_back(D::begin(D::Rectangles));
    for (int i = 0; i < 20; ++i) {
        l.push_back(D::tag(uint32_t(i + 1)));
        l.push_back(D::rgb(0x506070 + uint32_t(i) * 0x040404));
        l.push_back(D::alpha(i % 3 == 0 ? 0xC0 : 0xFF));
        l.push_back(D::lineWidth(16 * (2 + i % 6)));
        const uint32_t x = 20 + uint32_t(i % 5) * 155;
        const uint32_t y = 20 + uint32_t(i / 5) * 110;
        l.push_back(at(x, y));
        l.push_back(at(x + 120, y + 70));
    }
    l.push_back(D::alpha(0xFF));

    // Lines and a strip.
    l.push_back(D::rgb(0xE0E0E0));
    l.push_back(D::lineWidth(24));
    l.push_back(D::begin(D::Lines));
    for (int i = 0; i < 10; ++i) {
        l.push_back(D::vertex(16 * (10 + 75 * i), 16 * 450));
        l.push_back(D::vertex(16 * (60 + 75 * i), 16 * (300 + 13 * i)));
    }

    // Text-sized dots.
    l.push_back(D::rgb(0xFFFFFF));
    l.push_back(D::pointRadius(96));
    l.push_back(D::begin(D::Points));
    for (int i = 0; i < 150; ++i)
        l.push_back(at(30 + uint32_t(i % 50) * 15, 60 + uint32_t(i / 50) * 110));
    l.push_back(D::end());
    return l;
}

// Text in a ROM font as the coprocessor draws it: one bitmap vertex per
// character, the pen moving on by the character's width from the font's
// table in chip memory.
inline void romText(
    std::vector<uint32_t>& l, const Memory& memory, uint32_t handle, uint32_t x, uint32_t y, const std::string& text)
{
    const uint32_t block = memory.load32(memory.map().ROM_FONT_TABLE_ADDRESS) + 148 * (handle - 16);
    l.push_back(D::handle(handle));
    for (unsigned char c : text) {
        l.push_back(D::cell(c));
        l.push_back(at(x, y));
        x += memory.load8(block + c);
    }
}

// Where the fuller screen keeps its background image in RAM_G.
constexpr uint32_t FullerUiImageAddress = 0;

// A fuller screen, closer to what an application shows on an 800 × 480
// display: a full-screen RGB565 photograph-like background, a title bar, a
// panel of six buttons with labels, a slider, a toggle, a progress bar, a
// gauge with its needle, and about 500 characters of text in several ROM
// fonts. Writes the background image into the chip's memory.
inline std::vector<uint32_t> fullerList(Memory& memory)
{
    constexpr uint32_t W = 800, H = 480;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            const uint32_t r = (x * 31 / W) ^ ((y / 16) & 3), g = (y * 63 / H + x / 40) & 63, b = ((x + y) / 25) & 31;
            memory.store16(FullerUiImageAddress + 2 * (y * W + x), uint16_t(r << 11 | g << 5 | b));
        }

    std::vector<uint32_t> l;
    l.push_back(D::clear(true, true, true));
    // The background image, 1600 bytes a row (the high layout entries carry
    // the bits beyond the short fields).
    l.push_back(D::bitmapAddress(FullerUiImageAddress));
    l.push_back(D::bitmapFormat(7, 2 * W, H));
    l.push_back(D::formatHigh((2 * W) >> 10, H >> 9));
    l.push_back(D::bitmapExtent(0, 0, 0, W, H));
    l.push_back(D::extentHigh(W >> 9, H >> 9));
    l.push_back(D::begin(D::Bitmaps));
    l.push_back(D::vertexInt(0, 0, 0, 0));

    // Title bar and a translucent panel.
    l.push_back(D::begin(D::Rectangles));
    l.push_back(D::rgb(0x203040));
    l.push_back(at(0, 0));
    l.push_back(at(799, 44));
    l.push_back(D::alpha(0xA0));
    l.push_back(D::rgb(0x101820));
    l.push_back(D::lineWidth(16 * 8));
    l.push_back(at(20, 70));
    l.push_back(at(500, 460));
    l.push_back(D::alpha(0xFF));

    // Six buttons with rounded corners, a tag each.
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t x = 40 + (i % 2) * 230, y = 90 + (i / 2) * 70;
        l.push_back(D::tag(i + 1));
        l.push_back(D::rgb(i == 2 ? 0x2080E0 : 0x405868));
        l.push_back(D::lineWidth(16 * 6));
        l.push_back(at(x, y));
        l.push_back(at(x + 190, y + 46));
    }
    l.push_back(D::tag(0));

    // Slider: track, filled part, knob.
    l.push_back(D::lineWidth(16 * 4));
    l.push_back(D::rgb(0x303840));
    l.push_back(at(60, 330));
    l.push_back(at(460, 338));
    l.push_back(D::rgb(0x20A0F0));
    l.push_back(at(60, 330));
    l.push_back(at(300, 338));
    l.push_back(D::begin(D::Points));
    l.push_back(D::pointRadius(16 * 14));
    l.push_back(D::rgb(0xF0F0F0));
    l.push_back(at(300, 334));
    // Toggle: a track and its knob.
    l.push_back(D::begin(D::Rectangles));
    l.push_back(D::lineWidth(16 * 14));
    l.push_back(D::rgb(0x40C060));
    l.push_back(at(80, 400));
    l.push_back(at(120, 400));
    l.push_back(D::begin(D::Points));
    l.push_back(D::pointRadius(16 * 12));
    l.push_back(D::rgb(0xFFFFFF));
    l.push_back(at(120, 400));
    // Progress bar.
    l.push_back(D::begin(D::Rectangles));
    l.push_back(D::lineWidth(16 * 3));
    l.push_back(D::rgb(0x283038));
    l.push_back(at(200, 392));
    l.push_back(at(460, 408));
    l.push_back(D::rgb(0xE0A020));
    l.push_back(at(200, 392));
    l.push_back(at(370, 408));

    // Gauge: a disc with a ring, a scale and its needle.
    l.push_back(D::begin(D::Points));
    l.push_back(D::rgb(0x506070));
    l.push_back(D::pointRadius(16 * 130));
    l.push_back(at(650, 260));
    l.push_back(D::rgb(0x182028));
    l.push_back(D::pointRadius(16 * 122));
    l.push_back(at(650, 260));
    l.push_back(D::begin(D::Lines));
    l.push_back(D::lineWidth(16));
    l.push_back(D::rgb(0xC0C0C0));
    for (int i = 0; i <= 10; ++i) {
        const double a = 3.14159265358979 * (0.75 + 1.5 * i / 10.0);
        l.push_back(D::vertex(int32_t(16 * (650 + 100 * std::cos(a))), int32_t(16 * (260 + 100 * std::sin(a)))));
        l.push_back(D::vertex(int32_t(16 * (650 + 115 * std::cos(a))), int32_t(16 * (260 + 115 * std::sin(a)))));
    }
    l.push_back(D::lineWidth(16 * 3));
    l.push_back(D::rgb(0xF04020));
    l.push_back(at(650, 260));
    l.push_back(at(720, 190));

    // Text in ROM fonts: a title, button labels, a paragraph, readings.
    l.push_back(D::begin(D::Bitmaps));
    l.push_back(D::rgb(0xFFFFFF));
    romText(l, memory, 29, 16, 6, "Climate control - Living room");
    const char* const labels[] = {"Heating", "Cooling", "Auto", "Fan speed", "Schedule", "Settings"};
    for (uint32_t i = 0; i < 6; ++i)
        romText(l, memory, 27, 60 + (i % 2) * 230, 102 + (i / 2) * 70, labels[i]);
    l.push_back(D::rgb(0xD0D8E0));
    const char* const paragraph[] = {
        "Target temperature follows the weekly schedule.",
        "Next change: 18:30, comfort 21.5 C, humidity 45 %.",
        "Outdoor 4.2 C, wind 12 km/h from the north-west.",
        "Filter replacement due in 23 days; energy 14.3 kWh.",
        "Tap a button to change the mode of the system.",
    };
    for (uint32_t i = 0; i < 5; ++i)
        romText(l, memory, 20, 520, 40 + 18 * i, paragraph[i]);
    romText(l, memory, 22, 60, 350, "Set point 21.5 C");
    romText(l, memory, 22, 200, 415, "Progress 65 %");
    l.push_back(D::rgb(0xF0F0F0));
    romText(l, memory, 31, 600, 330, "21.5");
    romText(l, memory, 26, 560, 420, "Indoor temperature");
    l.push_back(D::end());
    return l;
}

} // namespace qb2xxemu::test
