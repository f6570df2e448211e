/*
 * Builds a baseline JPEG in memory from a pixel function, so tests can have pictures of any size
 * and layout without image files. encode() writes the header segments first, then walks the
 * picture in minimum coded units (MCUs), where each 8 × 8 block is transformed, quantised and
 * Huffman coded into a separate bit writer, whose bytes are appended last. Header and scan use the
 * same quantisation and code tables, so what a decoder is told always matches what was written.
 * toWords() packs the result for 32-bit memory.
 */
#include "TestJpegEncoder.h"

#include "JpegBitWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// Both quantisation tables are in natural row order and hold the steps for quality 50; encode()
// scales them and reorders them when writing.
const uint8_t kLumaQuant[64] = {16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57,
    69, 56, 14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64,
    78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const uint8_t kChromaQuant[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99,
    99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// In the count tables, entry i is the number of codes that are i + 1 bits long. The entries must
// add up to the size of the matching value table: 12 for DC, 162 for AC.
const uint8_t kDcLumaCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kDcChromaCounts[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
const uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const uint8_t kAcLumaCounts[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D};
const uint8_t kAcLumaValues[162] = {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51,
    0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24,
    0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35,
    0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4,
    0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5,
    0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA};
const uint8_t kAcChromaCounts[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
const uint8_t kAcChromaValues[162] = {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51,
    0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0,
    0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27, 0x28, 0x29,
    0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56,
    0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79,
    0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A,
    0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2,
    0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2, 0xE3,
    0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA};

// A Huffman code, held in the low bits of the number; the length is needed because leading zeros
// count.
struct Code
{
    uint16_t bits = 0;
    int length = 0;
};

// Canonical codes of a table given by its counts per length and values.
std::map<int, Code> codesOf(const uint8_t counts[16], const uint8_t* values)
{
    std::map<int, Code> codes;
    int code = 0, k = 0;
    for (int length = 1; length <= 16; ++length) {
        // Codes count up within a length and double on moving to the next. For the luma DC table,
        // value 0 gets 00, values 1 to 5 get 010 to 110, and value 6 gets 1110.
        for (int i = 0; i < counts[length - 1]; ++i)
            codes[values[k++]] = Code{static_cast<uint16_t>(code++), length};
        code <<= 1;
    }
    return codes;
}

// The position in natural order of each zig-zag index.
std::vector<int> zigzag()
{
    std::vector<int> order;
    // Each s is a diagonal with row + column = s. Even ones run upwards and odd ones downwards,
    // giving 0, 1, 8, 16, 9, 2 at the start.
    for (int s = 0; s < 15; ++s) {
        for (int i = 0; i <= s; ++i) {
            const int row = (s % 2 == 0) ? s - i : i;
            const int col = s - row;
            // From the ninth diagonal on, part of each lies outside the block; dropping it leaves
            // exactly 64 positions.
            if (row < 8 && col < 8)
                order.push_back(row * 8 + col);
        }
    }
    return order;
}

void put16(std::vector<uint8_t>& out, int v)
{
    // JPEG stores its 16-bit numbers high byte first. Values must lie in 0 to 65535, as higher
    // bits are lost.
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// The number of bits in the absolute value, which JPEG uses as the size category: 0 gives 0, and
// both 5 and -5 give 3.
int magnitudeBits(int v)
{
    int n = 0;
    for (int a = std::abs(v); a; a >>= 1)
        ++n;
    return n;
}

} // namespace

std::vector<uint8_t> TestJpegEncoder::encode(
    int width, int height, const std::function<uint32_t(int, int)>& pixel, const Options& options)
{
    const bool grey = options.layout == Layout::Grey;
    // Luma blocks per MCU across (hy) and down (vy), while each chroma component always has one
    // block: 2 × 2 for 4:2:0, 2 × 1 for 4:2:2.
    const int hy = options.layout == Layout::Yuv420 || options.layout == Layout::Yuv422 ? 2 : 1;
    const int vy = options.layout == Layout::Yuv420 ? 2 : 1;
    // Percentage applied to the base tables: quality 25 gives 200, 50 gives 100 and 90 gives 20.
    // Quality must not be 0, as it is a divisor here.
    const int scale = options.quality < 50 ? 5000 / options.quality : 200 - 2 * options.quality;
    uint8_t quant[2][64];
    for (int i = 0; i < 64; ++i) {
        // At quality 90 the first luma step is (16 × 20 + 50) / 100 = 3. The lower limit of 1
        // avoids a division by zero later, the upper one keeps the step in a byte.
        quant[0][i] = static_cast<uint8_t>(std::clamp((kLumaQuant[i] * scale + 50) / 100, 1, 255));
        quant[1][i] = static_cast<uint8_t>(std::clamp((kChromaQuant[i] * scale + 50) / 100, 1, 255));
    }
    const std::vector<int> zz = zigzag();

    std::vector<uint8_t> out = {0xFF, 0xD8};
    if (options.applicationSegment) {
        const uint8_t app0[] = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        out.insert(out.end(), app0, app0 + sizeof app0);
    }
    if (options.comment) {
        const char text[] = "made for a test";
        out.push_back(0xFF);
        out.push_back(0xFE);
        // A segment length counts its own two bytes but not the marker. The text has 15 characters
        // without its terminating zero, so this writes 17.
        put16(out, static_cast<int>(sizeof text - 1 + 2));
        out.insert(out.end(), text, text + sizeof text - 1);
    }
    // Quantisation tables, in zig-zag order.
    out.push_back(0xFF);
    out.push_back(0xDB);
    // Two length bytes plus 65 per table: one for its number and 64 steps.
    put16(out, grey ? 67 : 132);
    for (int t = 0; t < (grey ? 1 : 2); ++t) {
        out.push_back(static_cast<uint8_t>(t));
        for (int i = 0; i < 64; ++i)
            out.push_back(quant[t][zz[i]]);
    }
    // Frame.
    out.push_back(0xFF);
    out.push_back(0xC0);
    // Eight fixed bytes plus three for each component.
    put16(out, grey ? 11 : 17);
    out.push_back(8);
    // Height comes before width in the frame header.
    put16(out, height);
    put16(out, width);
    out.push_back(grey ? 1 : 3);
    out.push_back(1);
    // Sampling factors share a byte, horizontal in the high half: 0x22 for 4:2:0 and 0x21 for
    // 4:2:2.
    out.push_back(static_cast<uint8_t>(hy << 4 | vy));
    out.push_back(0);
    if (!grey) {
        for (int c = 2; c <= 3; ++c) {
            out.push_back(static_cast<uint8_t>(c));
            out.push_back(0x11);
            out.push_back(1);
        }
    }
    // Huffman tables.
    auto table = [&](int classAndId, const uint8_t counts[16], const uint8_t* values) {
        // The number of values follows from the counts, so the caller passes no size.
        int n = 0;
        for (int i = 0; i < 16; ++i)
            n += counts[i];
        out.push_back(0xFF);
        out.push_back(0xC4);
        put16(out, 2 + 1 + 16 + n);
        out.push_back(static_cast<uint8_t>(classAndId));
        out.insert(out.end(), counts, counts + 16);
        out.insert(out.end(), values, values + n);
    };
    // The high half of the first argument is the class, 0 for DC and 1 for AC; the low half is the
    // table number that the scan header refers to.
    table(0x00, kDcLumaCounts, kDcValues);
    table(0x10, kAcLumaCounts, kAcLumaValues);
    if (!grey) {
        table(0x01, kDcChromaCounts, kDcValues);
        table(0x11, kAcChromaCounts, kAcChromaValues);
    }
    if (options.restartInterval) {
        out.push_back(0xFF);
        out.push_back(0xDD);
        put16(out, 4);
        put16(out, options.restartInterval);
    }
    // Scan.
    out.push_back(0xFF);
    out.push_back(0xDA);
    // Six fixed bytes plus two for each component.
    put16(out, grey ? 8 : 12);
    out.push_back(grey ? 1 : 3);
    out.push_back(1);
    out.push_back(0x00);
    if (!grey) {
        out.push_back(2);
        out.push_back(0x11);
        out.push_back(3);
        out.push_back(0x11);
    }
    // Coefficients 0 to 63 with no bit shifts: the whole block in a single pass, as baseline
    // requires.
    out.push_back(0);
    out.push_back(63);
    out.push_back(0);

    const std::map<int, Code> dc[2] = {codesOf(kDcLumaCounts, kDcValues), codesOf(kDcChromaCounts, kDcValues)};
    const std::map<int, Code> ac[2]
        = {codesOf(kAcLumaCounts, kAcLumaValues), codesOf(kAcChromaCounts, kAcChromaValues)};
    auto sample = [&](int component, int x, int y) {
        // Blocks at the right and bottom edge can reach beyond the picture; they repeat its last
        // column and row.
        const uint32_t p = pixel(std::min(x, width - 1), std::min(y, height - 1));
        const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (component == 0)
            return 0.299 * r + 0.587 * g + 0.114 * b;
        if (component == 1)
            return -0.168736 * r - 0.331264 * g + 0.5 * b + 128;
        return 0.5 * r - 0.418688 * g - 0.081312 * b + 128;
    };

    JpegBitWriter bits;
    // Each component predicts its DC value from its own previous block.
    int predictor[3] = {0, 0, 0};
    auto block = [&](int component, const double samples[64]) {
        const int t = component == 0 ? 0 : 1;
        int coefficients[64];
        for (int v = 0; v < 8; ++v) {
            for (int u = 0; u < 8; ++u) {
                // The transform is computed directly from its definition, 64 products for each of
                // 64 coefficients, which is slow but easy to check. Subtracting 128 centres the
                // samples on 0.
                double sum = 0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        sum += (samples[y * 8 + x] - 128) * std::cos((2 * x + 1) * u * M_PI / 16)
                            * std::cos((2 * y + 1) * v * M_PI / 16);
                const double cu = u ? 1 : M_SQRT1_2, cv = v ? 1 : M_SQRT1_2;
                // A flat luma block of 200 sums to 72 × 64 = 4608; the factors make that 576, and
                // a step of 16 stores 36.
                coefficients[v * 8 + u] = static_cast<int>(std::lround(sum * cu * cv / 4 / quant[t][v * 8 + u]));
            }
        }
        auto emit = [&](const std::map<int, Code>& codes, int symbol) {
            auto it = codes.find(symbol);
            // A coefficient too large for the tables has no code; throwing keeps a broken stream
            // from reaching a test.
            if (it == codes.end())
                throw std::logic_error("symbol missing from the Huffman table");
            bits.put(it->second.bits, it->second.length);
        };
        // Negative values are stored as v + 2^size - 1, so their first bit is 0: with size 3, 5 is
        // written as 101 and -5 as 010.
        auto value = [&](int v, int size) {
            if (size)
                bits.put(static_cast<uint32_t>(v < 0 ? v + (1 << size) - 1 : v), size);
        };
        // Only the change in DC is coded. The predictor keeps the quantised value, since that is
        // what a decoder can rebuild.
        const int diff = coefficients[0] - predictor[component];
        predictor[component] = coefficients[0];
        emit(dc[t], magnitudeBits(diff));
        value(diff, magnitudeBits(diff));
        int run = 0;
        for (int i = 1; i < 64; ++i) {
            const int c = coefficients[zz[i]];
            if (c == 0) {
                ++run;
                continue;
            }
            // A symbol has room for a run of at most 15, so longer ones are split: 20 zeros before
            // a coefficient of size 3 give 0xF0, then 0x43. Doing this only when a coefficient
            // follows keeps 0xF0 out of the tail of a block.
            while (run > 15) {
                emit(ac[t], 0xF0);
                run -= 16;
            }
            const int size = magnitudeBits(c);
            emit(ac[t], run << 4 | size);
            value(c, size);
            run = 0;
        }
        // Trailing zeros are covered by one end-of-block symbol; a block whose last coefficient is
        // not zero needs none.
        if (run)
            emit(ac[t], 0x00);
    };

    const int mcuWidth = 8 * hy, mcuHeight = 8 * vy;
    // Rounded up, so a width of 17 with 16-pixel MCUs gives 2 columns.
    const int columns = (width + mcuWidth - 1) / mcuWidth, rows = (height + mcuHeight - 1) / mcuHeight;
    int mcus = 0, restarts = 0;
    for (int my = 0; my < rows; ++my) {
        for (int mx = 0; mx < columns; ++mx) {
            // Markers go between MCUs only: with an interval of 2 they stand before MCUs 2 and 4,
            // not before the first or after the last.
            if (options.restartInterval && mcus && mcus % options.restartInterval == 0) {
                // The marker number cycles through 0 to 7. A decoder clears its DC predictions at
                // each marker, so they are cleared here too.
                bits.marker(static_cast<uint8_t>(0xD0 + (restarts++ & 7)));
                predictor[0] = predictor[1] = predictor[2] = 0;
            }
            ++mcus;
            double samples[64];
            for (int by = 0; by < vy; ++by) {
                for (int bx = 0; bx < hy; ++bx) {
                    for (int i = 0; i < 64; ++i)
                        samples[i] = sample(0, mx * mcuWidth + bx * 8 + i % 8, my * mcuHeight + by * 8 + i / 8);
                    block(0, samples);
                }
            }
            if (grey)
                continue;
            for (int c = 1; c <= 2; ++c) {
                for (int i = 0; i < 64; ++i) {
                    double sum = 0;
                    // A chroma sample is the mean of the pixels it covers: in 4:2:0, the one at
                    // column 1, row 1 averages pixels 2 and 3 in both directions.
                    for (int sy = 0; sy < vy; ++sy)
                        for (int sx = 0; sx < hy; ++sx)
                            sum += sample(c, mx * mcuWidth + (i % 8) * hy + sx, my * mcuHeight + (i / 8) * vy + sy);
                    samples[i] = sum / (hy * vy);
                }
                block(c, samples);
            }
        }
    }
    bits.marker(0xD9);
    // The scan is appended only after the end marker has gone through the bit writer, so all coded
    // bits are in its bytes.
    out.insert(out.end(), bits.bytes.begin(), bits.bytes.end());
    return out;
}

std::vector<uint32_t> TestJpegEncoder::toWords(const std::vector<uint8_t>& bytes)
{
    // The size is rounded up, and unused bytes of the last word stay 0. The first byte goes
    // lowest: FF D8 FF E0 becomes 0xE0FFD8FF.
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        words[i / 4] |= uint32_t{bytes[i]} << (8 * (i % 4));
    return words;
}
