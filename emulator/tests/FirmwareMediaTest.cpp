// The firmware's media and touch commands: the media FIFO feeding
// CMD_LOAD_IMAGE, the idle animation, the start-up picture, sketching,
// touch calibration and screen capture.
#include "DisplayListEncoder.h"
#include "EmulatorTarget.h"
#include "FirmwareCommands.h"
#include "FirmwareRig.h"
#include "TestJpegEncoder.h"

#include <QBuffer>
#include <QImage>

#include <cmath>

using namespace fw;
using qb2xxemu::Generation;
using D = qb2xxemu::test::DisplayListEncoder;

namespace {

const int kModes[] = {0x815, 0x810, 0x800};

// Colour and alpha both vary from pixel to pixel; qRgba keeps the low 8 bits of each channel, so
// the products may wrap. The file is padded to whole words, 1001 bytes becoming 1004, because the
// FIFO is filled and its offsets are moved in steps of 4.
std::vector<uint8_t> pngFile(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 9, y * 11, (x ^ y) * 5, 255 - x * 3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    file.resize((file.size() + 3) & ~size_t{3});
    return file;
}

// The products are not masked: x may go up to 51 (255) and y up to 42 (252) before a channel
// spills into the next. The 24 by 16 picture used here stays well inside that.
uint32_t picture(int x, int y)
{
    return static_cast<uint32_t>((x * 5) << 16 | (y * 6) << 8 | 0x40);
}

// Padded to whole words like pngFile, with the zero bytes after the end of the JPEG data.
std::vector<uint8_t> jpegFile(int w, int h)
{
    std::vector<uint8_t> file = TestJpegEncoder::encode(w, h, picture, TestJpegEncoder::Options());
    file.resize((file.size() + 3) & ~size_t{3});
    return file;
}

} // namespace

// A file in the media FIFO instead of the ring: the same image as from the
// ring, the FIFO's read offset moved past it.
TEST(FirmwareMedia, LoadImageReadsTheMediaFifo)
{
    for (int mode : {0x815, 0x810}) {
        for (bool png : {true, false}) {
            SCOPED_TRACE(std::to_string(mode) + (png ? " PNG" : " JPEG"));
            const std::vector<uint8_t> file = png ? pngFile(23, 17) : jpegFile(24, 16);
            FirmwareRig rig(mode);
            const uint32_t fifo = 0x80000, size = 0x10000;
            // The queue command sets up the FIFO first; the file is put into memory after that,
            // and the write offset moves last, as it is what tells the firmware that data is
            // there.
            rig.run({CMD_MEDIA_QUEUE, fifo, size});
            rig.expectSame("the queue");
            rig.poke(fifo, file);
            rig.write32(rig.map().REG_MEDIA_WRITE_OFFSET, static_cast<uint32_t>(file.size()));
            // With OPTION_MEDIA_FIFO no file data follows in the ring, so the word after the
            // options is already the next command.
            rig.run({CMD_LIST_START, CMD_LOAD_IMAGE, 0x1000, OPTION_MEDIA_FIFO, CMD_GET_PROPERTIES, 0, 0, 0});
            rig.expectSame("loaded from the FIFO");
            ASSERT_FALSE(rig.faulted()) << rig.errorMessage();
            // The offset counts the padding too: the whole padded file has to be taken. It is
            // smaller than the FIFO, so the offset has not wrapped.
            EXPECT_EQ(rig.load32(rig.map().REG_MEDIA_READ_OFFSET), file.size());
            // The same file from the ring gives the same bytes.
            FirmwareRig ring(mode);
            std::vector<uint32_t> b = {CMD_LIST_START, CMD_LOAD_IMAGE, 0x1000, 0};
            const std::vector<uint32_t> words = TestJpegEncoder::toWords(file);
            b.insert(b.end(), words.begin(), words.end());
            ring.run(b);
            // 23 * 17 * 2 = 782 bytes cover the PNG. The 24 by 16 JPEG is 768 bytes at two bytes a
            // texel and fits inside the same range.
            EXPECT_EQ(std::memcmp(ring.target->ram() + 0x1000, rig.target->ram() + 0x1000, 23 * 17 * 2), 0);
            EXPECT_EQ(ring.listWords(), rig.listWords());
        }
    }
}

