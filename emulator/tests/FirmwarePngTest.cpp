// CMD_LOAD_IMAGE with PNG files: written by Qt (each colour type it
// writes) and by a small writer here (greyscale with alpha, every filter,
// the data over several IDAT chunks), decoded by the firmware on the
// second and third generation, bit for bit, against the command-set model
// and against the pixels the file holds; malformed files fault.
#include "FirmwareCommands.h"
#include "FirmwareRig.h"
#include "TestJpegEncoder.h"

#include <QBuffer>
#include <QImage>

#include <zlib.h>

using namespace fw;

namespace {

const int kModes[] = {0x815, 0x810};

std::vector<uint8_t> qtPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Chunks by hand: rows filtered with filter y % 5, the data split over
// IDAT chunks of at most chunk bytes, an ancillary chunk before and after.
struct PngWriter
{
    // PNG stores its numbers with the highest byte first.
    static void u32(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<uint8_t>(v >> s));
    }
    // The length counts the data alone, while the CRC covers the type and the data: 20 bytes of
    // data give a length of 20, a CRC over 24 bytes and a chunk of 32.
    static void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
    {
        u32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        u32(out, static_cast<uint32_t>(::crc32(0, body.data(), static_cast<uInt>(body.size()))));
    }
    // Puts a filter byte before each row and stores the differences from a prediction. The
    // prediction uses the unfiltered pixels, as the decoder has them again by then, and neighbours
    // outside the image count as 0. The result is h * (w * bpp + 1) bytes. Five rows are enough to
    // meet each filter once.
    static std::vector<uint8_t> filtered(const std::vector<uint8_t>& pixels, uint32_t w, uint32_t h, uint32_t bpp)
    {
        std::vector<uint8_t> raw;
        const uint32_t line = w * bpp;
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t filter = static_cast<uint8_t>(y % 5);
            raw.push_back(filter);
            for (uint32_t i = 0; i < line; ++i) {
                // a is the same byte of the pixel to the left, b the one above and c the one above
                // a. They are ints so that a + b does not wrap at 256 before it is halved.
                const int x = pixels[y * line + i];
                const int a = i >= bpp ? pixels[y * line + i - bpp] : 0;
                const int b = y ? pixels[(y - 1) * line + i] : 0;
                const int c = y && i >= bpp ? pixels[(y - 1) * line + i - bpp] : 0;
                int p = 0;
                if (filter == 1)
                    p = a;
                else if (filter == 2)
                    p = b;
                else if (filter == 3)
                    p = (a + b) / 2;
                else if (filter == 4) {
                    // The distances of a + b - c from a, b and c. On a tie a goes before b and b
                    // before c, and the decoder must choose alike. For a = 10, b = 20, c = 12 they
                    // are 8, 2 and 6, so b is the prediction.
                    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                    p = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
                }
                // The difference wraps modulo 256, 5 - 10 being stored as 251, and the decoder's
                // addition wraps back.
                raw.push_back(static_cast<uint8_t>(x - p));
            }
        }
        return raw;
    }
    // Depth, colour type and interlacing go into the header alone; the rows are laid out by bpp
    // whatever the header says. That lets the malformed cases claim formats the data does not
    // have. chunkSize must not be 0, or the loop over the data would never end.
    static std::vector<uint8_t> write(const std::vector<uint8_t>& pixels, uint32_t w, uint32_t h, uint8_t type,
        uint32_t bpp, size_t chunkSize, uint8_t depth = 8, uint8_t interlace = 0)
    {
        std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        std::vector<uint8_t> ihdr;
        u32(ihdr, w);
        u32(ihdr, h);
        ihdr.insert(ihdr.end(), {depth, type, 0, 0, interlace});
        chunk(out, "IHDR", ihdr);
        chunk(out, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
        const std::vector<uint8_t> raw = filtered(pixels, w, h, bpp);
        // compressBound covers the worst case, so compress2 cannot run out of room here.
        std::vector<uint8_t> z(compressBound(static_cast<uLong>(raw.size())));
        uLongf size = static_cast<uLongf>(z.size());
        compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
        z.resize(size);
        // The zlib stream is cut without regard to its contents, so codes and the checksum may
        // straddle two chunks. The last piece is whatever remains.
        for (size_t at = 0; at < z.size(); at += chunkSize)
            chunk(out, "IDAT", std::vector<uint8_t>(z.begin() + at, z.begin() + std::min(z.size(), at + chunkSize)));
        // An IDAT without data is allowed and must not be taken for the end of the stream.
        chunk(out, "IDAT", {});
        chunk(out, "tIME", {7, 234, 12, 17, 16, 0, 0});
        chunk(out, "IEND", {});
        return out;
    }
};

