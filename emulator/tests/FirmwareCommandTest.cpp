// The built-in firmware, run instruction by instruction on the coprocessor
// against real chip memory, compared with the command-set model command by
// command, for every generation.
#include "FirmwareCommands.h"
#include "FirmwareRig.h"
#include "TestJpegEncoder.h"

#include <cmath>
#include <functional>

using namespace fw;
using qb2xxemu::Generation;

namespace {

// One mode for each generation, so a case from the table runs three times. 0x815 is the
// third-generation one, whose matrix words are encoded differently.
const int kModes[] = {0x815, 0x810, 0x800};

// One batch of ring words with a label for failure messages. A zero or marker word after a reading
// command is the slot its result is written to, so it must stay even though it looks like padding.
struct Case
{
    const char* name;
    std::function<std::vector<uint32_t>(FirmwareRig&)> batch; // may prepare memory first
};

// Byte i is seed + 37 * i + i / 8, cut to eight bits: seed 3 gives 3, 40, 77 and, at i = 8, 44.
// The i / 8 term keeps the sequence from repeating every 256 bytes, so data copied from the wrong
// place shows.
std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 37 + (i >> 3));
    return bytes;
}

// Red rises with x and green with y, reaching 255 at x = 40 and y = 30; gradient(20, 15) is
// 0x7F7F69. In taller pictures green passes 255 and its upper bits are ORed into red, so colours
// are compared with this function only for a 40 by 30 picture.
uint32_t gradient(int x, int y)
{
    return static_cast<uint32_t>((x * 255 / 40) << 16 | (y * 255 / 30) << 8 | ((x + y) * 3 & 0xFF));
}

// The file travels in the ring right behind the command, followed by two queries about the loaded
// image. A size such as 41 by 30 leaves the last 16-pixel blocks of a 4:2:0 file partly filled on
// the right and at the bottom.
std::vector<uint32_t> imageBatch(uint32_t ptr, uint32_t options, int w, int h, TestJpegEncoder::Options jpeg)
{
    std::vector<uint32_t> b = {CMD_LIST_START, CMD_LOAD_IMAGE, ptr, options};
    const std::vector<uint32_t> file = TestJpegEncoder::toWords(TestJpegEncoder::encode(w, h, gradient, jpeg));
    b.insert(b.end(), file.begin(), file.end());
    // LoadedImageShowsThePicture finds the result slots by counting back six words from the end,
    // so these must stay the last six.
    b.insert(b.end(), {CMD_GET_PROPERTIES, 0, 0, 0, CMD_GET_POINTER, 0});
    return b;
}

TestJpegEncoder::Options jpegOptions(TestJpegEncoder::Layout layout, int restart = 0)
{
    TestJpegEncoder::Options o;
    o.layout = layout;
    o.restartInterval = restart;
    // Files with restart markers also carry a comment segment, which the decoder has to skip.
    o.comment = restart != 0;
    return o;
}

