#pragma once

#include <cstdint>

namespace qb2xxemu {

struct ChipMap;
class Memory;

// The coprocessor's baseline JPEG decoding assist (second and third
// generation). The firmware writes the image parameters and the
// quantisation and Huffman tables into registers, resets the assist with a
// 32-bit write of REG_JPEG_SAMPLING and then feeds the entropy-coded data a
// byte or a word at a time; the assist decodes, transforms, converts and
// writes finished pixels through the coprocessor's write paths. Registers and
// tables are read anew at every feed.
class JpegAssist
{
public:
    static constexpr uint32_t SAMPLING_420 = 0x11112200;
    static constexpr uint32_t SAMPLING_422 = 0x11112100;
    static constexpr uint32_t SAMPLING_444 = 0x11111100;
    static constexpr uint32_t SAMPLING_GREY = 0x1100;

    explicit JpegAssist(Memory& memory);

    // bits = 8: one byte of the stream (with 0xFF stuffing and markers);
    // bits = 32: four bytes, least significant first, without marker
    // handling. Other widths do nothing.
    void feed(int bits, uint32_t value);
    // A new image: clears the whole decoder state.
    void reset();
    // The coprocessor's reset clears only where the output stands.
    void clearOutputCounters();

    // The 8x8 inverse DCT used, rows then columns, each pass kept to signed
    // 16 bits (the result carries a gain of 8).
    static void inverseDct(int16_t block[64]);
    // JFIF YCbCr to RGB565 in 8-bit fixed point.
    static uint16_t toRgb565(int y, int cb, int cr);

    unsigned bitCount() const { return m_bitCount; }
    unsigned mcuColumn() const { return m_mcuColumn; }
    unsigned mcuRow() const { return m_mcuRow; }

private:
    struct Layout
    {
        int blocks;
        int component[6]; // 1 = Y, 2 = Cb, 3 = Cr
        int width;
        int height;
        int samples;
    };
    static const Layout* layoutFor(uint32_t sampling);

    void append(uint8_t byte);
    void decode(const Layout& layout);
    void coefficient(const Layout& layout, int component, unsigned symbol, int value);
    void completeBlock(const Layout& layout);
    void writeMcu(const Layout& layout);

    Memory& m_memory;
    const ChipMap& m_map;

    uint64_t m_bits = 0; // oldest bit at bit 63
    unsigned m_bitCount = 0;
    bool m_marker = false;
    unsigned m_blockIndex = 0;
    unsigned m_coefficientIndex = 0;
    int16_t m_coefficients[64] = {};
    int16_t m_dcPredictors[4] = {};
    uint16_t m_mcuCounter = 0;
    uint8_t m_samples[384] = {};
    unsigned m_sampleCount = 0;
    unsigned m_mcuColumn = 0;
    unsigned m_mcuRow = 0;
};

} // namespace qb2xxemu