// Each channel is masked to 0..255, the range QColor accepts, and follows its own pattern, so
// swapped channels or rows would show.
QColor colourAt(int x, int y, bool alpha)
{
    return QColor((x * 23 + y * 3) & 0xFF, (y * 29) & 0xFF, (x * y + 40) & 0xFF, alpha ? (x * 11 + y * 7) & 0xFF : 255);
}

// The low bits are cut off, not rounded, and the firmware has to match exactly: (255, 128, 8)
// gives 0xFC01.
uint16_t rgb565(int r, int g, int b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}
// The upper half of each channel with alpha on top: r, g, b, a of 0x12, 0x34, 0x56, 0x78 give
// 0x7135.
uint16_t argb4(int r, int g, int b, int a)
{
    return static_cast<uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
}

// The seven words after the file are counted on by the first test: three results of
// CMD_GET_PROPERTIES, one of CMD_GET_POINTER, each a 0 to be overwritten, and the last word, which
// ends up in the list.
std::vector<uint32_t> loadBatch(uint32_t ptr, uint32_t options, const std::vector<uint8_t>& file)
{
    std::vector<uint32_t> b = {CMD_LIST_START, CMD_LOAD_IMAGE, ptr, options};
    const std::vector<uint32_t> words = TestJpegEncoder::toWords(file);
    b.insert(b.end(), words.begin(), words.end());
    b.insert(b.end(), {CMD_GET_PROPERTIES, 0, 0, 0, CMD_GET_POINTER, 0, 0x02000001});
    return b;
}

// An empty paletteEntry marks an image without a palette; the test decides by it where the texels
// start and how wide they are.
struct Image
{
    const char* name;
    std::vector<uint8_t> file;
    uint32_t width, height;
    uint32_t format; // the layout format expected
    std::function<uint32_t(int x, int y)> texel; // the texel expected at (x, y)
    std::function<uint16_t(int i)> paletteEntry; // for paletted images
};