const std::vector<Case>& cases()
{
    using Layout = TestJpegEncoder::Layout;
    // Built once and shared by both table tests. The second one runs the cases in this order on
    // one rig, so a case there meets the memory and state its predecessors left.
    static const std::vector<Case> all = {
        {"display-list words and list start",
            [](FirmwareRig&) {
                // One word is written ahead of the list start, so the start has to go back to the
                // beginning of a list that is not empty.
                return std::vector<uint32_t>{
                    0x02123456, CMD_LIST_START, 0x02000000, 0x26000007, 0x04FF8000, 0x00000000};
            }},
        {"list swap",
            [](FirmwareRig&) {
                return std::vector<uint32_t>{CMD_LIST_START, 0x02102030, 0, CMD_LIST_SWAP};
            }},
        {"interrupt without a wait",
            [](FirmwareRig& rig) {
                // A wait of 0 must finish without the chip clock moving;
                // InterruptWaitsForTheChipClock covers a real wait.
                rig.write32(rig.map().REG_INTERRUPT_ENABLE, 1);
                return std::vector<uint32_t>{CMD_INTERRUPT, 0, CMD_STOP};
            }},
        {"text in the ROM fonts",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                int y = 0;
                // Sixteen fonts 30 lines apart end at y = 450, still inside the integer vertex
                // range.
                for (int font = 16; font < 32; ++font, y += 30)
                    text(b, 5, y, font, 0, "Font " + std::to_string(font) + ": AaWq!");
                return b;
            }},
        {"text options",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                // The last two combine right alignment with centring, once on the other axis and
                // once on the same one, where firmware and model must settle the conflict alike.
                const uint32_t options[] = {0, OPTION_CENTER_X, OPTION_CENTER_Y, OPTION_CENTER, OPTION_RIGHT_X,
                    OPTION_RIGHT_X | OPTION_CENTER_Y, OPTION_RIGHT_X | OPTION_CENTER_X};
                for (uint32_t o : options)
                    text(b, 240, 136, 28, o, "Centred?");
                return b;
            }},
        {"text beyond the integer vertex range",
            [](FirmwareRig&) {
                // An integer vertex has nine bits a coordinate, 0 to 511. The first string starts
                // at 490 and passes 511 partway, so the firmware has to change to fractional
                // vertices in the middle of a text; negative positions need them too.
                std::vector<uint32_t> b = {CMD_LIST_START};
                text(b, 490, 100, 23, 0, "crosses x 511");
                text(b, 20, 505, 20, 0, "below y 511");
                text(b, -12, -5, 26, 0, "left and above");
                text(b, 700, 300, 31, OPTION_RIGHT_X, "wide");
                return b;
            }},
        {"text strings of every length, odd characters, no font",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                // Lengths 0 to 9 put the end of the string at each of the four places in a 32-bit
                // word at least twice.
                for (int n = 0; n <= 9; ++n)
                    text(b, 0, 20 * n, 21, 0, std::string("abcdefghij").substr(0, n));
                // Control characters and bytes above 0x7F, which must not be sign-extended. The
                // space is needed after \xA9, since a hex escape takes in all hex digits that
                // follow.
                text(b, 0, 0, 18, 0, "\x01\x7F\x80\xC3\xA9 ~");
                text(b, 10, 10, 3, OPTION_CENTER, "handle 3 has no font");
                // 48 has the same low five bits as 16.
                text(b, 10, 10, 16 + 32, 0, "font number wraps");
                return b;
            }},
        {"numbers",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                number(b, 10, 10, 26, 0, 0);
                number(b, 10, 40, 26, 0, 1234567890);
                // Without the signed option this is 4294967295, the longest number to print, not
                // -1.
                number(b, 10, 70, 26, 0, 0xFFFFFFFF);
                number(b, 10, 100, 27, OPTION_SIGNED, static_cast<uint32_t>(-42));
                // -2147483648 has no positive counterpart in 32 bits, so plain negation does not
                // yield its digits as a signed value.
                number(b, 10, 130, 27, OPTION_SIGNED, 0x80000000);
                number(b, 400, 200, 28, OPTION_CENTER | OPTION_SIGNED, 7);
                number(b, 600, 240, 29, OPTION_RIGHT_X, 99);
                return b;
            }},
        {"buttons and colours",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                button(b, 10, 10, 120, 40, 27, 0, "Shaded");
                // The first button uses the default colours, the next ones these. The highlight
                // has its top byte set, which must not leak into the command byte of a list word.
                b.insert(
                    b.end(), {CMD_FORE_COLOR, 0x00AA3300, CMD_BACK_COLOR, 0x112233, CMD_HIGHLIGHT_COLOR, 0xFF80FF80});
                button(b, 140, 10, 120, 40, 27, OPTION_FLAT, "Flat");
                button(b, 300, 100, 5, 4, 16, 0, "tiny");
                button(b, 500, 480, 100, 30, 20, 0, "Off the integer range");
                // An empty label on a button that starts left of the screen.
                button(b, -20, 2, 60, 7, 18, OPTION_FLAT, "");
                return b;
            }},
        {"stop",
            [](FirmwareRig&) {
                // Stop does not halt the coprocessor: the commands behind it are still read.
                return std::vector<uint32_t>{CMD_STOP, CMD_LIST_START, CMD_STOP};
            }},
        {"memory CRC",
            [](FirmwareRig& rig) {
                // 5000 bytes cover the longest span, 4096 bytes from 0x1003. The lengths try an
                // odd tail, an unaligned start, nothing, less than a word and exactly one word.
                rig.poke(0x1000, pattern(5000, 3));
                return std::vector<uint32_t>{CMD_MEM_CRC, 0x1000, 13, 0, CMD_MEM_CRC, 0x1003, 4096, 0, CMD_MEM_CRC,
                    0x1001, 0, 0, CMD_MEM_CRC, 0x1002, 3, 0, CMD_MEM_CRC, 0x1004, 4, 0};
            }},
        {"register read",
            [](FirmwareRig& rig) {
                // The clock register's address depends on the generation, so it comes from the
                // map. The other address is not a multiple of four, and its slot starts as
                // 0xDEADBEEF so that a missing result shows.
                rig.poke(0x2000, pattern(8, 9));
                const uint32_t clock = rig.map().REG_SYSTEM_CLOCK_HZ;
                return std::vector<uint32_t>{CMD_REG_READ, clock, 0, CMD_REG_READ, 0x2001, 0xDEADBEEF};
            }},
        {"memory write",
            [](FirmwareRig&) {
                // The length counts bytes but the data fills whole words: 0 bytes take none, 3
                // take one and 9 take three, where just the low byte 0x99 of the last belongs to
                // the data. The list start at the end runs only if the firmware has stepped over
                // the right number of words.
                return std::vector<uint32_t>{CMD_MEM_WRITE, 0x3000, 0, CMD_MEM_WRITE, 0x3001, 3, 0x00C0FFEE,
                    CMD_MEM_WRITE, 0x3010, 9, 0x44332211, 0x88776655, 0x77777799, CMD_MEM_WRITE, 0x3022, 4, 0xA1B2C3D4,
                    CMD_LIST_START, 0x02030405};
            }},
        {"memory set and zero",
            [](FirmwareRig& rig) {
                // The pattern beneath gives known bytes on both sides of each range, so a write
                // that runs too far is visible.
                rig.poke(0x4000, pattern(200, 1));
                return std::vector<uint32_t>{CMD_MEM_SET, 0x4001, 0x1234AB, 70, CMD_MEM_ZERO, 0x4050, 33, CMD_MEM_SET,
                    0x40A0, 0x7F, 0, CMD_MEM_ZERO, 0x40B3, 1};
            }},
        {"memory copy, also overlapping",
            [](FirmwareRig& rig) {
                // The second copy moves data up by 17 bytes within itself, where copying from the
                // front would read bytes already overwritten; the third moves down by 3, where
                // copying from the back would. The others are a copy onto itself and one of length
                // 0.
                rig.poke(0x5000, pattern(600, 7));
                return std::vector<uint32_t>{CMD_MEM_COPY, 0x6000, 0x5000, 101, CMD_MEM_COPY, 0x5011, 0x5000, 203,
                    CMD_MEM_COPY, 0x5100, 0x5103, 150, CMD_MEM_COPY, 0x5200, 0x5200, 10, CMD_MEM_COPY, 0x6100, 0x5000,
                    0};
            }},
        {"list append",
            [](FirmwareRig& rig) {
                std::vector<uint8_t> words;
                // Stores each word low byte first, the order in which the chip's memory holds it.
                for (uint32_t w : {0x02AABBCCu, 0x04123456u, 0x22000000u, 0x23000000u})
                    for (int i = 0; i < 4; ++i)
                        words.push_back(static_cast<uint8_t>(w >> (8 * i)));
                rig.poke(0x7000, words);
                // 16 bytes are four list words. 7 is no whole number of words and 0 is none at
                // all, and firmware and model must treat both alike.
                return std::vector<uint32_t>{CMD_LIST_START, 0x26000007, CMD_LIST_APPEND, 0x7000, 16, CMD_LIST_APPEND,
                    0x7004, 7, CMD_LIST_APPEND, 0x7000, 0};
            }},
        {"get pointer before any image",
            [](FirmwareRig&) {
                // Nonzero slots show whether a result was written. The case has to stay ahead of
                // the image cases, because on the shared rig an earlier image would leave a
                // pointer behind.
                return std::vector<uint32_t>{CMD_GET_POINTER, 0x55555555, CMD_GET_PROPERTIES, 1, 2, 3};
            }},
        {"load a 4:2:0 image",
            [](FirmwareRig&) { return imageBatch(0x10000, 0, 41, 30, jpegOptions(Layout::Yuv420)); }},
        {"load a 4:2:2 image in L8 with restarts",
            [](FirmwareRig&) { return imageBatch(0x20001, OPTION_MONO, 37, 19, jpegOptions(Layout::Yuv422, 2)); }},
        {"load a 4:4:4 image without list entries",
            [](FirmwareRig&) { return imageBatch(0x30000, OPTION_NO_LIST, 24, 17, jpegOptions(Layout::Yuv444, 1)); }},
        {"load a grey image", [](FirmwareRig&) { return imageBatch(0x40000, 0, 9, 70, jpegOptions(Layout::Grey, 3)); }},
        {"matrix commands",
            [](FirmwareRig&) {
                // Values have 16 fraction bits: the first translation is 16.5 and -16, the scale
                // 1.5 and 0.5. Angles count 65536 to the full turn, so 0x2000 is an eighth. Each
                // matrix get is followed by six result slots.
                return std::vector<uint32_t>{CMD_LIST_START, CMD_MATRIX_GET, 0, 0, 0, 0, 0, 0, CMD_MATRIX_APPLY,
                    CMD_MATRIX_TRANSLATE, 0x00108000, 0xFFF00000, CMD_MATRIX_ROTATE, 0x2000, CMD_MATRIX_SCALE, 0x18000,
                    0x8000, CMD_MATRIX_GET, 0, 0, 0, 0, 0, 0, CMD_MATRIX_APPLY, CMD_MATRIX_ROTATE, 0xC123,
                    CMD_MATRIX_TRANSLATE, 0x20000, 0x30000, CMD_MATRIX_APPLY, CMD_MATRIX_IDENTITY, CMD_MATRIX_GET, 0, 0,
                    0, 0, 0, 0};
            }},
        {"matrix rotations round the circle and extreme scales",
            [](FirmwareRig&) {
                std::vector<uint32_t> b = {CMD_LIST_START};
                // The step of 3889 gives 17 angles that miss the even fractions of a turn apart
                // from 0. Starting from the identity each time keeps rounding errors from adding
                // up.
                for (uint32_t angle = 0; angle < 0x10000; angle += 0x0F31) {
                    b.insert(b.end(),
                        {CMD_MATRIX_IDENTITY, CMD_MATRIX_ROTATE, angle, CMD_MATRIX_APPLY, CMD_MATRIX_GET, 0, 0, 0, 0, 0,
                            0});
                }
                // Scales of 1/16 and 64, then a scale of 0, which leaves a matrix without an
                // inverse although applying it writes the inverse.
                b.insert(b.end(),
                    {CMD_MATRIX_IDENTITY, CMD_MATRIX_SCALE, 0x1000, 0x400000, CMD_MATRIX_APPLY, CMD_MATRIX_SCALE, 0,
                        0x10000, CMD_MATRIX_APPLY, CMD_MATRIX_GET, 0, 0, 0, 0, 0, 0});
                return b;
            }},
        {"fonts from RAM, the ROM and reset",
            [](FirmwareRig& rig) {
                // A font block in RAM_G whose glyphs are those of ROM font 20.
                const uint32_t table = rig.load32(rig.map().ROM_FONT_TABLE_ADDRESS);
                // The table starts with font 16 and has 148 bytes for each font, so font 20 is at
                // 4 * 148.
                const std::vector<uint8_t> block = rig.target->bytes(table + 4 * 148, 148);
                rig.poke(0x8000, block);
                std::vector<uint32_t> b = {CMD_LIST_START, CMD_FONT_SET, 5, 0x8000};
                text(b, 10, 10, 5, 0, "RAM font");
                // The first character is given as 32 here, and the text ends in \x1F, one below
                // it.
                b.insert(b.end(), {CMD_FONT_SET_FIRST, 6, 0x8000, 32});
                text(b, 10, 40, 6, 0, "first 32 \x1F");
                b.insert(b.end(), {CMD_FONT_ROM, 7, 31});
                text(b, 10, 70, 7, OPTION_CENTER_Y, "ROM 31");
                // Handle 20 is pointed at ROM font 16 and handle 8 at no font. The reset further
                // down has to undo the first and also drop the RAM font of handle 5.
                b.insert(b.end(), {CMD_FONT_ROM, 20, 16, CMD_FONT_SET, 8, 0});
                text(b, 10, 100, 20, 0, "20 is 16 now");
                text(b, 10, 130, 8, 0, "none");
                b.push_back(CMD_RESET_STATE);
                text(b, 10, 160, 20, 0, "20 again");
                text(b, 10, 190, 5, 0, "5 none");
                return b;
            }},
        {"bitmap set",
            [](FirmwareRig&) {
                // The list's size word has nine bits a side, up to 511. Sizes such as 1000, 600
                // and 2048 go past that and test how the rest is carried.
                return std::vector<uint32_t>{CMD_LIST_START, CMD_BITMAP_SET, 0x1000, pair(7, 100), 60, CMD_BITMAP_SET,
                    0x2001, pair(1, 13), 7, CMD_BITMAP_SET, 0x3000, pair(2, 1000), 600, CMD_BITMAP_SET, 0x4000,
                    pair(17, 9), 9, CMD_BITMAP_SET, 0x5000, pair(9, 100), 30, CMD_BITMAP_SET, 0x5000, pair(10, 100), 30,
                    CMD_BITMAP_SET, 0x6000, pair(0x93B7, 36), 49, CMD_BITMAP_SET, 0x7000, pair(0x93BD, 100), 100,
                    CMD_BITMAP_SET, 0x9FFFFF, pair(3, 2048), 2047};
            }},
        {"display-list overflow",
            [](FirmwareRig& rig) {
                // One word more than the 2048 the list holds, so the overflow happens inside a
                // single append and the stop behind it is not reached.
                std::vector<uint8_t> words(4 * 2049);
                for (size_t i = 0; i < words.size(); i += 4)
                    words[i + 3] = 0x02; // CLEAR_RGB words
                rig.poke(0x10000, words);
                return std::vector<uint32_t>{CMD_LIST_START, CMD_LIST_APPEND, 0x10000, 4 * 2049, CMD_STOP};
            }},
        {"unknown command",
            [](FirmwareRig&) {
                // The word behind the unknown number must be left alone, as nothing runs after a
                // fault.
                return std::vector<uint32_t>{CMD_LIST_START, 0x02000000, 0xFFFFFF99, 1};
            }},
        {"unknown command inside the table",
            [](FirmwareRig&) {
                return std::vector<uint32_t>{CMD_STOP, 0xFFFFFF35};
            }},
        {"ROM font slot out of range",
            [](FirmwareRig&) {
                // The ROM fonts begin at 16, so 15 is the nearest number below them.
                return std::vector<uint32_t>{CMD_FONT_ROM, 3, 15};
            }},
        {"malformed image",
            [](FirmwareRig&) {
                // The bytes are FF D8, the start marker of a JPEG file, then zeros where the next
                // marker should be, then the end marker FF D9.
                return std::vector<uint32_t>{CMD_LOAD_IMAGE, 0, 0, 0x0000D8FF, 0x1234D9FF};
            }},
    };
    return all;
}

} // namespace

