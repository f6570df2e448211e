/*
 * Decodes the entropy-coded data of a baseline JPEG image as it arrives and writes the pixels to
 * chip memory. feed() collects bytes in a 64-bit buffer; decode() takes symbols from it until the
 * next one is incomplete, coefficient() places each in the current block, completeBlock() turns a
 * full block into samples, and writeMcu() converts a full set of samples to pixels. The decoding
 * state is kept between feeds, so a code, block or MCU may be split across them. Tables and
 * settings are read from chip memory when needed, so they must be in place before data is fed.
 */
#include "core/JpegAssist.h"

#include "core/ChipMap.h"
#include "core/Memory.h"

#include <cstring>

namespace qb2xxemu {

namespace {

// Zig-zag position -> natural (row-major) position.
constexpr uint8_t kZigZag[64] = {
    0,
    1,
    8,
    16,
    9,
    2,
    3,
    10,
    17,
    24,
    32,
    25,
    18,
    11,
    4,
    5,
    12,
    19,
    26,
    33,
    40,
    48,
    41,
    34,
    27,
    20,
    13,
    6,
    7,
    14,
    21,
    28,
    35,
    42,
    49,
    56,
    57,
    50,
    43,
    36,
    29,
    22,
    15,
    23,
    30,
    37,
    44,
    51,
    58,
    59,
    52,
    45,
    38,
    31,
    39,
    46,
    53,
    60,
    61,
    54,
    47,
    55,
    62,
    63,
};

constexpr uint32_t kCodeTableSize = 64;
constexpr uint32_t kDcSymbolsSize = 12;
constexpr uint32_t kAcSymbolsSize = 256;
constexpr uint32_t kQuantTableSize = 64;
constexpr uint64_t kByteLimit = 0x400000; // 8-bit output must stay below
constexpr uint64_t kHalfwordLimit = 0x200000; // 16-bit word index must stay below

int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// One-dimensional 8-point inverse DCT, in place, with factors scaled by 256. All inputs are read
// before the first output is stored. A lone x0 comes out unchanged in all eight places, so two
// passes leave a block 8 times too large, which completeBlock() shifts out.
void transform8(int16_t* x, int stride)
{
    const int x0 = x[0], x1 = x[stride], x2 = x[2 * stride], x3 = x[3 * stride];
    const int x4 = x[4 * stride], x5 = x[5 * stride], x6 = x[6 * stride], x7 = x[7 * stride];
    const int e = (x0 + x4) * 256;
    const int o = (x0 - x4) * 256;
    int out[8];
    out[0] = (e + 334 * x2 + 138 * x6 + 355 * x1 + 301 * x3 + 201 * x5 + 70 * x7) >> 8;
    out[1] = (o + 138 * x2 - 334 * x6 + 301 * x1 - 70 * x3 - 355 * x5 - 201 * x7) >> 8;
    out[2] = (o - 138 * x2 + 334 * x6 + 201 * x1 - 355 * x3 + 70 * x5 + 301 * x7) >> 8;
    out[3] = (e - 334 * x2 - 138 * x6 + 70 * x1 - 201 * x3 + 301 * x5 - 355 * x7) >> 8;
    out[4] = (e - 334 * x2 - 138 * x6 - 70 * x1 + 201 * x3 - 301 * x5 + 355 * x7) >> 8;
    out[5] = (o - 138 * x2 + 334 * x6 - 201 * x1 + 355 * x3 - 70 * x5 - 301 * x7) >> 8;
    out[6] = (o + 138 * x2 - 334 * x6 - 301 * x1 + 70 * x3 + 355 * x5 + 201 * x7) >> 8;
    out[7] = (e + 334 * x2 + 138 * x6 - 355 * x1 - 301 * x3 - 201 * x5 - 70 * x7) >> 8;
    for (int i = 0; i < 8; ++i)
        x[i * stride] = static_cast<int16_t>(out[i]);
}

} // namespace

JpegAssist::JpegAssist(Memory& memory)
    : m_memory(memory)
    , m_map(memory.map())
{ }

const JpegAssist::Layout* JpegAssist::layoutFor(uint32_t sampling)
{
    // Component numbers start at 1 because they also pick the byte of the Huffman and quantization
    // select registers. The last number is the blocks times 64 samples, here 6 * 64 = 384.
    static const Layout k420 = {6, {1, 1, 1, 1, 2, 3}, 16, 16, 384};
    static const Layout k422 = {4, {1, 1, 2, 3, 0, 0}, 16, 8, 256};
    static const Layout k444 = {3, {1, 2, 3, 0, 0, 0}, 8, 8, 192};
    static const Layout kGrey = {1, {1, 0, 0, 0, 0, 0}, 8, 8, 64};
    switch (sampling) {
    case SAMPLING_420:
        return &k420;
    case SAMPLING_422:
        return &k422;
    case SAMPLING_444:
        return &k444;
    case SAMPLING_GREY:
        return &kGrey;
    default:
        return nullptr;
    }
}

void JpegAssist::reset()
{
    m_bits = 0;
    m_bitCount = 0;
    m_marker = false;
    m_blockIndex = 0;
    m_coefficientIndex = 0;
    std::memset(m_coefficients, 0, sizeof m_coefficients);
    std::memset(m_dcPredictors, 0, sizeof m_dcPredictors);
    m_mcuCounter = 0;
    clearOutputCounters();
}

void JpegAssist::clearOutputCounters()
{
    m_sampleCount = 0;
    m_mcuColumn = 0;
    m_mcuRow = 0;
}

void JpegAssist::append(uint8_t byte)
{
    if (m_bitCount > 56)
        return; // cannot happen: decoding leaves fewer than 32 bits
    // The next bit to decode is bit 63: with 8 bits held, a new byte goes to bits 48 to 55.
    m_bits |= static_cast<uint64_t>(byte) << (56 - m_bitCount);
    m_bitCount += 8;
}

void JpegAssist::feed(int bits, uint32_t value)
{
    const Layout* layout = layoutFor(m_memory.load32(m_map.REG_JPEG_SAMPLING));
    if (!layout || (bits != 8 && bits != 32))
        return;
    m_memory.store8(m_map.REG_JPEG_FEED_BYTE, 0);
    if (bits == 8) {
        const uint8_t byte = static_cast<uint8_t>(value);
        // An 0xFF is held back until the next byte tells whether it is data or a marker, which may
        // be in a later call.
        if (byte == 0xFF) {
            m_marker = true;
            return;
        }
        if (m_marker) {
            m_marker = false;
            if (byte != 0)
                return; // a marker (restart, end of image): dropped
            append(0xFF); // a stuffed 0xFF data byte
        } else {
            append(byte);
        }
    } else {
        // A word is taken low byte first, with no look for markers or stuffing: each 0xFF in it
        // counts as data.
        for (int i = 0; i < 4; ++i)
            append(static_cast<uint8_t>(value >> (8 * i)));
    }
    decode(*layout);
}

void JpegAssist::decode(const Layout& layout)
{
    for (;;) {
        const int component = layout.component[m_blockIndex];
        const uint32_t select = (m_memory.load32(m_map.REG_JPEG_HUFFMAN_SELECT) >> (8 * component)) & 0xFF;
        uint32_t codeTable, symbols;
        if (m_coefficientIndex == 0) {
            codeTable = m_map.JPEG_CODE_TABLES + kCodeTableSize * (select >> 4);
            symbols = m_map.JPEG_DC_SYMBOLS + kDcSymbolsSize * (select >> 4);
        } else {
            codeTable = m_map.JPEG_CODE_TABLES + kCodeTableSize * (2 + (select & 1));
            symbols = m_map.JPEG_AC_SYMBOLS + kAcSymbolsSize * (select & 1);
        }

        // Only bits really held are tried; the zeros below them could pass for a code.
        const unsigned maxLength = m_bitCount < 16 ? m_bitCount : 16;
        unsigned length = 0;
        uint32_t code = 0;
        for (unsigned l = 1; l <= maxLength; ++l) {
            const uint32_t v = static_cast<uint32_t>(m_bits >> (64 - l));
            // The halfword is the limit for codes of this length, and the shortest length whose
            // value is below it wins. With codes 00, 01, 100 and 101 the limits are 0, 2 and 6:
            // the bits 101 give 1, 2 and then 5, which matches at length 3.
            if (v < m_memory.load16(codeTable + 4 * (l - 1) + 2)) {
                length = l;
                code = v;
                break;
            }
        }
        if (length == 0) {
            if (m_bitCount <= 16)
                return; // wait for more data
            // No code of up to 16 bits matches: corrupt data. Drop what is
            // buffered and go on with the next bytes.
            m_bits = 0;
            m_bitCount = 0;
            return;
        }
        // The offset is the index of the length's first symbol minus its first code, modulo 256.
        // For the codes 00, 01, 100 and 101, length 3 has 2 - 4 = 254, so code 5 gives 259 & 0xFF
        // = 3, the fourth symbol.
        const uint32_t offset = m_memory.load8(codeTable + 4 * (length - 1));
        const unsigned symbol = m_memory.load8(symbols + ((offset + code) & 0xFF));
        const unsigned size = symbol & 0xF;
        // Nothing has been consumed yet, so the next feed decodes the same symbol again with its
        // value bits complete.
        if (m_bitCount < length + size)
            return;
        int value = 0;
        if (size > 0) {
            // Values with a leading 0 bit are negative: for size 3, 4 to 7 stand for themselves
            // and 2 becomes 2 - 7 = -5. Size 0 is kept out because a shift by 64 is undefined.
            const uint32_t r = static_cast<uint32_t>((m_bits << length) >> (64 - size));
            value = r >= (1u << (size - 1)) ? static_cast<int>(r) : static_cast<int>(r) - ((1 << size) - 1);
        }
        m_bits <<= length + size;
        m_bitCount -= length + size;
        coefficient(layout, component, symbol, value);
    }
}

void JpegAssist::coefficient(const Layout& layout, int component, unsigned symbol, int value)
{
    if (m_coefficientIndex != 0 && symbol == 0) {
        m_coefficientIndex = 64; // end of block
    } else {
        // The high nibble counts zeros to skip: at index 1, symbol 0x23 stores at index 3. Symbol
        // 0xF0 skips 15 and stores a zero, 16 in all.
        m_coefficientIndex += symbol >> 4;
        const uint32_t table = (m_memory.load32(m_map.REG_JPEG_QUANT_SELECT) >> (8 * component)) & 1;
        // The quantization table is in zig-zag order like the data, so it is indexed before the
        // position is mapped. The range test keeps a long run from reading past the table.
        const int q = m_coefficientIndex < 64
            ? m_memory.load8(m_map.JPEG_QUANT_TABLES + kQuantTableSize * table + m_coefficientIndex)
            : 0;
        if (m_coefficientIndex == 0) {
            m_dcPredictors[component] = static_cast<int16_t>(m_dcPredictors[component] + value);
            value = m_dcPredictors[component];
        }
        if (m_coefficientIndex < 64) {
            m_coefficients[kZigZag[m_coefficientIndex]] = static_cast<int16_t>(value * q);
            ++m_coefficientIndex;
        }
    }
    // A zero run past the end (corrupt data) ends the block too.
    if (m_coefficientIndex >= 64)
        completeBlock(layout);
}

void JpegAssist::completeBlock(const Layout& layout)
{
    m_blockIndex = (m_blockIndex + 1) % static_cast<unsigned>(layout.blocks);
    inverseDct(m_coefficients);
    for (int i = 0; i < 64; ++i) {
        // Removes the transform's factor of 8, then moves the signed range up by 128: a block with
        // only a DC value of 80 gives 10 and so samples of 138.
        const int v = m_coefficients[i] >> 3;
        const uint8_t sample = static_cast<uint8_t>(v < -128 ? 0 : (v > 127 ? 255 : v + 128));
        if (m_sampleCount < static_cast<unsigned>(layout.samples))
            m_samples[m_sampleCount++] = sample;
    }
    if (m_sampleCount >= static_cast<unsigned>(layout.samples))
        writeMcu(layout);
    std::memset(m_coefficients, 0, sizeof m_coefficients);
    m_coefficientIndex = 0;
    if (m_blockIndex == 0) {
        ++m_mcuCounter;
        if (m_mcuCounter == m_memory.load32(m_map.REG_JPEG_RESTART_INTERVAL)) {
            m_mcuCounter = 0;
            std::memset(m_dcPredictors, 0, sizeof m_dcPredictors);
            // Bytes enter whole, so the remainder is the padding of the current byte: of 19 bits
            // held, 3 are dropped and 16 stay.
            const unsigned partial = m_bitCount & 7;
            m_bits <<= partial;
            m_bitCount -= partial;
        }
    }
}

void JpegAssist::writeMcu(const Layout& layout)
{
    const ChipMap& m = m_map;
    const uint64_t width = m_memory.load32(m.REG_JPEG_WIDTH);
    const uint64_t height = m_memory.load32(m.REG_JPEG_HEIGHT);
    const uint64_t destination = m_memory.load32(m.REG_JPEG_DESTINATION);
    const bool eightBit = (m_memory.load32(m.REG_JPEG_OUTPUT_MODE) & 1) != 0;
    const uint8_t* s = m_samples;

    for (int y = 0; y < layout.height; ++y) {
        const uint64_t py = static_cast<uint64_t>(m_mcuRow) * layout.height + y;
        if (py >= height)
            break;
        for (int x = 0; x < layout.width; ++x) {
            const uint64_t px = static_cast<uint64_t>(m_mcuColumn) * layout.width + x;
            if (px >= width)
                break;
            int Y, cb = 128, cr = 128;
            switch (layout.blocks) {
            case 1:
                Y = s[y * 8 + x];
                break;
            case 3:
                Y = s[y * 8 + x];
                cb = s[64 + y * 8 + x];
                cr = s[128 + y * 8 + x];
                break;
            case 4:
                Y = s[64 * (x >> 3) + y * 8 + (x & 7)];
                cb = s[128 + y * 8 + (x >> 1)];
                cr = s[192 + y * 8 + (x >> 1)];
                break;
            default:
                // The four luma blocks form a 2 by 2 square, and each chroma sample serves 2 by 2
                // pixels. Pixel x = 10, y = 9 takes luma 192 + 8 + 2 = 202 and Cb 256 + 32 + 5 =
                // 293.
                Y = s[64 * ((x >> 3) + 2 * (y >> 3)) + (y & 7) * 8 + (x & 7)];
                cb = s[256 + (y >> 1) * 8 + (x >> 1)];
                cr = s[320 + (y >> 1) * 8 + (x >> 1)];
                break;
            }
            const uint64_t i = py * width + px;
            if (eightBit) {
                const uint64_t address = destination + i;
                if (address >= kByteLimit)
                    goto done; // nothing is written outside chip memory
                m_memory.coprocessorWrite8(static_cast<uint32_t>(address), static_cast<uint8_t>(Y));
            } else {
                // Halving drops an odd destination's lowest bit, so the write is aligned.
                const uint64_t index = (destination + 2 * i) >> 1;
                if (index >= kHalfwordLimit)
                    goto done;
                m_memory.coprocessorWrite16(static_cast<uint32_t>(index * 2), toRgb565(Y, cb, cr));
            }
        }
    }
done:
    // An MCU whose output left chip memory is dropped, like a written one.
    m_sampleCount = 0;
    ++m_mcuColumn;
    // Rounded up, so a partial MCU at the right edge counts: width 20 with 16-pixel MCUs has 2
    // columns.
    const uint64_t columns = (width + layout.width - 1) / layout.width;
    if (m_mcuColumn >= columns) {
        ++m_mcuRow;
        m_mcuColumn = 0;
    }
}

void JpegAssist::inverseDct(int16_t block[64])
{
    // The columns work on the rounded results of the rows, so swapping the passes could change low
    // bits.
    for (int row = 0; row < 8; ++row)
        transform8(block + 8 * row, 1);
    for (int column = 0; column < 8; ++column)
        transform8(block + column, 8);
}

uint16_t JpegAssist::toRgb565(int y, int cb, int cr)
{
    const int cbd = static_cast<int8_t>(static_cast<uint8_t>(cb - 128));
    const int crd = static_cast<int8_t>(static_cast<uint8_t>(cr - 128));
    // The factors are scaled by 256 (359 / 256 is about 1.402). With y 100, cb 128 and cr 228, the
    // colour is r 240, g 28, b 100, packed as 0xF0EC.
    const int r = clamp255(y + ((359 * crd) >> 8));
    const int g = clamp255(y + ((-183 * crd - 88 * cbd) >> 8));
    const int b = clamp255(y + ((454 * cbd) >> 8));
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

} // namespace qb2xxemu
