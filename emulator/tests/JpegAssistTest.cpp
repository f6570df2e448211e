// The JPEG assist: hand-made entropy streams for the decoder's rules, and a
// baseline JPEG made here with libjpeg, decoded through the assist and
// compared with libjpeg's own decode.
#include "JpegBitWriter.h"
#include "TestCoprocessor.h"

#include "core/JpegAssist.h"

#include <cstdio>
#include <jpeglib.h>
#include <map>
#include <vector>

using namespace qb2xxemu;

namespace {

constexpr uint32_t REG_JPEG_FEED_BYTE = 0x30219C;
constexpr uint32_t REG_JPEG_OUTPUT_MODE = 0x3021A0;
constexpr uint32_t REG_JPEG_DESTINATION = 0x3021A4;
constexpr uint32_t REG_JPEG_WIDTH = 0x3021A8;
constexpr uint32_t REG_JPEG_HEIGHT = 0x3021AC;
constexpr uint32_t REG_JPEG_SAMPLING = 0x3021B0;
constexpr uint32_t REG_JPEG_RESTART_INTERVAL = 0x3021B4;
constexpr uint32_t REG_JPEG_QUANT_SELECT = 0x3021B8;
constexpr uint32_t REG_JPEG_HUFFMAN_SELECT = 0x3021BC;
// The tables lie back to back: two quantisation tables of 64 bytes end at 0x302240, four code
// tables of 64 bytes at 0x302340 and two DC symbol lists of 12 bytes at 0x302358, where the AC
// lists of 256 bytes each begin.
constexpr uint32_t JPEG_QUANT_TABLES = 0x3021C0;
constexpr uint32_t JPEG_CODE_TABLES = 0x302240;
constexpr uint32_t JPEG_DC_SYMBOLS = 0x302340;
constexpr uint32_t JPEG_AC_SYMBOLS = 0x302358;

// A canonical Huffman table: written into the assist's registers, and used
// to encode test streams.
struct HuffmanTable
{
    uint8_t counts[17] = {}; // counts[L] codes of length L
    std::vector<uint8_t> symbols;