TEST(FirmwareCommands, EveryCommandMatchesTheModel)
{
    for (const Case& c : cases()) {
        for (int mode : kModes) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            // A new rig for each case and mode, so no case depends on another.
            FirmwareRig rig(mode);
            // Must be called before the run, because the case may fill memory or set registers
            // while it builds the words.
            const std::vector<uint32_t> batch = c.batch(rig);
            rig.run(batch);
            rig.expectSame(c.name);
        }
    }
}

// The same table on the coprocessor thread of running emulators, one per
// generation, batch after batch (a fault is followed by a reset).
TEST(FirmwareCommands, EveryCommandMatchesTheModelOnTheEmulatorsThread)
{
    for (int mode : kModes) {
        // One rig serves the whole table, so state carried from batch to batch is compared as
        // well.
        FirmwareRig rig(mode, FirmwareRig::On::Emulator);
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            const std::vector<uint32_t> batch = c.batch(rig);
            rig.run(batch);
            rig.expectSame(c.name);
            // The comparison above comes first, since it covers the faulted state too. Without the
            // reset the coprocessor would ignore the remaining cases.
            if (rig.model.faulted())
                rig.reset();
        }
    }
}

// Expectations worked out by hand, independent of the model.
TEST(FirmwareCommands, TextNumberAndMatrixWordsAsWorkedOut)
{
    for (int mode : kModes) {
        SCOPED_TRACE(mode);
        FirmwareRig rig(mode);
        // Font 16 is 8 pixels to a character; 'A' and 'B' at (10, 20), then
        // "7" right-aligned at x 600 (fractional vertex, cell and position).
        std::vector<uint32_t> b = {CMD_LIST_START};
        text(b, 10, 20, 16, 0, "AB");
        number(b, 600, 30, 16, OPTION_RIGHT_X, 7);
        rig.run(b);
        // x is at bit 21, y at bit 12, the font at bit 7 and the character at bit 0. 'B' follows
        // at 10 + 8 = 18.
        const uint32_t vertexA = 0x80000000u | 10u << 21 | 20u << 12 | 16u << 7 | 'A';
        const uint32_t vertexB = 0x80000000u | 18u << 21 | 20u << 12 | 16u << 7 | 'B';
        // The digit is 8 wide, so right-aligned at 600 it starts at 592, past 511. The fractional
        // vertex counts sixteenths of a pixel and has no room for a character, which therefore
        // goes ahead in a word of its own, 0x06000037 for '7'.
        const uint32_t fractional7 = 0x40000000u | (592u * 16) << 15 | 30u * 16;
        EXPECT_EQ(rig.listWords(),
            (std::vector<uint32_t>{0x22000000, 0x05000010, 0x1F000001, vertexA, vertexB, 0x21000000, 0x23000000,
                0x22000000, 0x05000010, 0x1F000001, 0x06000037, fractional7, 0x21000000, 0x23000000}));
        // A quarter turn: [0 -1; 1 0]; its inverse [0 1; -1 0] as entries.
        rig.run({CMD_LIST_START, CMD_MATRIX_ROTATE, 0x4000, CMD_MATRIX_GET, 0, 0, 0, 0, 0, 0, CMD_MATRIX_APPLY});
        // The batch words 0 to 3 are the start, the rotation, its angle and the get, so the six
        // slots are words 4 to 9. This checks the model's results against the hand-worked matrix;
        // the loop below checks the firmware's in the ring, from byte 16 on.
        EXPECT_EQ(std::vector<uint32_t>(rig.expected.begin() + 4, rig.expected.begin() + 10),
            (std::vector<uint32_t>{0, 0xFFFF0000, 0, 0x10000, 0, 0}));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(rig.ringWord(rig.first + 16 + 4 * i), rig.expected[4 + i]);
        const bool third = rig.generation() == Generation::Third;
        // In the third generation 1.0 is 0x8000 with bit 17 set to mark that scale, and -1.0 is
        // 0x18000 in 17-bit two's complement, giving 0x38000. In the others 1.0 is 0x100 and -1.0
        // is 0x1FF00.
        const std::vector<uint32_t> apply = third
            ? std::vector<uint32_t>{0x15020000, 0x16028000, 0x17000000, 0x18038000, 0x19020000, 0x1A000000}
            : std::vector<uint32_t>{0x15000000, 0x16000100, 0x17000000, 0x1801FF00, 0x19000000, 0x1A000000};
        EXPECT_EQ(rig.listWords(), apply);
        // The CRC-32 check value.
        rig.poke(0x100, {'1', '2', '3', '4', '5', '6', '7', '8', '9'});
        rig.run({CMD_MEM_CRC, 0x100, 9, 0});
        EXPECT_EQ(rig.ringWord(rig.first + 12), 0xCBF43926u);
    }
}