// The same on the emulator's thread, with the sketch and the splash
// started and stopped there too.
TEST(FirmwareMedia, OnTheEmulatorsThread)
{
    for (int mode : {0x815, 0x810}) {
        SCOPED_TRACE(mode);
        const std::vector<uint8_t> file = pngFile(19, 11);
        FirmwareRig rig(mode, FirmwareRig::On::Emulator);
        rig.run({CMD_MEDIA_QUEUE, 0x80000, 0x8000});
        rig.poke(0x80000, file);
        rig.write32(rig.map().REG_MEDIA_WRITE_OFFSET, static_cast<uint32_t>(file.size()));
        rig.run({CMD_LIST_START, CMD_LOAD_IMAGE, 0x1000, OPTION_MEDIA_FIFO, CMD_GET_PROPERTIES, 0, 0, 0});
        rig.expectSame("loaded from the FIFO");
        // Sketching goes on until CMD_STOP, so the comparison waits for the next batch, which
        // stops it and begins a fresh list.
        rig.run({CMD_SKETCH, pair(0, 0), pair(32, 32), 0x9000, 1});
        rig.run({CMD_STOP, CMD_LIST_START, 0x02000001});
        rig.expectSame("sketch stopped");
    }
    for (int mode : kModes) {
        SCOPED_TRACE(mode);
        EmulatorTarget chip(mode);
        chip.send({CMD_SPLASH});
        ASSERT_TRUE(chip.waitIdle());
        // Equal offsets mean that the coprocessor has taken the whole batch from the ring.
        EXPECT_EQ(chip.read32(chip.map().REG_RING_READ_OFFSET), chip.read32(chip.map().REG_RING_WRITE_OFFSET));
        EXPECT_EQ(chip.shownList()[2], 0u);
    }
}

// A FIFO smaller than the file: the host refills it as the firmware takes
// words, wrapping round its end.
TEST(FirmwareMedia, TheFifoWrapsWhileTheHostRefillsIt)
{
    const std::vector<uint8_t> file = pngFile(40, 30);
    // A bare host instead of a rig, because the test has to alternate between refilling the FIFO
    // and letting the firmware run a little.
    FirmwareHost host(0x815);
    host.start();
    const qb2xxemu::ChipMap& map = host.map();
    // The size must be a power of two, as the offsets below wrap with a mask of size - 1. 256
    // bytes are far fewer than the file needs, so the offsets go round many times.
    const uint32_t fifo = 0x90000, size = 256;
    // The load begins with an empty FIFO and has to wait for the first data.
    host.execute({CMD_MEDIA_QUEUE, fifo, size, CMD_LIST_START, CMD_LOAD_IMAGE, 0x2000, OPTION_MEDIA_FIFO});
    size_t written = 0;
    // Done when the firmware is idle, the file is written in full and the FIFO is drained. Idle
    // alone would not do, since data could still be left over. The limit on rounds turns a hang
    // into a failed assertion below.
    for (int rounds = 0; rounds < 100000
         && !(host.idle() && written == file.size()
             && host.memory().load32(map.REG_MEDIA_READ_OFFSET) == host.memory().load32(map.REG_MEDIA_WRITE_OFFSET));
         ++rounds) {
        const uint32_t read = host.memory().load32(map.REG_MEDIA_READ_OFFSET);
        uint32_t write = host.memory().load32(map.REG_MEDIA_WRITE_OFFSET);
        // Free space, keeping one word free so that full and empty differ.
        uint32_t space = (read - write - 4) & (size - 1);
        // With both offsets 0 the space is (0 - 0 - 4) & 255 = 252 bytes, so 63 words go in and
        // one stays free. With read at 16 and write at 8 it is 4, a single word. The padding by
        // pngFile makes the four byte copy end exactly at the end of the file.
        while (space >= 4 && written < file.size()) {
            std::memcpy(host.ram() + fifo + write, file.data() + written, 4);
            written += 4;
            write = (write + 4) & (size - 1);
            space -= 4;
        }
        // The offset is published once the words are in place; the other way round the firmware
        // could read bytes not yet copied.
        host.memory().hostWrite32(map.REG_MEDIA_WRITE_OFFSET, write);
        // A short slice, so that the firmware runs dry and is refilled again and again instead of
        // finishing in one go.
        host.coprocessor().runInstructions(5000);
    }
    ASSERT_TRUE(host.idle());
    ASSERT_FALSE(host.faulted());
    EXPECT_EQ(written, file.size());
    // The same as from the ring.
    FirmwareHost ring(0x815);
    ring.start();
    std::vector<uint32_t> b = {CMD_LOAD_IMAGE, 0x2000, 0};
    const std::vector<uint32_t> words = TestJpegEncoder::toWords(file);
    b.insert(b.end(), words.begin(), words.end());
    ring.execute(b);
    EXPECT_EQ(std::memcmp(ring.ram() + 0x2000, host.ram() + 0x2000, 40 * 30 * 2), 0);
}