// The order matters, as the test on the emulator's thread picks entries by index. The width of 37
// makes rows that are not a multiple of 4 bytes. The functions capture their image or pixels by
// value, since the locals are gone when they are called.
std::vector<Image> images()
{
    std::vector<Image> all;
    const int w = 37, h = 21;
    {
        QImage grey(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                grey.scanLine(y)[x] = static_cast<uchar>(x * 7 + y * 5);
        all.push_back({"greyscale (Qt)", qtPng(grey), w, h, 3,
            [grey](int x, int y) { return uint32_t(grey.constScanLine(y)[x]); }, nullptr});
    }
    {
        QImage rgb(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rgb.setPixelColor(x, y, colourAt(x, y, false));
        all.push_back({"RGB (Qt)", qtPng(rgb), w, h, 7,
            [rgb](int x, int y) {
                const QColor c = rgb.pixelColor(x, y);
                return uint32_t(rgb565(c.red(), c.green(), c.blue()));
            },
            nullptr});
    }
    {
        QImage rgba(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rgba.setPixelColor(x, y, colourAt(x, y, true));
        all.push_back({"RGBA (Qt)", qtPng(rgba), w, h, 6,
            [rgba](int x, int y) {
                const QColor c = rgba.pixelColor(x, y);
                return uint32_t(argb4(c.red(), c.green(), c.blue(), c.alpha()));
            },
            nullptr});
    }
    // 40 colours, once opaque and once with alpha falling from 255 to 21. The alpha decides both
    // the format expected, 15 or 14, and how the entries are packed.
    for (bool alpha : {false, true}) {
        QImage indexed(w, h, QImage::Format_Indexed8);
        QVector<QRgb> table;
        for (int i = 0; i < 40; ++i)
            table.push_back(qRgba(i * 6, 255 - i * 5, (i * 37) & 0xFF, alpha ? 255 - i * 6 : 255));
        indexed.setColorTable(table);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                indexed.scanLine(y)[x] = static_cast<uchar>((x + y * 3) % 40);
        all.push_back({alpha ? "palette with transparency (Qt)" : "palette (Qt)", qtPng(indexed), w, h,
            alpha ? 15u : 14u, [indexed](int x, int y) { return uint32_t(indexed.constScanLine(y)[x]); },
            [table, alpha](int i) {
                // The file has 40 colours but the palette in memory has 256 entries; the rest are
                // expected to be 0.
                if (i >= table.size())
                    return uint16_t(0);
                const QRgb c = table[i];
                return alpha ? argb4(qRed(c), qGreen(c), qBlue(c), qAlpha(c)) : rgb565(qRed(c), qGreen(c), qBlue(c));
            }});
    }
    {
        // Greyscale with alpha and RGBA by hand: every filter, many IDAT chunks.
        std::vector<uint8_t> ga, rgba;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QColor c = colourAt(x, y, true);
                ga.insert(ga.end(), {static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.alpha())});
                rgba.insert(rgba.end(),
                    {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()),
                        static_cast<uint8_t>(c.alpha())});
            }
        // Colour type 4 with two bytes a pixel. The green channel serves as the grey value and is
        // expected in all three colour channels of the texel.
        all.push_back({"greyscale with alpha, every filter", PngWriter::write(ga, w, h, 4, 2, 50), w, h, 6,
            [ga](int x, int y) {
                const uint8_t g = ga[2 * (y * w + x)], a = ga[2 * (y * w + x) + 1];
                return uint32_t(argb4(g, g, g, a));
            },
            nullptr});
        // Colour type 6 with four bytes a pixel; each byte of the zlib stream has an IDAT chunk to
        // itself.
        all.push_back({"RGBA, every filter, one-byte chunks", PngWriter::write(rgba, w, h, 6, 4, 1), w, h, 6,
            [rgba](int x, int y) {
                const uint8_t* p = &rgba[4 * (y * w + x)];
                return uint32_t(argb4(p[0], p[1], p[2], p[3]));
            },
            nullptr});
    }
    return all;
}

} // namespace