TEST(FirmwareCommands, RotationFollowsTheSine)
{
    FirmwareRig rig(0x815);
    // Steps of 2621 give 26 angles from 0 to 65525, almost a full turn.
    for (uint32_t angle = 0; angle < 0x10000; angle += 0x0A3D) {
        rig.run({CMD_MATRIX_IDENTITY, CMD_MATRIX_ROTATE, angle, CMD_MATRIX_GET, 0, 0, 0, 0, 0, 0});
        const double radians = angle * 2 * M_PI / 65536;
        // The first of the six slots is word 4 of the batch, byte 16, and holds the cosine; the
        // fourth, byte 28, holds the sine. The cast to a signed type is needed for the negative
        // halves of the turn.
        const auto a = static_cast<int32_t>(rig.ringWord(rig.first + 16));
        const auto d = static_cast<int32_t>(rig.ringWord(rig.first + 28));
        EXPECT_NEAR(a, std::cos(radians) * 65536, 2.0) << angle;
        EXPECT_NEAR(d, std::sin(radians) * 65536, 2.0) << angle;
    }
}

// The decoded image, read back, is the picture that was encoded.
TEST(FirmwareCommands, LoadedImageShowsThePicture)
{
    using Layout = TestJpegEncoder::Layout;
    for (int mode : {0x815, 0x810}) {
        for (Layout layout : {Layout::Yuv420, Layout::Yuv422, Layout::Yuv444, Layout::Grey}) {
            FirmwareRig rig(mode);
            // Restart markers in two of the layouts.
            TestJpegEncoder::Options o = jpegOptions(layout,
                layout == Layout::Yuv422     ? 1
                    : layout == Layout::Grey ? 2
                                             : 0);
            // High quality keeps the loss from encoding small, so the error bound below mostly
            // measures the decoder.
            o.quality = 95;
            rig.run(imageBatch(0x1000, 0, 40, 30, o));
            // Equal offsets mean the whole file was consumed; the checks below would mean little
            // after a fault.
            ASSERT_EQ(rig.readOffset(), rig.writeOffset());
            // The list shows the bitmap at 0x1000 with 80 bytes to a line, 40 pixels of two bytes,
            // and a size of 40 by 30.
            EXPECT_EQ(rig.listWords(),
                (std::vector<uint32_t>{
                    0x01001000, 0x07380000u | 80u << 9 | 30u, 0x28000000, 0x08000000u | 40u << 9 | 30u, 0x29000000}));
            // Index of the properties command: its slots are the next three words, the pointer
            // command is at +4 and its slot at +5. The pointer is the end of the pixels, 0x1000 +
            // 2400 = 0x1960.
            const size_t props = rig.expected.size() - 6;
            EXPECT_EQ(rig.ringWord(rig.first + 4 * static_cast<uint32_t>(props + 1)), 0x1000u);
            EXPECT_EQ(rig.ringWord(rig.first + 4 * static_cast<uint32_t>(props + 2)), 40u);
            EXPECT_EQ(rig.ringWord(rig.first + 4 * static_cast<uint32_t>(props + 3)), 30u);
            EXPECT_EQ(rig.ringWord(rig.first + 4 * static_cast<uint32_t>(props + 5)), 0x1000u + 40 * 30 * 2);
            double error = 0;
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x) {
                    // Two bytes a pixel: the cast keeps the low half of the word, which is the
                    // pixel at this address.
                    const uint16_t p = static_cast<uint16_t>(rig.load32(0x1000 + 2 * (y * 40 + x)));
                    const uint32_t want = gradient(x, y);
                    int r = (want >> 16) & 0xFF, g = (want >> 8) & 0xFF, b = want & 0xFF;
                    // A grey file keeps only the brightness, so all three channels are compared
                    // with the weighted sum.
                    if (layout == Layout::Grey)
                        r = g = b = static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b);
                    // Widens the 5, 6 and 5 bits back to eight. The dropped low bits alone can
                    // cost 7, as 255 comes back as 248.
                    error += std::abs(((p >> 11) << 3) - r) + std::abs(((p >> 5 & 63) << 2) - g)
                        + std::abs(((p & 31) << 3) - b);
                }
            }
            EXPECT_LT(error / (40 * 30 * 3), 12.0) << "mean channel error, layout " << static_cast<int>(layout);
        }
    }
}