    // Walks the lengths with the first canonical code of each and k, the number of symbols already
    // passed. The low byte of an entry is the offset from a code to its symbol index, modulo 256,
    // and the upper half is the first code value past this length. In the DC table of DcOnlyCodec,
    // length 4 gets offset 0 and limit 12; length 5 starts at code 24 with 12 symbols passed, so
    // it gets offset -12 (0xF4) and limit 24, which leaves it no codes.
    void write(Memory& m, int codeTable, uint32_t symbolAddress) const
    {
        int code = 0, k = 0;
        for (int l = 1; l <= 16; ++l) {
            const uint32_t entry = JPEG_CODE_TABLES + 64 * codeTable + 4 * (l - 1);
            m.store8(entry, static_cast<uint8_t>(k - code));
            m.store16(entry + 2, static_cast<uint16_t>(code + counts[l]));
            code = (code + counts[l]) << 1;
            k += counts[l];
        }
        for (size_t i = 0; i < symbols.size(); ++i)
            m.store8(symbolAddress + static_cast<uint32_t>(i), symbols[i]);
    }
    std::map<uint8_t, std::pair<uint32_t, int>> codes() const
    {
        std::map<uint8_t, std::pair<uint32_t, int>> out;
        uint32_t code = 0;
        size_t k = 0;
        for (int l = 1; l <= 16; ++l) {
            for (int i = 0; i < counts[l]; ++i)
                out[symbols[k++]] = {code++, l};
            code <<= 1;
        }
        return out;
    }
};

// DC-only blocks: 12 four-bit DC categories, and an AC table whose only
// symbol is the end of block, coded '0'.
struct DcOnlyCodec
{
    HuffmanTable dc, ac;
    DcOnlyCodec()
    {
        // The twelve codes 0000 to 1011 stand for categories 0 to 11, so the code of a category is
        // its own number. block() relies on this and writes the size directly, without a table
        // lookup.
        dc.counts[4] = 12;
        for (int i = 0; i < 12; ++i)
            dc.symbols.push_back(static_cast<uint8_t>(i));
        ac.counts[1] = 1;
        ac.symbols = {0x00};
    }
    // Code table 0 is the first DC table and 2 the first AC table. Quantisers of 1 leave the
    // coefficients as coded, and the zero selectors send every component to table 0, so code
    // tables 1 and 3 can stay unwritten.
    void install(Memory& m) const
    {
        dc.write(m, 0, JPEG_DC_SYMBOLS);
        ac.write(m, 2, JPEG_AC_SYMBOLS);
        for (uint32_t i = 0; i < 128; ++i)
            m.store8(JPEG_QUANT_TABLES + i, 1);
        m.store32(REG_JPEG_QUANT_SELECT, 0);
        m.store32(REG_JPEG_HUFFMAN_SELECT, 0);
    }
    // One block whose DC coefficient differs from the predictor by diff.
    static void block(JpegBitWriter& w, int diff)
    {
        // The size is the number of bits in the magnitude: 4 for 8, 8 for -160, and 0 for 0, which
        // then has no value bits. The 12 categories limit diff to -2047..2047.
        int size = 0;
        while ((diff < 0 ? -diff : diff) >= (1 << size))
            ++size;
        w.put(static_cast<uint32_t>(size), 4);
        // A negative difference is sent as diff + 2^size - 1, so its first bit is 0: -160 at size
        // 8 becomes 95, or 01011111. A positive one goes out unchanged; for 8 the whole block is
        // 0100 1000 0.
        if (size)
            w.put(static_cast<uint32_t>(diff > 0 ? diff : diff + (1 << size) - 1), size);
        w.put(0, 1); // end of block
    }
};

// An assist set up for DC-only streams. The constructor fills tables and registers straight
// through memory and resets last, so the assist starts with its configuration in place. The tests
// count on untouched memory reading 0.
struct Assist
{
    explicit Assist(
        uint32_t sampling, uint32_t width, uint32_t height, uint32_t destination = 0x1000, bool eightBit = true)
    {
        DcOnlyCodec().install(c.memory());
        Memory& m = c.memory();
        m.store32(REG_JPEG_OUTPUT_MODE, eightBit ? 1 : 0);
        m.store32(REG_JPEG_DESTINATION, destination);
        m.store32(REG_JPEG_WIDTH, width);
        m.store32(REG_JPEG_HEIGHT, height);
        m.store32(REG_JPEG_RESTART_INTERVAL, 0);
        resetThroughCoprocessor(sampling);
    }
    // The coprocessor's 32-bit write of REG_JPEG_SAMPLING resets the assist.
    void resetThroughCoprocessor(uint32_t sampling)
    {
        // The address goes on top of the stack and the value into the data stack entry that the
        // index selects. Store code 4 writes 32 bits; the tests use 6 for 8 bits.
        c.cop->setTop(REG_JPEG_SAMPLING);
        c.cop->setDataIndex(1);
        c.cop->setDataStackEntry(1, sampling);
        coproasm::AluFields write;
        write.store = 4;
        c.cop->execute(c.alu(write));
    }
    void feed(const std::vector<uint8_t>& bytes)
    {
        for (uint8_t b : bytes)
            jpeg().feed(8, b);
    }
    JpegAssist& jpeg() { return *c.cop->jpegAssist(); }
    uint8_t byteAt(uint32_t address) { return c.memory().load8(address); }
    TestCoprocessor c;
};

} // namespace

TEST(JpegAssist, DcOnlyGreyBlock)
{
    // DC 8 with quantiser 1: 8 after the rows, 8 after the columns, >> 3 is 1.
    int16_t block[64] = {8};
    JpegAssist::inverseDct(block);
    for (int16_t v : block)
        EXPECT_EQ(v, 8);

    Assist a(JpegAssist::SAMPLING_GREY, 8, 8);
    JpegBitWriter w;
    DcOnlyCodec::block(w, 8);
    w.align();
    a.feed(w.bytes);
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(a.byteAt(0x1000 + i), 129) << i;
    EXPECT_EQ(a.byteAt(0x1040), 0);
}