TEST(FirmwarePng, EveryColourTypeLoadsBitForBit)
{
    const std::vector<Image> all = images();
    for (int mode : kModes) {
        FirmwareRig rig(mode);
        for (const Image& image : all) {
            SCOPED_TRACE(std::string(image.name) + ", mode " + std::to_string(mode));
            const uint32_t ptr = 0x4000;
            const std::vector<uint32_t> batch = loadBatch(ptr, 0, image.file);
            rig.run(batch);
            rig.expectSame(image.name);
            ASSERT_FALSE(rig.faulted()) << rig.errorMessage();
            const bool paletted = image.paletteEntry != nullptr;
            // A palette of 256 two byte entries comes first, so the indices start 512 bytes later,
            // at 0x4200 instead of 0x4000.
            const uint32_t source = ptr + (paletted ? 512 : 0);
            const uint32_t bytes = image.format == 3 || paletted ? 1 : 2;
            for (uint32_t y = 0; y < image.height; ++y) {
                for (uint32_t x = 0; x < image.width; ++x) {
                    const uint32_t at = source + (y * image.width + x) * bytes;
                    const uint32_t got = bytes == 1 ? rig.target->ram()[at] : (rig.load32(at) & 0xFFFF);
                    ASSERT_EQ(got, image.texel(static_cast<int>(x), static_cast<int>(y))) << x << "," << y;
                }
            }
            if (paletted) {
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ(rig.load32(ptr + 2 * static_cast<uint32_t>(i)) & 0xFFFF, image.paletteEntry(i)) << i;
            }
            // The properties and the pointer past the image.
            const size_t props = batch.size() - 7;
            // props is the index of CMD_GET_PROPERTIES, seven words from the end of the batch; its
            // three results follow it, and the pointer is at props + 5.
            EXPECT_EQ(rig.ringWord(rig.first + 4 * static_cast<uint32_t>(props + 1)), source);
            EXPECT_EQ(rig.ringWord(rig.first + 4 * static_cast<uint32_t>(props + 2)), image.width);
            EXPECT_EQ(rig.ringWord(rig.first + 4 * static_cast<uint32_t>(props + 3)), image.height);
            // For the RGB image this is 0x4000 + 37 * 2 * 21 = 0x4612.
            EXPECT_EQ(rig.ringWord(rig.first + 4 * static_cast<uint32_t>(props + 5)),
                source + image.width * bytes * image.height);
            // The bitmap described in the list: address, format, stride and size.
            const std::vector<uint32_t> list = rig.listWords();
            // An assertion, because the indexing below needs these words to exist.
            ASSERT_GE(list.size(), 4u);
            EXPECT_EQ(list[0], 0x01000000u | source);
            // Format from bit 19, stride in bytes from bit 9, height at the bottom: the RGB image
            // with format 7, stride 74 and height 21 gives 0x07389415.
            EXPECT_EQ(list[1], 0x07000000u | image.format << 19 | (image.width * bytes) << 9 | image.height);
            if (paletted) {
                // The palette's address is the last word that the load puts in the list, just
                // before the batch's own final word.
                EXPECT_EQ(list[list.size() - 2], 0x2A000000u | ptr);
            }
            EXPECT_EQ(list.back(), 0x02000001u);
        }
    }
}

TEST(FirmwarePng, OnTheEmulatorsThreadAndWithoutListEntries)
{
    const std::vector<Image> all = images();
    for (int mode : kModes) {
        FirmwareRig rig(mode, FirmwareRig::On::Emulator);
        // RGB, the palette with transparency, and RGBA in one-byte chunks.
        for (size_t i : {1u, 4u, 6u}) {
            SCOPED_TRACE(std::string(all[i].name) + ", mode " + std::to_string(mode));
            rig.run(loadBatch(0x100, OPTION_NO_LIST, all[i].file));
            rig.expectSame(all[i].name);
            // Nothing from the load itself is left in the list, just the word at the end of the
            // batch.
            EXPECT_EQ(rig.listWords(), std::vector<uint32_t>{0x02000001u});
        }
    }
}