TEST(FirmwareRing, BatchesWrapTheRingAndOutgrowIt)
{
    const std::pair<int, FirmwareRig::On> runs[]
        = {{0x815, FirmwareRig::On::Steps}, {0x810, FirmwareRig::On::Steps}, {0x800, FirmwareRig::On::Steps},
            {0x815, FirmwareRig::On::Emulator}, {0x810, FirmwareRig::On::Emulator}, {0x800, FirmwareRig::On::Emulator}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.first);
        FirmwareRig rig(run.first, run.second);
        // Move the offsets near the end of the ring, then a batch that wraps.
        rig.run(std::vector<uint32_t>(0x3F0, CMD_STOP));
        // 0x3F0 words of four bytes are 0xFC0, which leaves 64 bytes up to 0x1000. The next 14
        // words take 56 of them, so the text command is the one that crosses the end.
        ASSERT_EQ(rig.readOffset(), 0xFC0u);
        std::vector<uint32_t> b = {CMD_LIST_START, CMD_MEM_WRITE, 0x100, 40};
        for (uint32_t i = 0; i < 10; ++i)
            b.push_back(0x01010101u * i);
        text(b, 10, 10, 24, 0, "wraps round the ring");
        b.insert(b.end(), {CMD_MEM_CRC, 0x100, 40, 0});
        rig.run(b);
        rig.expectSame("a batch across the end of the ring");
        // A smaller offset than before proves that the reading went round.
        EXPECT_LT(rig.readOffset(), 0xFC0u);
        // A memory write of 12 KB: the host writes as the firmware frees space.
        std::vector<uint8_t> data = pattern(12000, 5);
        std::vector<uint32_t> big = {CMD_MEM_WRITE, 0x2000, 12000};
        const std::vector<uint32_t> words = TestJpegEncoder::toWords(data);
        big.insert(big.end(), words.begin(), words.end());
        big.insert(big.end(), {CMD_MEM_CRC, 0x2000, 12000, 0});
        rig.run(big);
        rig.expectSame("a batch larger than the ring");
        // Compares memory with the source data itself, so an error shared by firmware and model
        // would still show.
        EXPECT_EQ(rig.target->bytes(0x2000, data.size()), data);
    }
}