TEST(FirmwareMedia, FifoFaults)
{
    struct Case
    {
        std::vector<uint32_t> batch;
        const char* message;
    };
    // An empty FIFO, a size that is no power of two, and a range ending at 0xFF000 + 0x2000 =
    // 0x101000. The last case depends on no queue being in force: the three before it are refused,
    // and the rig is reset after each.
    const std::vector<Case> cases = {
        {{CMD_MEDIA_QUEUE, 0x1000, 0}, "Media FIFO out of range"},
        {{CMD_MEDIA_QUEUE, 0x1000, 1022}, "Media FIFO out of range"},
        {{CMD_MEDIA_QUEUE, 0xFF000, 0x2000}, "Media FIFO out of range"},
        {{CMD_LOAD_IMAGE, 0, OPTION_MEDIA_FIFO}, "No media FIFO"},
    };
    for (int mode : kModes) {
        FirmwareRig rig(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.message) + ", mode " + std::to_string(mode));
            rig.run(c.batch);
            rig.expectSame(c.message);
            EXPECT_TRUE(rig.faulted());
            rig.reset();
        }
    }
}

// Macro 0 and the end of the list, shown frame after frame until the host
// writes more.
TEST(FirmwareMedia, IdleAnimationShowsMacroZeroUntilStopped)
{
    for (int mode : kModes) {
        SCOPED_TRACE(mode);
        FirmwareRig rig(mode);
        // The animation command adds two words of its own behind the two given here: the call of
        // macro 0 and the end of the list.
        rig.run({CMD_LIST_START, 0x02102030, 0x26000007, CMD_IDLE_ANIMATION});
        rig.expectSame("animating");
        EXPECT_EQ(rig.listWords(), (std::vector<uint32_t>{0x02102030, 0x26000007, 0x25000000, 0}));
        EXPECT_EQ(rig.target->shownList()[2], 0x25000000u);
        // Time for the animation to go on by itself, with nothing new from the host, before it is
        // stopped.
        rig.host().coprocessor().runInstructions(100000);
        rig.run({CMD_STOP, 0x02000001});
        rig.expectSame("stopped");
        // Three words of 4 bytes: the two written at first and the one after CMD_STOP. The new
        // word takes the place of the macro call, so the two words added by the animation do not
        // count.
        EXPECT_EQ(rig.listOffset(), 12u);
    }
    FirmwareRig rig(0x815, FirmwareRig::On::Emulator);
    rig.run({CMD_LIST_START, CMD_IDLE_ANIMATION});
    rig.run({CMD_STOP, CMD_LIST_START});
    rig.expectSame("stopped on the emulator's thread");
}