TEST(JpegAssist, ByteStuffingMarkersAndWordFeeds)
{
    Assist a(JpegAssist::SAMPLING_GREY, 8, 8);
    // The 0xFF is held back because only the next byte tells whether it is data or starts a
    // marker.
    a.jpeg().feed(8, 0xFF);
    EXPECT_EQ(a.jpeg().bitCount(), 0u);
    // Eight one bits match no code in the 12-entry DC table, so they stay in the buffer and can be
    // counted.
    a.jpeg().feed(8, 0x00); // a stuffed 0xFF data byte
    EXPECT_EQ(a.jpeg().bitCount(), 8u);

    Assist b(JpegAssist::SAMPLING_GREY, 8, 8);
    b.jpeg().feed(8, 0xFF);
    b.jpeg().feed(8, 0xD0); // a marker: dropped
    EXPECT_EQ(b.jpeg().bitCount(), 0u);
    b.jpeg().feed(16, 0x1234); // other widths do nothing
    EXPECT_EQ(b.jpeg().bitCount(), 0u);

    // An 8-bit coprocessor write of 0xFF to the feed register feeds nothing yet.
    Assist c(JpegAssist::SAMPLING_GREY, 8, 8);
    c.c.cop->setTop(REG_JPEG_FEED_BYTE);
    c.c.cop->setDataIndex(1);
    c.c.cop->setDataStackEntry(1, 0xFF);
    coproasm::AluFields write8;
    write8.store = 6;
    c.c.cop->execute(c.c.alu(write8));
    EXPECT_EQ(c.jpeg().bitCount(), 0u);

    // The same block fed as one word through the latch: the first byte of
    // the stream in the low byte of the word.
    Assist d(JpegAssist::SAMPLING_GREY, 8, 8);
    JpegBitWriter w;
    DcOnlyCodec::block(w, 8);
    w.align();
    ASSERT_EQ(w.bytes.size(), 2u);
    // The block is 0x48 0x7F, so the latch holds 0x7F48 and its two upper bytes are zeros after
    // the block. Operation 31 feeds the latch and leaves 1 on top of the stack.
    d.c.cop->setLatch(w.bytes[0] | (w.bytes[1] << 8) | 0x00000000u);
    coproasm::AluFields feed;
    feed.op = 31;
    d.c.cop->execute(d.c.alu(feed));
    EXPECT_EQ(d.c.cop->top(), 1u);
    EXPECT_EQ(d.byteAt(0x1000), 129);
    EXPECT_EQ(d.c.memory().load8(REG_JPEG_FEED_BYTE), 0) << "every feed clears the feed byte";
}

TEST(JpegAssist, RestartIntervalResetsPredictorsAndRealigns)
{
    for (uint32_t interval : {0u, 1u}) {
        Assist a(JpegAssist::SAMPLING_GREY, 16, 8);
        // Stored after the constructor's reset, so the assist has to take the interval from the
        // register later than that.
        a.c.memory().store32(REG_JPEG_RESTART_INTERVAL, interval);
        JpegBitWriter w;
        DcOnlyCodec::block(w, 8);
        if (interval == 1) {
            // The first block takes 9 bits, and the marker pads its second byte with 7 ones. The
            // restart must throw these away: 1111 is not a DC code, so the next block could not be
            // decoded from there.
            w.marker(0xD0);
            DcOnlyCodec::block(w, 8); // predictor back at 0
        } else {
            DcOnlyCodec::block(w, 8); // predictor 8, so DC 16
        }
        w.align();
        a.feed(w.bytes);
        EXPECT_EQ(a.byteAt(0x1000), 129);
        EXPECT_EQ(a.byteAt(0x1008), interval == 1 ? 129 : 130) << interval;
    }
}

