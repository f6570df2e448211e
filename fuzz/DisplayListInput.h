#pragma once

// The input of the display-list fuzz target, shared with the program that
// writes its seeds. Little-endian throughout:
//
//   0      chip generation (value % 3: third, second, first)
//   1      bit 0 swap x/y, bit 1 mirrored, bit 2 upside down, bit 3 PWM
//          dimming, bits 4-6 the debug mode (% 5)
//   2-3    frame width - 1 (modulo the generation's longest line)
//   4      frame height - 1 (modulo 32)
//   5      debug limiter: values from 192 on limit to (value - 192)
//   6-9    the first macro register
//   10-13  the second macro register
//   14-15  the number of display-list words that follow (at most 2048)
//   ...    the display list
//   ...    the rest: chip memory from the start of general RAM on

#include <cstddef>
#include <cstdint>
#include <vector>

namespace displaylistfuzz {

constexpr size_t HeaderSize = 16;
constexpr uint32_t MaxListWords = 2048;
constexpr uint32_t MaxHeight = 32;

struct Input
{
    int generationIndex = 0;
    bool swapXY = false;
    bool mirrored = false;
    bool upsideDown = false;
    bool pwmDimming = false;
    int debugMode = 0;
    uint32_t widthField = 0;
    uint32_t height = 1;
    int debugLimiter = 0;
    uint32_t macro0 = 0;
    uint32_t macro1 = 0;
    std::vector<uint32_t> words;
    uint8_t const* memory = nullptr;
    size_t memorySize = 0;

    uint32_t width(uint32_t maxLineLength) const { return 1 + widthField % maxLineLength; }
};

inline uint32_t read16(uint8_t const* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
inline uint32_t read32(uint8_t const* p)
{
    return read16(p) | read16(p + 2) << 16;
}

// False when the input is too short to hold its header.
inline bool decode(uint8_t const* data, size_t size, Input& in)
{
    if (size < HeaderSize)
        return false;
    in.generationIndex = data[0] % 3;
    in.swapXY = data[1] & 1;
    in.mirrored = data[1] & 2;
    in.upsideDown = data[1] & 4;
    in.pwmDimming = data[1] & 8;
    in.debugMode = ((data[1] >> 4) & 7) % 5;
    in.widthField = read16(data + 2);
    in.height = 1 + data[4] % MaxHeight;
    in.debugLimiter = data[5] >= 192 ? data[5] - 192 : 0;
    in.macro0 = read32(data + 6);
    in.macro1 = read32(data + 10);
    size_t count = read16(data + 14);
    if (count > MaxListWords)
        count = MaxListWords;
    size_t const available = (size - HeaderSize) / 4;
    if (count > available)
        count = available;
    in.words.resize(count);
    for (size_t i = 0; i < count; ++i)
        in.words[i] = read32(data + HeaderSize + 4 * i);
    in.memory = data + HeaderSize + 4 * count;
    in.memorySize = size - HeaderSize - 4 * count;
    return true;
}

inline void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::vector<uint8_t> encode(Input const& in, std::vector<uint8_t> const& memory)
{
    std::vector<uint8_t> out;
    out.push_back(uint8_t(in.generationIndex));
    out.push_back(uint8_t((in.swapXY ? 1 : 0) | (in.mirrored ? 2 : 0) | (in.upsideDown ? 4 : 0)
        | (in.pwmDimming ? 8 : 0) | (in.debugMode << 4)));
    put16(out, in.widthField);
    out.push_back(uint8_t(in.height - 1));
    out.push_back(uint8_t(in.debugLimiter ? 192 + in.debugLimiter : 0));
    put32(out, in.macro0);
    put32(out, in.macro1);
    put16(out, uint32_t(in.words.size()));
    for (uint32_t w : in.words)
        put32(out, w);
    out.insert(out.end(), memory.begin(), memory.end());
    return out;
}

} // namespace displaylistfuzz