TEST(FirmwareFaults, OverflowAndUnknownCommandsFaultAndAResetRecovers)
{
    for (int mode : kModes) {
        SCOPED_TRACE(mode);
        FirmwareRig rig(mode);
        // 2048 words fill the list exactly; one more is an overflow.
        std::vector<uint32_t> fill = {CMD_LIST_START};
        for (int i = 0; i < 2048; ++i)
            fill.push_back(0x02000000u | static_cast<uint32_t>(i));
        rig.run(fill);
        rig.expectSame("a full list");
        ASSERT_FALSE(rig.faulted());
        rig.run({0x02ABCDEF});
        rig.expectSame("one word too many");
        ASSERT_TRUE(rig.faulted());
        EXPECT_EQ(rig.errorMessage(), "Display list overflow");
        // Offsets in the ring advance by whole words, so 0xFFF cannot be a normal position and
        // marks the fault.
        EXPECT_EQ(rig.readOffset(), 0xFFFu);

        // Nothing runs until the host resets the coprocessor.
        const uint32_t list = rig.listOffset();
        // Written past rig.run, straight into the ring. The list is full, so a list start that did
        // run would move the list offset, which is compared below.
        rig.host().memory().hostWrite32(rig.map().RAM_COMMAND, CMD_LIST_START);
        rig.host().memory().hostWrite32(rig.map().REG_RING_WRITE_OFFSET, 4);
        rig.host().coprocessor().runInstructions(100000);
        EXPECT_TRUE(rig.faulted());
        EXPECT_EQ(rig.listOffset(), list);

        rig.reset();
        // Equal offsets mean an empty ring: the command written above must not run after the
        // reset.
        EXPECT_EQ(rig.readOffset(), rig.writeOffset());
        std::vector<uint32_t> after = {CMD_LIST_START};
        text(after, 1, 2, 22, 0, "back again");
        rig.run(after);
        rig.expectSame("after the reset");

        // An unknown command, by number past the table and inside it.
        for (uint32_t unknown : {0xFFFFFFFEu, 0xFFFFFF4Bu, 0xFFFFFF03u}) {
            rig.run({CMD_LIST_START, unknown, CMD_STOP});
            EXPECT_TRUE(rig.faulted());
            EXPECT_EQ(rig.errorMessage(), "Unknown command");
            rig.reset();
        }
        rig.run({CMD_LIST_START, 0x02000001});
        // The full comparison after three more faults shows that the resets have left nothing of
        // them behind.
        rig.expectSame("after the last reset");
    }
}