// Each layout decodes one MCU that fills its whole image, with a different flat level in each
// luminance block, so a misplaced block shows up as a wrong level. A sample is 128 + DC / 8: DC 80
// gives 138, DC 320 gives 168.
TEST(JpegAssist, EveryMcuLayout)
{
    struct Layout
    {
        uint32_t code;
        int ys; // luminance blocks
        int width; // MCU size
        int height;
    };
    const Layout layouts[] = {
        {JpegAssist::SAMPLING_GREY, 1, 8, 8},
        {JpegAssist::SAMPLING_444, 1, 8, 8},
        {JpegAssist::SAMPLING_422, 2, 16, 8},
        {JpegAssist::SAMPLING_420, 4, 16, 16},
    };
    const bool colour[] = {false, true, true, true};
    for (int li = 0; li < 4; ++li) {
        const Layout& l = layouts[li];
        for (bool eightBit : {true, false}) {
            Assist a(l.code, l.width, l.height, 0x2000, eightBit);
            JpegBitWriter w;
            int previous = 0;
            for (int b = 0; b < l.ys; ++b) { // Y levels 138, 148, 158, 168
                const int dc = 80 * (b + 1);
                DcOnlyCodec::block(w, dc - previous);
                previous = dc;
            }
            if (colour[li]) {
                // Each chroma component has its own predictor, still 0 here, so the full DC is
                // sent: -160 / 8 is -20 and 240 / 8 is 30, both around 128.
                DcOnlyCodec::block(w, -160); // Cb 108
                DcOnlyCodec::block(w, 240); // Cr 158
            }
            w.align();
            a.feed(w.bytes);
            for (int y = 0; y < l.height; ++y)
                for (int x = 0; x < l.width; ++x) {
                    // Blocks count left to right, then top to bottom: in 4:2:0, pixel (9, 10) lies
                    // in block 1 + 2 = 3, whose level is 168.
                    const int block = (x >> 3) + (l.ys == 4 ? 2 * (y >> 3) : 0);
                    const int Y = 128 + 10 * (block + 1);
                    const uint32_t i = static_cast<uint32_t>(y * l.width + x);
                    if (eightBit) {
                        ASSERT_EQ(a.byteAt(0x2000 + i), Y) << li << " " << x << "," << y;
                    } else {
                        // The expected colour comes from the assist's own conversion, so this
                        // checks block order and chroma routing; the comparison with libjpeg below
                        // covers the colours themselves.
                        const uint16_t expected
                            = colour[li] ? JpegAssist::toRgb565(Y, 108, 158) : JpegAssist::toRgb565(Y, 128, 128);
                        ASSERT_EQ(a.c.memory().load16(0x2000 + 2 * i), expected) << li << " " << x << "," << y;
                    }
                }
            EXPECT_EQ(a.jpeg().mcuRow(), 1u);
            EXPECT_EQ(a.jpeg().mcuColumn(), 0u);
        }
    }
}

TEST(JpegAssist, PartialMcusAndDestinations)
{
    // 20 pixels wide, 4:2:0: two MCU columns; pixels 20..31 of the second
    // are skipped and the third MCU starts a new row.
    Assist a(JpegAssist::SAMPLING_420, 20, 32, 0x3000);
    JpegBitWriter w;
    for (int mcu = 0; mcu < 2; ++mcu) {
        // Only the very first block carries a difference; the predictor then holds DC 80 through
        // the other blocks and into the second MCU.
        for (int b = 0; b < 4; ++b)
            DcOnlyCodec::block(w, mcu == 0 && b == 0 ? 80 : 0); // Y 138 everywhere
        DcOnlyCodec::block(w, 0);
        DcOnlyCodec::block(w, 0);
    }
    w.align();
    a.feed(w.bytes);
    EXPECT_EQ(a.jpeg().mcuColumn(), 0u);
    EXPECT_EQ(a.jpeg().mcuRow(), 1u);
    EXPECT_EQ(a.byteAt(0x3000 + 19), 138);
    EXPECT_EQ(a.byteAt(0x3000 + 20), 138) << "row 1 starts right after 20 pixels";
    EXPECT_EQ(a.byteAt(0x3000 + 15 * 20 + 19), 138);
    EXPECT_EQ(a.byteAt(0x3000 + 16 * 20), 0) << "the second MCU row is not written yet";

    // RGB565 at an odd destination writes from the even address below it.
    Assist odd(JpegAssist::SAMPLING_GREY, 8, 8, 0x4001, false);
    JpegBitWriter g;
    DcOnlyCodec::block(g, 8);
    g.align();
    odd.feed(g.bytes);
    EXPECT_EQ(odd.c.memory().load16(0x4000), JpegAssist::toRgb565(129, 128, 128));
    EXPECT_EQ(odd.c.memory().load16(0x407E), JpegAssist::toRgb565(129, 128, 128));
    EXPECT_EQ(odd.byteAt(0x4080), 0);

    // Nothing is written beyond chip memory.
    Assist edge(JpegAssist::SAMPLING_GREY, 8, 8, 0x3FFFF8, true);
    // The first line of the block takes the last eight bytes below 0x400000, and the other 56
    // pixels fall past the end.
    edge.feed(g.bytes);
    EXPECT_EQ(edge.byteAt(0x3FFFFF), 129);
    EXPECT_EQ(edge.jpeg().mcuRow(), 1u) << "the MCU is finished even so";

    // An unknown layout code ignores every feed.
    Assist unknown(0x12345678, 8, 8);
    unknown.feed(g.bytes);
    EXPECT_EQ(unknown.jpeg().bitCount(), 0u);
    EXPECT_EQ(unknown.byteAt(0x1000), 0);
}