// The start-up picture is drawn and shown, then an empty screen.
TEST(FirmwareMedia, SplashEndsOnAnEmptyScreen)
{
    for (int mode : kModes) {
        SCOPED_TRACE(mode);
        FirmwareHost host(mode);
        host.start();
        host.execute({CMD_SPLASH});
        ASSERT_TRUE(host.idle());
        const qb2xxemu::ChipMap& map = host.map();
        // The list offset is back at the start, ready for the host's own list.
        EXPECT_EQ(host.memory().load32(map.REG_COPRO_LIST_OFFSET), 0u);
        const uint32_t* shown = host.shownList();
        EXPECT_EQ(shown[0], 0x02000000u);
        EXPECT_EQ(shown[1], 0x26000007u);
        EXPECT_EQ(shown[2], 0u);
        // The picture drawn before it: its lines and dots behind the empty screen.
        int points = 0, vertices = 0;
        // The empty screen takes up three words, so from word 3 on the list memory still holds the
        // earlier picture. Words with either of the top two bits set count as vertices; commands
        // such as 0x26000007 have both clear.
        for (uint32_t i = 3; i < 200; ++i) {
            const uint32_t w = host.memory().load32(map.RAM_DL + 4 * i);
            points += w == 0x1F000002;
            vertices += (w >> 30) != 0;
        }
        EXPECT_EQ(points, 1);
        EXPECT_GT(vertices, 40);
    }
}

// Touches inside the sketch box set pixels, joined into lines; touches
// outside it and released ones set none.
TEST(FirmwareMedia, SketchDrawsTouchesIntoTheBitmap)
{
    for (int mode : kModes) {
        // Format 3 stores a byte for each pixel, format 1 a single bit.
        for (uint32_t format : {3u, 1u}) {
            SCOPED_TRACE(std::to_string(mode) + " format " + std::to_string(format));
            FirmwareHost host(mode);
            host.start();
            const uint32_t ptr = 0x3000, w = 60, h = 40;
            // For a width of 60 this is (60 + 7) / 8 = 8 bytes a row with one bit per pixel, and
            // 60 bytes otherwise.
            const uint32_t stride = format == 1 ? (w + 7) / 8 : w;
            // Cleared first, because the count at the end takes in each pixel of the box and must
            // find the drawn ones alone.
            std::memset(host.ram() + ptr, 0, stride * h);
            qb2xxemu::Touch& panel = *host.c.chip.touch;
            panel.setFrameTime(0);
            panel.setRandom([] { return 1000u; }); // no jitter
            host.execute({CMD_SKETCH, pair(100, 50), pair(w, h), ptr, format});
            ASSERT_TRUE(host.idle());
            // The firmware gets time after each change; without it a later position would replace
            // this one before it was sampled.
            auto touch = [&](int x, int y) {
                panel.set(0, x, y, 100);
                host.coprocessor().runInstructions(20000);
            };
            // In format 1 the leftmost pixel is the highest bit: x = 10 is in byte 1 at bit 7 - 2
            // = 5.
            auto set = [&](int x, int y) {
                const uint8_t* p = host.ram() + ptr;
                return format == 1 ? (p[y * stride + x / 8] >> (7 - x % 8)) & 1 : p[y * stride + x] == 0xFF;
            };
            // Positions are on the screen and the box starts at (100, 50), so this is pixel (10,
            // 10) of the bitmap.
            touch(110, 60);
            touch(130, 60); // a horizontal line
            touch(130, 80); // down
            // Without this touch outside, a line would join (30, 30) to the dot at (1, 1) and the
            // count would be too high.
            touch(300, 300); // outside: the pen lifts
            touch(101, 51); // a dot
            panel.release(0);
            host.coprocessor().runInstructions(20000);
            host.execute({CMD_STOP});
            ASSERT_TRUE(host.idle());
            ASSERT_FALSE(host.faulted());
            int count = 0;
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    count += set(static_cast<int>(x), static_cast<int>(y));
            for (int x = 10; x <= 30; ++x)
                EXPECT_TRUE(set(x, 10)) << x;
            for (int y = 10; y <= 30; ++y)
                EXPECT_TRUE(set(30, y)) << y;
            EXPECT_TRUE(set(1, 51 - 50));
            // 21 pixels across from x = 10 to 30, 20 more going down as the corner is shared, and
            // the dot: 42, with nothing else set.
            EXPECT_EQ(count, 21 + 20 + 1);
        }
    }
    FirmwareRig rig(0x815);
    rig.run({CMD_SKETCH, pair(0, 0), pair(10, 10), 0x1000, 2});
    EXPECT_EQ(rig.errorMessage(), "Sketch format must be L1 or L8");
}