TEST(FirmwareCommands, InterruptWaitsForTheChipClock)
{
    for (int mode : {0x815, 0x800}) {
        FirmwareRig rig(mode);
        qb2xxemu::Memory& memory = rig.host().memory();
        const qb2xxemu::ChipMap& map = rig.map();
        memory.hostWrite32(map.REG_INTERRUPT_ENABLE, 1);
        // The number of instructions is limited because the command cannot finish while the clock
        // stands still.
        rig.host().execute({CMD_INTERRUPT, 3}, 20000);
        EXPECT_FALSE(rig.host().idle()) << "waits while the clock stands";
        EXPECT_EQ(memory.load32(map.REG_INTERRUPT_FLAGS) & 0x20, 0u);
        const uint32_t ticksPerMs = memory.load32(map.REG_SYSTEM_CLOCK_HZ) / 1000;
        // A millisecond of chip clock at a time: done after the third.
        for (int ms = 1; ms <= 3; ++ms) {
            // Checked before the clock moves on, so in the last round it says that two
            // milliseconds are not enough.
            EXPECT_FALSE(rig.host().idle()) << ms;
            // The test moves the clock by hand, which makes the wait exact and independent of real
            // time.
            memory.store32(map.REG_TICK_COUNTER, memory.load32(map.REG_TICK_COUNTER) + ticksPerMs);
            rig.host().coprocessor().runInstructions(5000);
        }
        EXPECT_TRUE(rig.host().idle());
        EXPECT_EQ(memory.load32(map.REG_INTERRUPT_FLAGS) & 0x20, 0x20u);
    }
}

TEST(FirmwareImages, FitTheirProgramMemory)
{
    for (int mode : {0x815, 0x810, 0x800, 0x801}) {
        FirmwareHost host(mode);
        const size_t size = host.coprocessor().programSize();
        size_t used = size;
        // Steps back over the zeros at the end to the last word in use; the test for 0 keeps the
        // index in range if the memory is all zero.
        while (used > 0 && host.coprocessor().program()[used - 1] == 0)
            --used;
        EXPECT_GT(used, 1000u) << std::hex << mode;
        // Strictly less: an image that filled the last word could not be told from one that had
        // been cut off.
        EXPECT_LT(used, size) << std::hex << mode;
    }
}
