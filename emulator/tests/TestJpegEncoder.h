#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A small baseline JPEG encoder for test images: standard tables, grey or
// YCbCr with 4:4:4, 4:2:2 or 4:2:0 sampling, an optional restart interval
// and optional application and comment segments.
class TestJpegEncoder
{
public:
    enum class Layout {
        Grey,
        Yuv444,
        Yuv422,
        Yuv420
    };

    struct Options
    {
        Layout layout = Layout::Yuv420;
        int restartInterval = 0; // MCUs between restart markers, 0 = none
        bool applicationSegment = true;
        bool comment = false;
        int quality = 75; // 1 to 100
    };

    // pixel(x, y) gives 0x00RRGGBB.
    static std::vector<uint8_t> encode(
        int width, int height, const std::function<uint32_t(int, int)>& pixel, const Options& options);
    // The file padded with zero bytes to whole little-endian words, as the
    // command ring takes it.
    static std::vector<uint32_t> toWords(const std::vector<uint8_t>& bytes);
};