// Three targets, a touch on each: the transform then takes the touches to
// the targets.
TEST(FirmwareMedia, CalibrateComputesTheTouchTransform)
{
    for (int mode : kModes) {
        SCOPED_TRACE(mode);
        FirmwareHost host(mode);
        host.start();
        const qb2xxemu::ChipMap& map = host.map();
        const int sw = static_cast<int>(host.memory().load32(map.REG_SCREEN_WIDTH));
        const int sh = static_cast<int>(host.memory().load32(map.REG_SCREEN_HEIGHT));
        // The three points do not lie on one line, which a transform with six unknowns needs. A
        // 480 by 272 screen would give (96, 54), (384, 136) and (240, 218).
        const int targets[3][2] = {{sw / 5, sh / 5}, {sw - sw / 5, sh / 2}, {sw / 2, sh - sh / 5}};
        // The panel: raw = 3/2 screen + (40, -20), x and y exchanged.
        auto raw = [](int x, int y) { return std::pair<int, int>{y * 3 / 2 + 40, x * 3 / 2 - 20}; };
        // The command cannot finish without touches, so the run is cut off by an instruction
        // limit. 0xDEADBEEF is the place for the result and differs from both success and failure.
        host.execute({CMD_CALIBRATE, 0xDEADBEEF}, 100000);
        for (int i = 0; i < 3; ++i) {
            ASSERT_FALSE(host.idle()) << "waits for touch " << i;
            // The target shown: the last vertex of the list before its end.
            const uint32_t target = host.shownList()[5];
            // The vertex has x from bit 21 and y from bit 12: (96, 54) would be 0x8C036000.
            EXPECT_EQ(target, 0x80000000u | uint32_t(targets[i][0]) << 21 | uint32_t(targets[i][1]) << 12) << i;
            const auto [rx, ry] = raw(targets[i][0], targets[i][1]);
            // x goes in the upper half and y in the lower; the mask keeps the sign bits of a
            // negative y out of x.
            host.memory().store32(map.REG_TOUCH_POINT1_POSITION, uint32_t(rx) << 16 | (uint32_t(ry) & 0xFFFF));
            host.coprocessor().runInstructions(50000);
            // All ones means no touch. The firmware sees the release before the next target is
            // touched.
            host.memory().store32(map.REG_TOUCH_POINT1_POSITION, 0xFFFFFFFF);
            // After the first two touches the command goes on to its next target, so this runs to
            // its limit there, and the loop then checks that the firmware is still waiting.
            host.runUntilIdle(2000000);
        }
        ASSERT_TRUE(host.idle());
        // The batch was the first in the ring: the command is at offset 0 and its result at 4.
        EXPECT_EQ(host.memory().load32(map.RAM_COMMAND + 4), 1u) << "success";
        int32_t m[6];
        for (int i = 0; i < 6; ++i)
            m[i] = static_cast<int32_t>(host.memory().load32(map.REG_TOUCH_MATRIX_A + 4 * i));
        // These points are not the targets, so the transform is tried away from the places it was
        // computed from.
        for (auto [x, y] : {std::pair<int, int>{10, 10}, {200, 100}, {sw - 1, sh - 1}}) {
            const auto [rx, ry] = raw(x, y);
            // The coefficients are 16.16 fixed point. Undoing the panel gives x = (ry + 20) * 2 /
            // 3, so m[1] should be near 43691 and m[0] near 0. The sums are 64 bit, as a
            // coefficient times a coordinate can outgrow 32 bits, and the tolerance allows for the
            // raw values being whole numbers.
            EXPECT_NEAR((int64_t{m[0]} * rx + int64_t{m[1]} * ry + m[2]) / 65536.0, x, 1.5);
            EXPECT_NEAR((int64_t{m[3]} * rx + int64_t{m[4]} * ry + m[5]) / 65536.0, y, 1.5);
        }
        // Three touches in one place tell nothing: failure, the transform kept.
        host.execute({CMD_CALIBRATE, 0}, 100000);
        for (int i = 0; i < 3; ++i) {
            // The same raw point, (100, 100), for each of the three targets.
            host.memory().store32(map.REG_TOUCH_POINT1_POSITION, 0x00640064);
            host.coprocessor().runInstructions(50000);
            host.memory().store32(map.REG_TOUCH_POINT1_POSITION, 0xFFFFFFFF);
            host.runUntilIdle(2000000);
        }
        ASSERT_TRUE(host.idle());
        // The second command follows the first two words, at offset 8, so its result is at 12.
        EXPECT_EQ(host.memory().load32(map.RAM_COMMAND + 12), 0u) << "failure";
        EXPECT_EQ(static_cast<int32_t>(host.memory().load32(map.REG_TOUCH_MATRIX_A)), m[0]);
    }
}