namespace {

struct Image
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // RGB, or grey when components == 1
};

// Encodes RGB rows into a JPEG file in memory. libjpeg's standard error handler ends the process
// on a fatal error, so no call is checked here or in decodeReference().
std::vector<uint8_t> compress(const Image& source, int restartInterval)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(source.width);
    cinfo.image_height = static_cast<JDIMENSION>(source.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They choose YCbCr with 4:2:0
    // chroma and clear restart_interval, which is why the interval is set after them.
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quantisers within 8 bits, the table form that loadHeaders() reads.
    jpeg_set_quality(&cinfo, 85, TRUE);
    cinfo.restart_interval = static_cast<unsigned>(restartInterval);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&source.pixels[cinfo.next_scanline * source.width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The size is final only after jpeg_finish_compress(). libjpeg allocated the buffer and leaves
    // freeing it to the caller, so the bytes are copied out first.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

Image decodeReference(const std::vector<uint8_t>& file, J_COLOR_SPACE space)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Reading the header sets the decoder's defaults, so these choices must come after it and
    // before jpeg_start_decompress(), which also settles the output size.
    cinfo.out_color_space = space;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = FALSE; // the assist repeats chroma samples
    jpeg_start_decompress(&cinfo);
    Image out;
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    const int components = cinfo.output_components;
    out.pixels.resize(static_cast<size_t>(out.width * out.height * components));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out.pixels[cinfo.output_scanline * out.width * components];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// What the firmware does: parses the file's headers into the assist's
// registers and tables, and returns the entropy-coded data.
std::vector<uint8_t> loadHeaders(const std::vector<uint8_t>& f, Memory& m, uint32_t& sampling)
{
    // Skips the start-of-image marker. Each segment is 0xFF, a marker code and a big-endian length
    // that counts its own two bytes but not the marker, so the payload is length - 2 bytes at i +
    // 4 and the next segment begins at i + 2 + length.
    size_t i = 2;
    int hy = 1, vy = 1, components = 0;
    uint32_t quantSelect = 0, huffmanSelect = 0;
    while (i + 4 <= f.size()) {
        EXPECT_EQ(f[i], 0xFF);
        const uint8_t marker = f[i + 1];
        const size_t length = (f[i + 2] << 8) | f[i + 3];
        const uint8_t* p = &f[i + 4];
        if (marker == 0xDB) { // quantisation tables, 8-bit
            for (size_t k = 0; k + 65 <= length - 2; k += 65)
                for (int j = 0; j < 64; ++j)
                    m.store8(JPEG_QUANT_TABLES + 64 * (p[k] & 1) + j, p[k + 1 + j]);
        } else if (marker == 0xC4) { // Huffman tables
            for (size_t k = 0; k < length - 2;) {
                const int cls = p[k] >> 4, id = p[k] & 1;
                HuffmanTable t;
                int total = 0;
                // Stores each count and sums it to find how many symbol bytes follow the 16
                // counts. A table with 12 symbols takes 17 + 12 = 29 bytes, and another may follow
                // it in the same segment.
                for (int l = 1; l <= 16; ++l)
                    total += t.counts[l] = p[k + l];
                t.symbols.assign(p + k + 17, p + k + 17 + total);
                if (cls == 0)
                    t.write(m, id, JPEG_DC_SYMBOLS + 12 * id);
                else
                    t.write(m, 2 + id, JPEG_AC_SYMBOLS + 256 * id);
                k += 17 + total;
            }
        } else if (marker == 0xC0) { // baseline frame
            m.store32(REG_JPEG_HEIGHT, (p[1] << 8) | p[2]);
            m.store32(REG_JPEG_WIDTH, (p[3] << 8) | p[4]);
            components = p[5];
            // Each component has three bytes from p[6] on: id, sampling factors and quantisation
            // table. Luminance factors of 0x22 give hy = vy = 2. Component c fills byte c + 1 of
            // the selector, so tables 0, 1, 1 make 0x01010000.
            for (int c = 0; c < components; ++c) {
                if (c == 0) {
                    hy = p[7] >> 4;
                    vy = p[7] & 0xF;
                }
                quantSelect |= static_cast<uint32_t>(p[8 + 3 * c]) << (8 * (c + 1));
            }
            m.store32(REG_JPEG_QUANT_SELECT, quantSelect);
        } else if (marker == 0xDD) {
            m.store32(REG_JPEG_RESTART_INTERVAL, (p[0] << 8) | p[1]);
        } else if (marker == 0xDA) { // start of scan: the data follows
            // Each table byte has the DC table in its high half and the AC table in its low half,
            // and enters the selector unchanged: 0x00, 0x11, 0x11 make 0x11110000.
            for (int c = 0; c < p[0]; ++c)
                huffmanSelect |= static_cast<uint32_t>(p[2 + 2 * c]) << (8 * (c + 1));
            m.store32(REG_JPEG_HUFFMAN_SELECT, huffmanSelect);
            // Both factors are tested before hy alone, because 4:2:0 has hy = 2 as well.
            sampling = components == 1 ? JpegAssist::SAMPLING_GREY
                : hy == 2 && vy == 2   ? JpegAssist::SAMPLING_420
                : hy == 2              ? JpegAssist::SAMPLING_422
                                       : JpegAssist::SAMPLING_444;
            // The data runs to the end of the file, so the end-of-image marker is fed too and is
            // dropped like other markers.
            return std::vector<uint8_t>(f.begin() + static_cast<long>(i + 2 + length), f.end());
        }
        i += 2 + length;
    }
    ADD_FAILURE() << "no scan";
    return {};
}

} // namespace

// Three by two MCUs of 16 pixels cover the 40 by 24 image. The restart interval of 2 puts markers
// after the second and fourth MCU, so restarts also fall inside a row of three.
TEST(JpegAssist, BaselineFileMatchesTheReferenceDecoder)
{
    Image source;
    source.width = 40; // not a multiple of the MCU: partial MCUs at the edges
    source.height = 24;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            source.pixels.push_back(static_cast<uint8_t>(x * 6));
            source.pixels.push_back(static_cast<uint8_t>(y * 10));
            source.pixels.push_back(static_cast<uint8_t>(((x / 5 + y / 4) & 1) ? 220 : 40));
        }
    const std::vector<uint8_t> file = compress(source, 2);
    const Image grey = decodeReference(file, JCS_GRAYSCALE);
    const Image rgb = decodeReference(file, JCS_RGB);

    for (bool eightBit : {true, false}) {
        TestCoprocessor c;
        Memory& m = c.memory();
        uint32_t sampling = 0;
        const std::vector<uint8_t> scan = loadHeaders(file, m, sampling);
        ASSERT_EQ(sampling, JpegAssist::SAMPLING_420);
        m.store32(REG_JPEG_OUTPUT_MODE, eightBit ? 1 : 0);
        m.store32(REG_JPEG_DESTINATION, 0x10000);
        // Reset and feed with the coprocessor's own writes.
        coproasm::AluFields write32, write8;
        write32.store = 4;
        write8.store = 6;
        c.cop->setDataIndex(1);
        c.cop->setDataStackEntry(1, sampling);
        c.cop->setTop(REG_JPEG_SAMPLING);
        // This write resets the assist, so it comes after the tables, mode and destination and
        // before the first scan byte.
        c.cop->execute(c.alu(write32));
        for (uint8_t byte : scan) {
            c.cop->setDataStackEntry(1, byte);
            c.cop->setTop(REG_JPEG_FEED_BYTE);
            c.cop->execute(c.alu(write8));
        }
        int worst = 0;
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x) {
                const int i = y * source.width + x;
                if (eightBit) {
                    const int diff = std::abs(m.load8(0x10000 + i) - grey.pixels[i]);
                    worst = std::max(worst, diff);
                    ASSERT_LE(diff, 2) << x << "," << y;
                } else {
                    // Against the reference in the same 5-6-5 quantisation.
                    const uint16_t p = m.load16(0x10000 + 2 * i);
                    // Each pair is the assist's field and the reference cut to the same width. One
                    // step is 8 levels of red or blue, or 4 of green.
                    const int channels[3][2] = {{p >> 11, rgb.pixels[3 * i] >> 3},
                        {(p >> 5) & 63, rgb.pixels[3 * i + 1] >> 2}, {p & 31, rgb.pixels[3 * i + 2] >> 3}};
                    for (const auto& ch : channels)
                        ASSERT_LE(std::abs(ch[0] - ch[1]), 1) << x << "," << y;
                }
            }
        EXPECT_EQ(m.load8(0x10000 + (eightBit ? 1 : 2) * source.width * source.height), 0) << "nothing past the image";
    }
}