TEST(FirmwarePng, MalformedFilesFault)
{
    std::vector<uint8_t> grey(10 * 4);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<uint8_t>(i * 13);
    // A valid 10 by 4 greyscale file, which the cases below damage in one place each or load to an
    // address without enough room.
    const std::vector<uint8_t> good = PngWriter::write(grey, 10, 4, 0, 1, 20);
    const std::string bad = "Malformed or unsupported PNG image";
    struct Bad
    {
        const char* name;
        std::vector<uint8_t> file;
        std::string message;
        uint32_t ptr = 0x1000;
    };
    std::vector<Bad> cases;
    auto changed = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> f = good;
        f[at] = v;
        return f;
    };
    cases.push_back({"signature", changed(3, 'X'), bad});
    // Byte 29 is the first of the header's CRC: 8 of signature, 4 of length, 4 of type and 13 of
    // data come before it.
    cases.push_back({"IHDR checksum", changed(29, good[29] ^ 1), bad});
    cases.push_back({"16-bit samples", PngWriter::write(grey, 5, 4, 0, 1, 20, 16), bad});
    cases.push_back({"interlaced", PngWriter::write(grey, 10, 4, 0, 1, 20, 8, 1), bad});
    cases.push_back({"colour type 5", PngWriter::write(grey, 10, 4, 5, 1, 20), bad});
    cases.push_back({"a palette image without a palette", PngWriter::write(grey, 10, 4, 3, 1, 20), bad});
    {
        // Three rows of 11 bytes are written where the changed header asks for four.
        std::vector<uint8_t> f
            = PngWriter::write(std::vector<uint8_t>(grey.begin(), grey.begin() + 30), 10, 3, 0, 1, 20);
        // The header's data starts at byte 16 and the height takes bytes 20 to 23, lowest byte
        // last.
        f[16 + 7] = 4; // the header says 4 rows (and its CRC follows)
        // Computed after the change, over the 4 bytes of type and 13 of data, so that the header
        // itself is accepted and the missing row is what fails.
        const uint32_t crc = static_cast<uint32_t>(::crc32(0, f.data() + 12, 17));
        for (int i = 0; i < 4; ++i)
            f[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        cases.push_back({"rows that do not fill the image", f, bad});
    }
    cases.push_back({"width 0", PngWriter::write({}, 0, 4, 0, 1, 20), bad});
    {
        // The image data's Adler-32: its last byte is 4 before the CRC of
        // the last data chunk (then come an empty IDAT, tIME and IEND).
        std::vector<uint8_t> f = good;
        // Taken off from the back: IEND with 12 bytes, tIME with 12 + 7, the empty IDAT with 12
        // and the CRC of the last data chunk with 4. end is then just past the last byte of the
        // zlib stream.
        const size_t end = f.size() - 12 - 19 - 12 - 4;
        f[end - 1] ^= 0x10;
        cases.push_back({"image data checksum", f, "Compressed data checksum mismatch"});
    }
    {
        std::vector<uint8_t> rows = PngWriter::filtered(grey, 10, 4, 1);
        // A row is its filter byte and 10 pixels, so index 11 is the filter byte of the second
        // row. It is changed before compression, which keeps the checksums of the stream and the
        // chunks right.
        rows[11] = 7; // a filter type that does not exist
        std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        std::vector<uint8_t> ihdr;
        PngWriter::u32(ihdr, 10);
        PngWriter::u32(ihdr, 4);
        ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
        PngWriter::chunk(file, "IHDR", ihdr);
        std::vector<uint8_t> z(200);
        uLongf size = 200;
        compress2(z.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 6);
        z.resize(size);
        PngWriter::chunk(file, "IDAT", z);
        PngWriter::chunk(file, "IEND", {});
        cases.push_back({"filter type 7", file, bad});
    }
    // 16 bytes below 0x100000, too few for the 40 bytes of the image.
    cases.push_back({"past the end of RAM_G", good, "Inflated data past the end of RAM_G", 0x0FFFF0});
    for (int mode : kModes) {
        FirmwareRig rig(mode);
        for (const Bad& b : cases) {
            SCOPED_TRACE(std::string(b.name) + ", mode " + std::to_string(mode));
            rig.run(loadBatch(b.ptr, 0, b.file));
            rig.expectSame(b.name);
            ASSERT_TRUE(rig.faulted());
            EXPECT_EQ(rig.errorMessage(), b.message);
            rig.reset();
            // Cleared because a file that faults late has already written rows, and the next case
            // should start from known contents.
            rig.poke(0, std::vector<uint8_t>(rig.map().RAM_G_SIZE, 0));
            rig.run({CMD_LIST_START, 0x02000001});
            rig.expectSame("after the reset");
        }
    }
}