// The screen shown, read back through the line snapshot as ARGB4.
TEST(FirmwareMedia, CaptureReadsTheScreenAsArgb4)
{
    for (int mode : {0x815, 0x810}) {
        SCOPED_TRACE(mode);
        EmulatorTarget chip(mode);
        const qb2xxemu::ChipMap& map = chip.map();
        const uint32_t w = chip.read32(map.REG_SCREEN_WIDTH), h = chip.read32(map.REG_SCREEN_HEIGHT);
        // The rectangle from (100, 50) to (199, 99) is drawn over a plain background. The swap
        // comes before the capture, as it is the screen shown that is read back.
        chip.send({CMD_LIST_START, D::clearRgb(0x405060), D::clear(true, true, true), D::rgb(0xA0C0E0), D::begin(9),
            D::vertexInt(100, 50), D::vertexInt(199, 99), D::end(), CMD_LIST_SWAP, CMD_CAPTURE, 0x10000});
        ASSERT_TRUE(chip.waitIdle());
        ASSERT_EQ(chip.read32(map.REG_RING_READ_OFFSET), chip.read32(map.REG_RING_WRITE_OFFSET))
            << chip.text(0x309800, 128);
        // Texels are two bytes, in rows of the screen width without padding; the mask drops the
        // neighbour that a 32 bit read brings along.
        auto at = [&](uint32_t x, uint32_t y) { return chip.read32(0x10000 + 2 * (y * w + x)) & 0xFFFF; };
        // The upper four bits of each channel with full alpha in front: 0x405060 becomes 0xF456,
        // and the rectangle's 0xA0C0E0 becomes 0xFACE.
        EXPECT_EQ(at(0, 0), 0xF456u);
        EXPECT_EQ(at(w - 1, h - 1), 0xF456u);
        EXPECT_EQ(at(150, 75), 0xFACEu);
        // Ten pixels left of the rectangle, in the same row as the sample inside it.
        EXPECT_EQ(at(90, 75), 0xF456u);
        // The capture has to leave the snapshot mode switched off again.
        EXPECT_EQ(chip.read32(map.REG_LINE_SNAPSHOT_MODE), 0u);
    }
}
