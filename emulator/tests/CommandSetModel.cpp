/*
 * Interprets batches of coprocessor words in software: a word is either a command code or a
 * display-list word, and the latter is appended to RAM_DL. start() prepares the state, then run()
 * walks a batch; command handlers pull their parameters from the same batch with next() and write
 * answers back into it through result(). Colours, fonts, matrix, list position and image
 * properties carry over from one batch to the next. A handler reports an error by throwing a
 * Fault, which run() catches, stores as text in chip memory, and remembers so that later batches
 * are ignored until start() runs again.
 */
#include "CommandSetModel.h"

#include "FirmwareCommands.h"

#include <zlib.h>

#include <cmath>

using qb2xxemu::Generation;

namespace {

// Display-list words.
constexpr uint32_t DL_BITMAP_ADDRESS = 0x01000000;
constexpr uint32_t DL_DRAW_RGB = 0x04000000;
constexpr uint32_t DL_BITMAP_HANDLE = 0x05000000;
constexpr uint32_t DL_BITMAP_CELL = 0x06000000;
constexpr uint32_t DL_BITMAP_FORMAT = 0x07000000;
constexpr uint32_t DL_BITMAP_EXTENT = 0x08000000;
constexpr uint32_t DL_LINE_THICKNESS = 0x0E000000;
constexpr uint32_t DL_DRAW_ALPHA = 0x10000000;
constexpr uint32_t DL_BITMAP_MATRIX_A = 0x15000000; // B to F follow
constexpr uint32_t DL_BEGIN_BITMAPS = 0x1F000001;
constexpr uint32_t DL_BEGIN_RECTANGLES = 0x1F000009;
constexpr uint32_t DL_PRIMITIVE_END = 0x21000000;
constexpr uint32_t DL_STATE_PUSH = 0x22000000;
constexpr uint32_t DL_STATE_POP = 0x23000000;
constexpr uint32_t DL_BITMAP_FORMAT_HIGH = 0x28000000;
constexpr uint32_t DL_BITMAP_EXTENT_HIGH = 0x29000000;
constexpr uint32_t DL_BITMAP_FORMAT_EXT = 0x2E000000;
constexpr uint32_t DL_BITMAP_CHANNEL_ORDER = 0x2F000000;
constexpr uint32_t DL_VERTEX_FRACTIONAL = 0x40000000;
constexpr uint32_t DL_VERTEX_INTEGER = 0x80000000;

// In bytes, so the last word of the list sits at offset 0x1FFC.
constexpr uint32_t RAM_DL_SIZE = 0x2000;
constexpr uint32_t TEXT_BUFFER_WORDS = 1024;

// The 16.16 product: bits 16 to 47 of the signed 64-bit product.
int32_t fx(int32_t a, int32_t b)
{
    // The product is formed in 64 bits so that it cannot overflow, and the result rounds toward
    // minus infinity. 1.5 times 2: 0x18000 * 0x20000 = 0x300000000, shifted right 16 gives
    // 0x30000, which is 3.0.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{a} * b) >> 16));
}

// The 2.30 product as the firmware forms it: the high word, shifted left 2.
int32_t q30(int32_t a, int32_t b)
{
    // Because the shift left comes after the low word is dropped, the lowest two bits of the
    // result are zero. A full 64-bit shift by 30 would keep them and give different last digits.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{a} * b) >> 32) << 2);
}

// Signed 16.16 division rounded toward zero, saturating.
int32_t fxDivide(int32_t n, int32_t d)
{
    const bool negative = ((n ^ d) & 0x80000000) != 0;
    // Negating as unsigned keeps the most negative value defined: its magnitude is 0x80000000,
    // which the next test lowers to 0x7FFFFFFF.
    uint32_t magnitudeD = d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
    if (magnitudeD & 0x80000000u)
        magnitudeD = 0x7FFFFFFF;
    const uint32_t magnitudeN = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    const uint32_t hi = magnitudeN >> 16;
    uint32_t q;
    // This test holds only if the quotient fits in 32 bits, and it fails for a zero divisor, so
    // the division below cannot trap; both cases saturate instead. 1.0 / 2.0: the dividend is
    // 0x10000 << 16 = 0x100000000, and divided by 0x20000 it gives 0x8000.
    if (hi < magnitudeD) {
        const uint64_t quotient = ((uint64_t{hi} << 32) | (uint64_t{magnitudeN} << 16 & 0xFFFFFFFFu)) / magnitudeD;
        q = static_cast<uint32_t>(quotient);
        if (q & 0x80000000u)
            q = 0x7FFFFFFF;
    } else {
        q = 0x7FFFFFFF;
    }
    return negative ? static_cast<int32_t>(0u - q) : static_cast<int32_t>(q);
}

// sin(pi/2 * r/16384) in 16.16, by the firmware's polynomial.
int32_t quarterSine(uint32_t r)
{
    // The end of the quarter returns exactly 1.0 without going through the polynomial.
    if (r == 16384)
        return 0x10000;
    // r/16384 as a 2.30 number: r = 8192 becomes 0x20000000, which is 0.5.
    const int32_t u = static_cast<int32_t>(r << 16);
    const int32_t u2 = q30(u, u);
    // Horner's scheme in u squared, with 2.30 coefficients; the final product with u makes the
    // polynomial odd. The last coefficient, 1686629713 / 2^30, is about pi/2. Regrouping the steps
    // would change the truncation and so the low bits.
    int32_t p = -3864;
    p = q30(p, u2) + 172270;
    p = q30(p, u2) - 5026980;
    p = q30(p, u2) + 85569290;
    p = q30(p, u2) - 693598342;
    p = q30(p, u2) + 1686629713;
    const int32_t s = q30(p, u);
    // From 2.30 to 16.16 with rounding: 0x2000 is half of the 14 bits dropped.
    return static_cast<int32_t>(static_cast<uint32_t>(s + 0x2000) >> 14);
}

// Sine of an angle with 65536 steps to the turn, in 16.16; higher bits of the angle are ignored.
// Bit 14 mirrors the quarter and bit 15 negates the result. 0xC000 (270 degrees) has r = 0,
// mirrored to 16384, so the quarter sine is 0x10000 and the result -0x10000.
int32_t sine(uint32_t angle)
{
    uint32_t r = angle & 0x3FFF;
    if (angle & 0x4000)
        r = 16384 - r;
    const int32_t s = quarterSine(r);
    return (angle & 0x8000) ? -s : s;
}

bool isAstc(uint32_t format)
{
    // Unsigned arithmetic makes one comparison enough: a format below 0x93B0 wraps to a huge
    // number and fails it. The range accepted is 0x93B0 to 0x93BD.
    return format - 0x93B0 < 14;
}
// This table and the one for the height are read with the same index, so their entries must stay
// paired: 0x93B7 is 8 by 8, 0x93BD is 12 by 12. Neither checks the index, so callers test isAstc()
// first.
uint32_t astcBlockWidth(uint32_t format)
{
    static const uint8_t w[14] = {4, 5, 5, 6, 6, 8, 8, 8, 10, 10, 10, 10, 12, 12};
    return w[format - 0x93B0];
}
uint32_t astcBlockHeight(uint32_t format)
{
    static const uint8_t h[14] = {4, 4, 5, 5, 6, 5, 6, 8, 5, 6, 8, 10, 10, 12};
    return h[format - 0x93B0];
}
// Rounds up, for a nonzero b: 100 pixels in blocks of 12 give 111 / 12 = 9 blocks.
uint32_t ceilDivide(uint32_t a, uint32_t b)
{
    return (a + b - 1) / b;
}

} // namespace

// Where run() stores the text of a fault as a zero-terminated string; the address depends on the
// chip generation.
uint32_t CommandSetModel::errorArea(Generation generation)
{
    return generation == Generation::First ? 0x11F800 : 0x309800;
}

CommandSetModel::CommandSetModel(qb2xxemu::Memory& memory)
    : m_memory(memory)
    , m_map(memory.map())
    , m_generation(memory.generation())
    , m_jpeg(memory)
{ }

// Brings the model to its power-up state, and clears the fault that makes run() ignore its
// batches. The media FIFO and the image properties are cleared here and not in resetState(),
// because the reset command must leave them alone.
void CommandSetModel::start()
{
    m_faulted = false;
    m_faultMessage.clear();
    m_listFull = false;
    m_repeating = false;
    m_inlineMedia = false;
    m_mediaBase = m_mediaSize = 0;
    m_imageAddress = m_imageWidth = m_imageHeight = m_imageEnd = 0;
    resetState();
    m_memory.coprocessorWrite32(m_map.REG_COPRO_LIST_OFFSET, 0);
    m_jpeg.clearOutputCounters();
}

// Restores the drawing state only; it also serves command 0x32 in the middle of a list, so it must
// not touch the list offset or the list-full flag.
void CommandSetModel::resetState()
{
    m_foreground = 0x003870;
    m_background = 0x002040;
    m_highlight = 0xFFFFFF;
    m_numberBase = 10;
    // Two rows of three in 16.16: elements 2 and 5 are the translations, the others the 2 by 2
    // part.
    const int32_t identity[6] = {0x10000, 0, 0, 0, 0x10000, 0};
    std::copy(identity, identity + 6, m_matrix);
    // Slots 0 to 15 start without a font block, 16 to 31 with the ROM fonts. The table is filled
    // directly, not through setFont(), so no display-list words are written.
    for (uint32_t font = 0; font < 32; ++font)
        m_fonts[font] = Font{font < 16 ? 0 : romFontBlock(font), 0};
}

// A font block is 148 bytes: 128 character widths and five words. Slot 18 is therefore 296 bytes
// after the address read from the table pointer. The slot must be at least 16, which the callers
// ensure.
uint32_t CommandSetModel::romFontBlock(uint32_t slot) const
{
    return (slot - 16) * 148 + m_memory.load32(m_map.ROM_FONT_TABLE_ADDRESS);
}

// Does not return. Handlers rely on that and go on after a failed check as if the value were in
// range.
void CommandSetModel::fault(const std::string& message)
{
    throw Fault{message};
}

void CommandSetModel::run(std::vector<uint32_t>& words)
{
    if (m_faulted)
        return;
    // A pointer to the caller's vector, not a copy, so that result() can change words the caller
    // then reads. It is valid only during this call.
    m_words = &words;
    m_next = 0;
    try {
        while (m_next < words.size()) {
            const uint32_t word = next();
            // The first word after an idle animation, even one in a later batch, ends it: the list
            // offset goes back to where it was, which drops the two words the animation had added.
            // This must happen before the word itself is handled, since that word may append to
            // the list.
            if (m_repeating) {
                m_repeating = false;
                m_memory.coprocessorWrite32(m_map.REG_COPRO_LIST_OFFSET, m_repeatList);
            }
            // Only 0xFFFFFF00 to 0xFFFFFFFF are commands, with the code in the low byte:
            // 0xFFFFFF0C is command 0x0C.
            if ((word | 0xFF) != 0xFFFFFFFFu)
                dl(word);
            else
                command(word & 0xFF);
        }
    } catch (const Fault& f) {
        m_faulted = true;
        m_faultMessage = f.message;
        const uint32_t area = errorArea(m_generation);
        // The loop runs one step past the text to store the terminating zero.
        for (size_t i = 0; i <= f.message.size(); ++i)
            m_memory.store8(area + static_cast<uint32_t>(i), i < f.message.size() ? f.message[i] : 0);
    }
    m_words = nullptr;
}

// ---- ring and inline data ----------------------------------------------------

uint32_t CommandSetModel::next()
{
    // A command may not be split between two batches: running out of words here becomes a fault
    // like the others.
    if (m_next >= m_words->size())
        throw Fault{"(the batch ends inside a command)"};
    return (*m_words)[m_next++];
}

int32_t CommandSetModel::nextSigned16Low(uint32_t word) const
{
    // Sign-extends the low half: 0xFFF0 becomes -16. For a coordinate in the upper half the
    // callers shift the word first.
    return static_cast<int16_t>(word & 0xFFFF);
}

// Answers go into the batch itself, so the sender must leave one placeholder word after the
// parameters for each result. next() steps over it and checks that it exists, then it is
// overwritten.
void CommandSetModel::result(uint32_t value)
{
    next();
    (*m_words)[m_next - 1] = value;
}

std::string CommandSetModel::nextString()
{
    // Words into a 4 KB buffer whose last slot takes whatever does not fit.
    std::vector<uint32_t> buffer(TEXT_BUFFER_WORDS, 0);
    size_t slot = 0;
    for (;;) {
        const uint32_t w = next();
        buffer[slot] = w;
        // Nonzero exactly when some byte of the word is zero. "ABC" arrives as 0x00434241 and ends
        // the text here; "ABCD" has no room for its terminator and needs a further word.
        if (((w - 0x01010101u) & ~w & 0x80808080u) != 0)
            break;
        // A text that is too long is still read up to its terminator, so the next command starts
        // at the right word. It comes out as the first 4092 bytes followed by the characters of
        // its final word.
        slot = std::min<size_t>(slot + 1, TEXT_BUFFER_WORDS - 1);
    }
    std::string text;
    // Characters are packed lowest byte first, and whatever follows the zero byte in the last word
    // is ignored.
    for (uint32_t w : buffer) {
        for (int b = 0; b < 4; ++b) {
            const char c = static_cast<char>((w >> (8 * b)) & 0xFF);
            if (!c)
                return text;
            text += c;
        }
    }
    return text;
}

// Hands out a stream of bytes, lowest byte of each word first, from the batch or the media FIFO.
// Up to three bytes stay behind in m_inlineWord, so a user of the stream sets m_inlineCount to 0
// before and after; otherwise stale padding would be read as data.
uint8_t CommandSetModel::inlineByte()
{
    if (m_inlineCount == 0) {
        m_inlineWord = m_inlineMedia ? mediaWord() : next();
        m_inlineCount = 4;
    }
    const uint8_t b = m_inlineWord & 0xFF;
    m_inlineWord >>= 8;
    --m_inlineCount;
    return b;
}

uint32_t CommandSetModel::inlineU16()
{
    // The high byte is read in its own statement because the order in which the operands of | are
    // evaluated is not fixed.
    const uint32_t hi = inlineByte();
    return (hi << 8) | inlineByte();
}

// ---- display list ----------------------------------------------------------------

void CommandSetModel::dl(uint32_t word)
{
    const uint32_t offset = m_memory.load32(m_map.REG_COPRO_LIST_OFFSET) & 0xFFFF;
    // After the last slot is written, the offset is set to 0x2000. If the register reads back as
    // 0, the list would look empty, and only m_listFull tells the two apart; if it reads back as
    // 0x2000, the next test catches it.
    if (offset == 0 && m_listFull)
        fault("Display list overflow");
    if (offset > RAM_DL_SIZE - 4)
        fault("Display list overflow");
    m_memory.store32(m_map.RAM_DL + offset, word);
    m_memory.coprocessorWrite32(m_map.REG_COPRO_LIST_OFFSET, offset + 4);
    if (offset == RAM_DL_SIZE - 4)
        m_listFull = true;
}

void CommandSetModel::vertex(int32_t x, int32_t y)
{
    const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
    // The integer form has 9 bits for each coordinate, 0 to 511. Negative or larger values have
    // higher bits set and take the fractional form, in sixteenths of a pixel with 15 bits each: x
    // = 600 is stored as 9600 from bit 15 up.
    if ((ux | uy) & 0xFFFFFE00u)
        dl(DL_VERTEX_FRACTIONAL | ((ux << 19) & 0x3FFF8000u) | ((uy << 4) & 0x7FFF));
    else
        dl(DL_VERTEX_INTEGER | (ux << 21) | (uy << 12));
}

// A logical shift on the first generation, an arithmetic one on the later ones. They differ only
// when the top bit is set: 0xFFFFFFF0 shifted by 4 gives 0x0FFFFFFF or 0xFFFFFFFF.
uint32_t CommandSetModel::shiftRight(uint32_t value, unsigned bits) const
{
    if (m_generation == Generation::First)
        return value >> bits;
    return static_cast<uint32_t>(static_cast<int32_t>(value) >> bits);
}

// Number of stored lines for a height in pixels. Format 9 packs 8 pixel rows into a line and
// format 10 packs 16, both rounded up: a height of 20 gives 3 lines or 2. ASTC counts rows of
// blocks, and other formats have one line per row.
uint32_t CommandSetModel::layoutLines(uint32_t format, uint32_t height) const
{
    if (format == 9)
        return shiftRight(height + 7, 3);
    if (format == 10)
        return shiftRight(height + 15, 4);
    if (m_generation == Generation::Third && isAstc(format))
        return ceilDivide(height, astcBlockHeight(format));
    return height;
}

// Bytes from one stored line to the next. ASTC blocks take 16 bytes each, so 100 pixels in
// 12-pixel blocks need 9 * 16 = 144.
uint32_t CommandSetModel::layoutStride(uint32_t format, uint32_t width) const
{
    if (m_generation == Generation::Third && isAstc(format))
        return ceilDivide(width, astcBlockWidth(format)) << 4;
    if (format == 9)
        return shiftRight(width + 7, 3);
    if (format == 10)
        return shiftRight(width + 7, 3) * 2;
    // Bits per pixel, 8 unless listed. The sum is rounded up to whole bytes: 13 pixels at 1 bit
    // give 20 >> 3 = 2.
    uint32_t bits = 8;
    if (format == 1)
        bits = 1;
    else if (format == 2)
        bits = 4;
    else if (format == 17)
        bits = 2;
    else if (format == 0 || format == 6 || format == 7)
        bits = 16;
    return shiftRight(bits * width + 7, 3);
}

void CommandSetModel::bitmapEntries(
    uint32_t source, uint32_t format, uint32_t stride, uint32_t lines, uint32_t width, uint32_t height)
{
    const bool third = m_generation == Generation::Third;
    const bool high = m_generation != Generation::First;
    const uint32_t addressMask = third ? 0xFFFFFF : high ? 0x3FFFFF : 0x0FFFFF;
    dl(DL_BITMAP_ADDRESS | (source & addressMask));
    // The format field has five bits. A larger code is replaced by 31 here, and the real one goes
    // into the extra word that follows.
    const uint32_t layout = (third && format > 31) ? 31 : format;
    dl(DL_BITMAP_FORMAT | (layout & 31) << 19 | (stride & 0x3FF) << 9 | (lines & 0x1FF));
    if (third && format > 31)
        dl(DL_BITMAP_FORMAT_EXT | (format & 0xFFFF));
    // Sizes too big for the basic fields are split over two words. A width of 800 has 288 in its
    // low nine bits and 1 above them, 512 + 288. The upper word is written even when it is zero;
    // the first generation has none, and its sizes are simply cut to the basic fields.
    if (high)
        dl(DL_BITMAP_FORMAT_HIGH | (shiftRight(stride, 10) & 3) << 2 | (shiftRight(lines, 9) & 3));
    dl(DL_BITMAP_EXTENT | (width & 0x1FF) << 9 | (height & 0x1FF));
    if (high)
        dl(DL_BITMAP_EXTENT_HIGH | (shiftRight(width, 9) & 3) << 2 | (shiftRight(height, 9) & 3));
}

// ---- commands ------------------------------------------------------------------------

void CommandSetModel::command(uint32_t code)
{
    // Each case must consume exactly the words that belong to its command, even those the model
    // has no use for, or the rest of the batch would be read out of step.
    switch (code) {
    case 0x00: // CMD_LIST_START
        // Without this a list that had filled up would fault on its first new word, as offset 0
        // with the flag set means full.
        m_listFull = false;
        m_memory.coprocessorWrite32(m_map.REG_COPRO_LIST_OFFSET, 0);
        break;
    case 0x01: // CMD_LIST_SWAP (the pixel clock is stopped in the tests: it swaps at once)
        m_memory.coprocessorWrite32(m_map.REG_LIST_SWAP, 2);
        break;
    case 0x02: // CMD_INTERRUPT
        next();
        m_memory.coprocessorWrite8(m_map.REG_COPRO_INT_RAISE, 1);
        break;
    case 0x09:
        m_background = next();
        break;
    case 0x0A:
        m_foreground = next();
        break;
    case 0x34:
        m_highlight = next();
        break;
    case 0x0C: { // CMD_TEXT
        // Separate declarators run from left to right, so the words are taken in order. As
        // arguments of one call their order would be open, which is why at most one argument below
        // reads from the batch.
        const uint32_t xy = next(), fo = next();
        drawText(nextSigned16Low(xy), nextSigned16Low(xy >> 16), fo & 0xFFFF, fo >> 16, nextString());
        break;
    }
    case 0x0D:
        button();
        break;
    case 0x2E: { // CMD_NUMBER
        const uint32_t xy = next(), fo = next(), n = next();
        drawText(nextSigned16Low(xy), nextSigned16Low(xy >> 16), fo & 0xFFFF, fo >> 16,
            formatNumber(n, (fo >> 16) & fw::OPTION_SIGNED));
        break;
    }
    case 0x17:
        break; // CMD_STOP
    case 0x18: { // CMD_MEM_CRC
        const uint32_t ptr = next(), num = next();
        result(crc32(ptr, num));
        break;
    }
    case 0x19: { // CMD_REG_READ
        const uint32_t ptr = next();
        // The register is read before result() steps over the placeholder, so the answer lands in
        // the word right after the address.
        result(m_memory.coprocessorRead32(ptr));
        break;
    }
    case 0x1A: { // CMD_MEM_WRITE
        uint32_t ptr = next(), num = next();
        // Whole words first, then one more word for a tail of 1 to 3 bytes. For num = 6 the
        // command carries two data words, and the upper two bytes of the second are ignored.
        for (; num > 3; num -= 4, ptr += 4)
            m_memory.coprocessorWrite32(ptr, next());
        if (num) {
            uint32_t w = next();
            for (; num; --num, ++ptr, w >>= 8)
                m_memory.coprocessorWrite8(ptr, w & 0xFF);
        }
        break;
    }
    case 0x1B: { // CMD_MEM_SET
        const uint32_t ptr = next(), value = next(), num = next();
        fill(ptr, (value & 0xFF) * 0x01010101u, num);
        break;
    }
    case 0x1C: { // CMD_MEM_ZERO
        const uint32_t ptr = next(), num = next();
        fill(ptr, 0, num);
        break;
    }
    case 0x1D: { // CMD_MEM_COPY
        const uint32_t dest = next(), src = next(), num = next();
        copy(dest, src, num);
        break;
    }
    case 0x1E: { // CMD_LIST_APPEND
        uint32_t ptr = next();
        // The length is in bytes, and a remainder below 4 is dropped. The words go through dl(),
        // so the overflow check applies, and a value that looks like a command is stored and not
        // executed.
        for (uint32_t words = (next() >> 2); words; --words, ptr += 4)
            dl(m_memory.coprocessorRead32(ptr));
        break;
    }
    case 0x23:
        result(m_imageEnd);
        break; // CMD_GET_POINTER
    case 0x24: { // CMD_LOAD_IMAGE
        if (m_generation == Generation::First)
            fault("JPEG images need the JPEG assist");
        const uint32_t ptr = next(), options = next();
        if (options & 16) { // OPTION_MEDIA_FIFO
            if (m_mediaSize == 0)
                fault("No media FIFO");
            // If loading faults, the flag stays set. That does no harm, since run() ignores
            // further batches until start() clears it.
            m_inlineMedia = true;
        }
        loadImage(ptr, options);
        m_inlineMedia = false;
        break;
    }
    case 0x25: // CMD_GET_PROPERTIES
        result(m_imageAddress);
        result(m_imageWidth);
        result(m_imageHeight);
        break;
    case 0x26: { // CMD_MATRIX_IDENTITY
        const int32_t identity[6] = {0x10000, 0, 0, 0, 0x10000, 0};
        std::copy(identity, identity + 6, m_matrix);
        break;
    }
    case 0x27: { // CMD_MATRIX_TRANSLATE
        const int32_t tx = static_cast<int32_t>(next()), ty = static_cast<int32_t>(next());
        // Multiplies the matrix by a translation on the right, so the shift is first turned and
        // scaled by what is already there. With a scale of 2, moving by 10 adds 20.
        m_matrix[2] += fx(tx, m_matrix[0]) + fx(ty, m_matrix[1]);
        m_matrix[5] += fx(tx, m_matrix[3]) + fx(ty, m_matrix[4]);
        break;
    }
    case 0x28: { // CMD_MATRIX_SCALE
        const int32_t sx = static_cast<int32_t>(next()), sy = static_cast<int32_t>(next());
        // A scale on the right multiplies columns, so the translations in elements 2 and 5 stay as
        // they are.
        m_matrix[0] = fx(m_matrix[0], sx);
        m_matrix[1] = fx(m_matrix[1], sy);
        m_matrix[3] = fx(m_matrix[3], sx);
        m_matrix[4] = fx(m_matrix[4], sy);
        break;
    }
    case 0x29:
        matrixRotate(next());
        break;
    case 0x2A:
        matrixApply();
        break;
    case 0x33: // CMD_MATRIX_GET
        for (int32_t v : m_matrix)
            result(static_cast<uint32_t>(v));
        break;
    case 0x2B: { // CMD_FONT_SET
        const uint32_t font = next(), ptr = next();
        setFont(font, ptr, 0);
        break;
    }
    case 0x3B: { // CMD_FONT_SET_FIRST
        const uint32_t font = next(), ptr = next(), first = next();
        setFont(font, ptr, first & 0xFF);
        break;
    }
    case 0x3F: { // CMD_FONT_ROM
        const uint32_t font = next(), slot = next();
        // Unsigned wrap-around rejects slots below 16 as well: only 16 to 31 pass, the range
        // romFontBlock() needs.
        if (slot - 16 >= 16)
            fault("ROM font slot out of range");
        setFont(font, romFontBlock(slot), 0);
        break;
    }
    case 0x32:
        resetState();
        break;
    case 0x43: { // CMD_BITMAP_SET
        const uint32_t addr = next(), fw = next(), h = next();
        const uint32_t format = fw & 0xFFFF, w = fw >> 16;
        bitmapEntries(addr, format, layoutStride(format, w), layoutLines(format, h), w, h);
        break;
    }
    case 0x22:
        inflate();
        break;
    case 0x2F: // CMD_IDLE_ANIMATION
        // Must be taken before the two words are appended: run() returns to this offset when the
        // next word arrives.
        m_repeatList = m_memory.load32(m_map.REG_COPRO_LIST_OFFSET) & 0xFFFF;
        dl(0x25000000); // MACRO(0)
        dl(0);
        showList();
        m_repeating = true;
        break;
    case 0x30: { // CMD_SKETCH: no touch in the model, so nothing is drawn
        // The position is read and dropped; the remaining parameters are still checked, so bad
        // ones fault although nothing is drawn.
        next();
        const uint32_t wh = next(), ptr = next(), format = next() & 0xFFFF;
        const uint32_t w = wh & 0xFFFF, h = wh >> 16;
        checkSize(w);
        checkSize(h);
        if (format != 1 && format != 3)
            fault("Sketch format must be L1 or L8");
        const uint32_t size = (format == 1 ? (w + 7) >> 3 : w) * h;
        // The second test covers addresses so high that the sum wraps: 0xFFFFFFF0 plus 0x20 would
        // be 0x10.
        if (ptr + size > m_map.RAM_G_SIZE || ptr >= m_map.RAM_G_SIZE)
            fault("Sketch bitmap past the end of RAM_G");
        break;
    }
    case 0x39: { // CMD_MEDIA_QUEUE
        if (m_generation == Generation::First)
            fault("Unknown command");
        const uint32_t ptr = next(), size = next();
        // The size must be a multiple of 4 because mediaWord() reads whole words and wraps the
        // offset at the end of the buffer.
        if (size == 0 || (size & 3) || ptr >= m_map.RAM_G_SIZE || ptr + size > m_map.RAM_G_SIZE)
            fault("Media FIFO out of range");
        m_mediaBase = ptr;
        m_mediaSize = size;
        // Equal read and write offsets mean an empty FIFO.
        m_memory.coprocessorWrite32(m_map.REG_MEDIA_READ_OFFSET, 0);
        m_memory.coprocessorWrite32(m_map.REG_MEDIA_WRITE_OFFSET, 0);
        break;
    }
    case 0x0B:
        gradient();
        break;
    case 0x0E:
        keys();
        break;
    case 0x0F: // CMD_PROGRESS
    case 0x10: // CMD_SLIDER
    case 0x11: // CMD_SCROLLBAR
        barWidget(code);
        break;
    case 0x12:
        toggle();
        break;
    case 0x13:
        gauge();
        break;
    case 0x14:
        clock();
        break;
    case 0x16:
        spinner();
        break;
    case 0x2C: // CMD_TRACK: remembered by the firmware only
        next();
        next();
        next();
        break;
    case 0x2D:
        dial();
        break;
    case 0x36:
        screenRotate();
        break;
    case 0x38: { // CMD_NUMBER_BASE
        const uint32_t base = next();
        // Accepts 2 to 36, as 0 and 1 wrap to huge values. formatNumber() depends on it: a base of
        // 0 would divide by zero, 1 would not end, and the digits stop at z.
        if (base - 2 >= 35)
            fault("Number base out of range");
        m_numberBase = base;
        break;
    }
    default:
        fault("Unknown command");
    }
}

// Enters a font under one of 32 handles and writes the bitmap setup for it to the display list.
// Block 0 only clears the entry. The setup stands between a push and a pop, so that the list's
// current handle is left unchanged.
void CommandSetModel::setFont(uint32_t font, uint32_t block, uint32_t first)
{
    const uint32_t record = block | first << 24;
    m_fonts[font & 31] = Font{record & 0xFFFFFF, record >> 24};
    if (block == 0)
        return;
    dl(DL_STATE_PUSH);
    dl(DL_BITMAP_HANDLE | (font & 31));
    // The block holds 128 width bytes, then the format at 128, stride at 132, cell width at 136,
    // height at 140 and bitmap address at 144. The stride is taken as stored; only the number of
    // lines is computed.
    const uint32_t format = m_memory.load32(block + 128);
    const uint32_t height = m_memory.load32(block + 140);
    bitmapEntries(m_memory.load32(block + 144), format, m_memory.load32(block + 132), layoutLines(format, height),
        m_memory.load32(block + 136), height);
    if (m_generation == Generation::Third && isAstc(format))
        dl(DL_BITMAP_CHANNEL_ORDER | 0x24A);
    dl(DL_STATE_POP);
}

void CommandSetModel::drawText(int32_t x, int32_t y, uint32_t font, uint32_t options, const std::string& text)
{
    font &= 31;
    const Font f = m_fonts[font];
    // Characters that will not be drawn count as zero width, so they do not shift aligned text.
    // The limits must agree with those in the drawing loop below.
    auto charWidth = [&](uint8_t c) -> uint32_t {
        if (c >= 128 || c < f.first)
            return 0;
        return m_memory.load8(f.block + c);
    };
    // Without a font block there is no alignment and no character, but the five framing words are
    // still written. If both right and centre alignment are set, right wins.
    if (f.block) {
        if (options & fw::OPTION_CENTER_Y)
            y -= static_cast<int32_t>(shiftRight(m_memory.load32(f.block + 140), 1));
        uint32_t width = 0;
        for (char c : text)
            width += charWidth(static_cast<uint8_t>(c));
        if (options & fw::OPTION_RIGHT_X)
            x -= static_cast<int32_t>(width);
        else if (options & fw::OPTION_CENTER_X)
            x -= static_cast<int32_t>(shiftRight(width, 1));
    }
    const uint32_t uy = static_cast<uint32_t>(y);
    const bool rowFits = uy < 512;
    // The handle and row are the same for the whole text, so they are prepared once and only x and
    // the cell change.
    const uint32_t integerBase = DL_VERTEX_INTEGER | uy << 12 | font << 7;
    const uint32_t fractionalY = DL_VERTEX_FRACTIONAL | ((uy << 4) & 0x7FFF);
    dl(DL_STATE_PUSH);
    dl(DL_BITMAP_HANDLE | font);
    dl(DL_BEGIN_BITMAPS);
    if (f.block) {
        for (char ch : text) {
            const uint8_t c = static_cast<uint8_t>(ch);
            if (c >= 128)
                continue;
            const uint32_t w = m_memory.load8(f.block + c);
            // A character below the font's first one wraps to a huge cell number and is skipped by
            // the next test.
            const uint32_t cell = c - f.first;
            if (w == 0 || cell >= 128)
                continue;
            const uint32_t ux = static_cast<uint32_t>(x);
            // The integer form holds handle and cell, so one word is enough for a character. The
            // fractional form has no room for them and needs a cell word before it. The choice is
            // made for each character, so a text running past x = 511 changes form midway.
            if (ux < 512 && rowFits) {
                dl(ux << 21 | cell | integerBase);
            } else {
                dl(DL_BITMAP_CELL | cell);
                dl(((ux << 19) & 0x3FFF8000u) | fractionalY);
            }
            x += static_cast<int32_t>(w);
        }
    }
    dl(DL_PRIMITIVE_END);
    dl(DL_STATE_POP);
}

// Digits in the current base, lowest first, each put in front of the last. The magnitude is
// unsigned, so the most negative number works too. 0xFFFFFFFF signed in base 10 gives "-1", and
// 255 in base 16 gives "ff".
std::string CommandSetModel::formatNumber(uint32_t n, bool isSigned) const
{
    const bool negative = isSigned && static_cast<int32_t>(n) < 0;
    uint32_t u = negative ? 0u - n : n;
    std::string digits;
    // The body runs before the test so that zero still gives one digit.
    do {
        const uint32_t d = u % m_numberBase;
        digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
        u /= m_numberBase;
    } while (u);
    return negative ? "-" + digits : digits;
}

void CommandSetModel::button()
{
    const uint32_t xy = next(), wh = next(), fo = next();
    const int32_t x = nextSigned16Low(xy), y = nextSigned16Low(xy >> 16);
    const int32_t w = static_cast<int32_t>(wh & 0xFFFF), h = static_cast<int32_t>(wh >> 16);
    const uint32_t font = fo & 0xFFFF, options = fo >> 16;
    const std::string label = nextString();
    buttonBody(x, y, w, h, options, m_foreground);
    // The label comes after the body so that it lies on top, centred on it whatever the options
    // say; those affect only the body.
    drawText(x + (w >> 1), y + (h >> 1), font, fw::OPTION_CENTER, label);
}

void CommandSetModel::buttonBody(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t options, uint32_t colour)
{
    const int32_t m = std::min(w, h);
    // Corner radius: 3, or less when the shorter side is under 7, so that the inset corners do not
    // cross. A side of 5 gives 2, a side of 0 gives 0.
    const int32_t r = m >= 7 ? 3 : (m ? (m - 1) >> 1 : 0);
    dl(DL_STATE_PUSH);
    dl(DL_DRAW_RGB | (colour & 0xFFFFFF));
    // In sixteenths of a pixel: radius 3 gives 56, or 3.5 pixels. The corners are inset by the
    // radius, so the thick outline grows back to the full size.
    dl(DL_LINE_THICKNESS | static_cast<uint32_t>(r * 16 + 8));
    dl(DL_BEGIN_RECTANGLES);
    vertex(x + r, y + r);
    vertex(x + w - 1 - r, y + h - 1 - r);
    if (!(options & fw::OPTION_FLAT)) {
        dl(DL_DRAW_RGB | (m_highlight & 0xFFFFFF));
        dl(DL_DRAW_ALPHA | 64);
        vertex(x + r, y + r);
        // The highlight covers the upper half at a quarter of full opacity. On low buttons its
        // lower edge would end up above the upper one: with h = 4 and r = 1 it is y against y + 1,
        // and the maximum holds it at y + 1.
        vertex(x + w - 1 - r, std::max(y + (h >> 1) - 1 - r, y + r));
    }
    dl(DL_PRIMITIVE_END);
    dl(DL_STATE_POP);
}

// The common reflected CRC-32, one bit at a time, with the same result as zlib's; a size of 0
// gives 0.
uint32_t CommandSetModel::crc32(uint32_t address, uint32_t size)
{
    uint32_t crc = 0xFFFFFFFF;
    for (uint32_t i = 0; i < size; ++i) {
        crc ^= m_memory.load8(address + i);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The pattern must hold the same byte four times, as the tail of up to three bytes uses only its
// lowest one.
void CommandSetModel::fill(uint32_t address, uint32_t pattern, uint32_t size)
{
    for (; size > 3; size -= 4, address += 4)
        m_memory.coprocessorWrite32(address, pattern);
    for (; size; --size, ++address)
        m_memory.coprocessorWrite8(address, pattern & 0xFF);
}

void CommandSetModel::copy(uint32_t dest, uint32_t src, uint32_t size)
{
    // True when dest lies strictly between src and src + size; the unsigned subtraction folds both
    // limits into one test. From 0x100 to 0x104 with 16 bytes it is 3 < 15, so the copy runs from
    // the end down, as a forward copy would overwrite source bytes before reading them. Size 0 may
    // come here too, and copies nothing.
    if (dest - src - 1 < size - 1) { // the destination overlaps the source above it
        dest += size;
        src += size;
        // The odd bytes at the top go first, which leaves a multiple of 4 for the word loop.
        for (; size & 3; --size)
            m_memory.coprocessorWrite8(--dest, m_memory.coprocessorRead8(--src));
        for (; size; size -= 4) {
            dest -= 4;
            src -= 4;
            m_memory.coprocessorWrite32(dest, m_memory.coprocessorRead32(src));
        }
        return;
    }
    for (; size > 3; size -= 4, dest += 4, src += 4)
        m_memory.coprocessorWrite32(dest, m_memory.coprocessorRead32(src));
    for (; size; --size, ++dest, ++src)
        m_memory.coprocessorWrite8(dest, m_memory.coprocessorRead8(src));
}

// Multiplies the matrix by a rotation on the right; a quarter turn of 0x4000 makes the 2 by 2 part
// of the identity {0, -1, 1, 0}. The cosine is the sine a quarter turn ahead.
void CommandSetModel::matrixRotate(uint32_t angle)
{
    const int32_t c = sine(angle + 0x4000), s = sine(angle);
    for (int row = 0; row < 6; row += 3) {
        // Both old values are saved because each new one needs both. The step of 3 leaves out the
        // translations.
        const int32_t x = m_matrix[row], y = m_matrix[row + 1];
        m_matrix[row] = fx(y, s) + fx(x, c);
        m_matrix[row + 1] = fx(y, c) - fx(x, s);
    }
}

void CommandSetModel::matrixApply()
{
    const int32_t* m = m_matrix;
    // The display list gets the inverse of the current matrix, which itself is not changed. A
    // determinant of 0 does not trap: fxDivide() saturates the entries.
    const int32_t det = fx(m[0], m[4]) - fx(m[1], m[3]);
    int32_t inv[6];
    inv[0] = fxDivide(m[4], det);
    inv[1] = fxDivide(-m[1], det);
    inv[3] = fxDivide(-m[3], det);
    inv[4] = fxDivide(m[0], det);
    // The inverse translation uses the four entries just computed, so it has to come after them.
    inv[2] = -(fx(inv[0], m[2]) + fx(inv[1], m[5]));
    inv[5] = -(fx(inv[3], m[2]) + fx(inv[4], m[5]));
    const bool third = m_generation == Generation::Third;
    for (int i = 0; i < 6; ++i) {
        const uint32_t v = static_cast<uint32_t>(inv[i]);
        uint32_t field;
        // Translations keep 8 fraction bits. The other entries do too, but from -2.0 up to just
        // below 2.0 the third generation uses 15 fraction bits, marked by bit 17. A scale of 2 has
        // the inverse 0x8000, sent as 0x80 or, on the third generation, as 0x4000 | 0x20000.
        if (i == 2 || i == 5)
            field = shiftRight(v, 8) & (third ? 0x1FFFFF : 0xFFFFFF);
        else if (third && v + 0x20000 < 0x40000)
            field = (shiftRight(v, 1) & 0x1FFFF) | 0x20000;
        else
            field = shiftRight(v, 8) & 0x1FFFF;
        dl((DL_BITMAP_MATRIX_A + (static_cast<uint32_t>(i) << 24)) | field);
    }
}

void CommandSetModel::loadImage(uint32_t destination, uint32_t options)
{
    const std::string bad = "Malformed or unsupported JPEG image";
    m_inlineCount = 0;
    const uint8_t first = inlineByte();
    // The first byte decides: 0x89 starts a PNG, 0xFF 0xD8 a JPEG. loadPng() goes on with the same
    // byte stream from the second byte.
    if (first == 0x89) {
        loadPng(destination, options);
        return;
    }
    if (first != 0xFF || inlineByte() != 0xD8)
        fault(bad);
    uint32_t width = 0, height = 0, components = 0, sampling = 0, restart = 0, quantSelect = 0;
    uint8_t ids[4] = {}, samplings[4] = {};
    for (;;) {
        if (inlineByte() != 0xFF)
            fault(bad);
        uint32_t marker;
        // Any number of 0xFF fill bytes may stand before the marker code.
        while ((marker = inlineByte()) == 0xFF) { }
        if (marker == 0xDA)
            break;
        if (marker == 0xDB) {
            // The segment length includes its own two bytes, and each table takes 65: one for its
            // number and 64 values. The check on the number also turns away 16-bit tables, whose
            // precision sits in the upper half of that byte.
            for (int32_t left = static_cast<int32_t>(inlineU16()) - 2; left > 0; left -= 65) {
                const uint32_t table = inlineByte();
                if (table > 1)
                    fault(bad);
                for (uint32_t i = 0; i < 64; ++i)
                    m_memory.coprocessorWrite8(m_map.JPEG_QUANT_TABLES + table * 64 + i, inlineByte());
            }
        } else if (marker == 0xC4) {
            for (int32_t left = static_cast<int32_t>(inlineU16()) - 2; left > 0;) {
                const uint32_t classAndId = inlineByte();
                // Only class 0 or 1 and table 0 or 1 pass.
                if (classAndId & 0xEE)
                    fault(bad);
                const uint32_t tableClass = classAndId >> 4, id = classAndId & 1;
                uint8_t counts[16];
                for (uint8_t& n : counts)
                    n = inlineByte();
                uint32_t code = 0, symbols = 0;
                const uint32_t entries = m_map.JPEG_CODE_TABLES + (tableClass * 2 + id) * 64;
                for (uint32_t length = 0; length < 16; ++length) {
                    // For each code length, the limit is one past its last code, and code plus
                    // offset, modulo 256, is the index of the symbol. With counts 0, 2, 3 the
                    // three-bit codes start at 4 with two symbols before them: the offset is 0xFE
                    // and the limit 7, and code 4 leads to symbol 2.
                    const uint32_t offset = (symbols - code) & 0xFF;
                    const uint32_t limit = code + counts[length];
                    m_memory.coprocessorWrite32(entries + 4 * length, offset | limit << 16);
                    code = limit * 2;
                    symbols += counts[length];
                }
                // The lists hold 12 symbols per DC table and 256 per AC table; more would run into
                // the next table.
                if (symbols > (tableClass ? 256u : 12u))
                    fault(bad);
                const uint32_t list = tableClass ? m_map.JPEG_AC_SYMBOLS + 256 * id : m_map.JPEG_DC_SYMBOLS + 12 * id;
                for (uint32_t i = 0; i < symbols; ++i)
                    m_memory.coprocessorWrite8(list + i, inlineByte());
                left -= static_cast<int32_t>(17 + symbols);
            }
        } else if (marker == 0xC0 || marker == 0xC1) {
            inlineU16();
            if (inlineByte() != 8)
                fault(bad);
            height = inlineU16();
            width = inlineU16();
            components = inlineByte();
            if (components != 1 && components != 3)
                fault(bad);
            quantSelect = 0;
            // Components count from 1, both in the arrays and in the byte positions of the select
            // registers, which leaves index 0 to mean "not found" in the scan header.
            for (uint32_t c = 1; c <= components; ++c) {
                ids[c] = inlineByte();
                samplings[c] = inlineByte();
                const uint32_t q = inlineByte();
                if (q > 1)
                    fault(bad);
                quantSelect |= q << (8 * c);
            }
            if (components == 1) {
                sampling = qb2xxemu::JpegAssist::SAMPLING_GREY;
            } else {
                // Both colour components must be sampled 1 by 1; the first one then decides the
                // layout: 2 by 2, 2 by 1 or 1 by 1.
                if (samplings[2] != 0x11 || samplings[3] != 0x11)
                    fault(bad);
                if (samplings[1] == 0x22)
                    sampling = qb2xxemu::JpegAssist::SAMPLING_420;
                else if (samplings[1] == 0x21)
                    sampling = qb2xxemu::JpegAssist::SAMPLING_422;
                else if (samplings[1] == 0x11)
                    sampling = qb2xxemu::JpegAssist::SAMPLING_444;
                else
                    fault(bad);
            }
        } else if (marker == 0xDD) {
            inlineU16();
            restart = inlineU16();
        } else if (marker == 0xFE || (marker & 0xF0) == 0xE0) {
            for (int32_t left = static_cast<int32_t>(inlineU16()) - 2; left > 0; --left)
                inlineByte();
        } else {
            fault(bad);
        }
    }
    // The scan.
    if (sampling == 0)
        fault(bad);
    inlineU16();
    if (inlineByte() != components)
        fault(bad);
    uint32_t huffmanSelect = 0;
    for (uint32_t k = 0; k < components; ++k) {
        const uint32_t id = inlineByte();
        uint32_t c = components;
        while (c && ids[c] != id)
            --c;
        if (!c)
            fault(bad);
        const uint32_t tables = inlineByte();
        if (tables & 0xEE)
            fault(bad);
        // Each component gets one byte, with its DC table in bit 4 and its AC table in bit 0.
        huffmanSelect |= tables << (8 * c);
    }
    inlineByte();
    inlineByte();
    inlineByte();
    m_memory.coprocessorWrite32(m_map.REG_JPEG_OUTPUT_MODE, (options & fw::OPTION_MONO) ? 1 : 0);
    m_memory.coprocessorWrite32(m_map.REG_JPEG_DESTINATION, destination);
    m_memory.coprocessorWrite32(m_map.REG_JPEG_WIDTH, width);
    m_memory.coprocessorWrite32(m_map.REG_JPEG_HEIGHT, height);
    m_memory.coprocessorWrite32(m_map.REG_JPEG_RESTART_INTERVAL, restart);
    m_memory.coprocessorWrite32(m_map.REG_JPEG_QUANT_SELECT, quantSelect);
    m_memory.coprocessorWrite32(m_map.REG_JPEG_HUFFMAN_SELECT, huffmanSelect);
    m_memory.coprocessorWrite32(m_map.REG_JPEG_SAMPLING, sampling);
    // Comes after the registers are filled and before the first data is fed.
    m_jpeg.reset();
    // The entropy-coded data: whole words without a 0xFF byte at once, the
    // others byte by byte, up to the end-of-image marker.
    auto feedByte = [&](uint32_t b) {
        m_memory.coprocessorWrite8(m_map.REG_JPEG_FEED_BYTE, static_cast<uint8_t>(b));
        m_jpeg.feed(8, b);
    };
    for (;;) {
        // The quick path needs a word boundary, so it is open only when no bytes are left over.
        // Media data goes byte by byte throughout.
        if (m_inlineCount == 0 && !m_inlineMedia) {
            const uint32_t w = next();
            const bool marker
                = (w & 0xFF) == 0xFF || ((w >> 8) & 0xFF) == 0xFF || ((w >> 16) & 0xFF) == 0xFF || (w >> 24) == 0xFF;
            if (!marker) {
                m_jpeg.feed(32, w);
                continue;
            }
            m_inlineWord = w;
            m_inlineCount = 4;
        }
        uint32_t b = inlineByte();
        bool end = false;
        // A 0xFF is passed on before the byte after it is known. For FF 00 both bytes are fed,
        // while for FF D9 only the FF is, and the loop ends.
        while (b == 0xFF) {
            feedByte(b);
            b = inlineByte();
            if (b == 0xD9) {
                end = true;
                break;
            }
        }
        if (end)
            break;
        feedByte(b);
    }
    // Drops the padding after the end marker, so that the next command starts at a word boundary.
    m_inlineCount = 0;
    const bool mono = options & fw::OPTION_MONO;
    const uint32_t stride = width * (mono ? 1 : 2);
    m_imageAddress = destination;
    m_imageWidth = width;
    m_imageHeight = height;
    m_imageEnd = stride * height + destination;
    if (!(options & fw::OPTION_NO_LIST))
        bitmapEntries(destination, mono ? 3 : 7, stride, height, width, height);
}

// CMD_INFLATE through zlib, fed a byte at a time so that it takes exactly
// the stream's bytes from the ring.
void CommandSetModel::inflate()
{
    const uint32_t ptr = next();
    m_inlineCount = 0;
    m_imageEnd = inflateTo(ptr, [this] { return inlineByte(); });
}

// A zlib stream from the byte source into chip memory at ptr; returns the
// end of the output.
uint32_t CommandSetModel::inflateTo(uint32_t ptr, const std::function<uint8_t()>& byte)
{
    if (ptr >= m_map.RAM_G_SIZE)
        fault("Inflated data past the end of RAM_G");
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        fault("(zlib)");
    // One byte more than the room left in RAM_G: output that fits exactly leaves one byte free, so
    // a full buffer means it was too long.
    std::vector<uint8_t> out(m_map.RAM_G_SIZE - ptr + 1);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int status = Z_OK;
    std::string message;
    // Z_BUF_ERROR only says that no progress was possible with this byte, so the loop goes on and
    // feeds another.
    while (status == Z_OK || status == Z_BUF_ERROR) {
        uint8_t b;
        try {
            // The source may throw when the input ends or is malformed; zlib's state has to be
            // released before the exception travels on.
            b = byte();
        } catch (...) {
            inflateEnd(&z);
            throw;
        }
        z.next_in = &b;
        z.avail_in = 1;
        status = ::inflate(&z, Z_NO_FLUSH);
        if (z.avail_out == 0) {
            inflateEnd(&z);
            fault("Inflated data past the end of RAM_G");
        }
        // Copied at once, because the checksum case is told apart by this text after the stream
        // has been closed.
        if (status != Z_OK && status != Z_STREAM_END && z.msg)
            message = z.msg;
    }
    const size_t size = z.total_out;
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        fault(message == "incorrect data check" ? "Compressed data checksum mismatch" : "Corrupt compressed data");
    // Chip memory is written only after the whole stream has been decoded and its checksum
    // matched, so a bad stream leaves it unchanged.
    for (size_t i = 0; i < size; ++i)
        m_memory.coprocessorWrite8(ptr + static_cast<uint32_t>(i), out[i]);
    return ptr + static_cast<uint32_t>(size);
}

// A PNG file after its first byte (0x89).
void CommandSetModel::loadPng(uint32_t destination, uint32_t options)
{
    const std::string bad = "Malformed or unsupported PNG image";
    auto u32 = [&] {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | inlineByte();
        return v;
    };
    auto skip = [&](uint32_t n) {
        for (; n; --n)
            inlineByte();
    };
    const bool signature = (inlineByte() == 'P') & (inlineByte() == 'N') & (inlineByte() == 'G');
    if (!(signature & (u32() == 0x0D0A1A0A)))
        fault(bad);
    auto readChunk = [&](uint32_t length, uint32_t type) {
        // 768 bytes are a full palette of 256 colours, the longest chunk read this way.
        if (length > 768)
            fault(bad);
        // The checksum of a chunk covers its type as well as its data, so the type bytes are put
        // in front and removed again on return.
        std::vector<uint8_t> data = {uint8_t(type >> 24), uint8_t(type >> 16), uint8_t(type >> 8), uint8_t(type)};
        for (uint32_t i = 0; i < length; ++i)
            data.push_back(inlineByte());
        if (u32() != ::crc32(0, data.data(), static_cast<uInt>(data.size())))
            fault(bad);
        return std::vector<uint8_t>(data.begin() + 4, data.end());
    };
    constexpr uint32_t IHDR = 0x49484452, PLTE = 0x504C5445, TRNS = 0x74524E53, IDAT = 0x49444154, IEND = 0x49454E44;
    uint32_t length = u32();
    if (u32() != IHDR || length != 13)
        fault(bad);
    const std::vector<uint8_t> h = readChunk(13, IHDR);
    auto be32
        = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
    const uint32_t width = be32(&h[0]), height = be32(&h[4]);
    // Sides of 1 to 2047 pass, and 0 wraps and is refused. Only 8 bits per channel, the standard
    // compression and filter methods and no interlacing are accepted.
    if (width - 1 >= 2047 || height - 1 >= 2047 || h[8] != 8 || (h[10] | h[11] | h[12]))
        fault(bad);
    const uint32_t type = h[9];
    // Bytes per pixel by colour type; 0 marks the type numbers that do not exist.
    const uint32_t bppTable[7] = {1, 0, 3, 1, 2, 0, 4};
    if (type > 6 || bppTable[type] == 0)
        fault(bad);
    const uint32_t bpp = bppTable[type];
    std::vector<uint8_t> palette;
    // Palette entries not covered by the transparency chunk stay opaque.
    std::vector<uint8_t> alpha(256, 255);
    bool transparent = false, done = false;
    uint32_t format = 0, stride = 0, source = 0, raw = 0;
    for (;;) {
        length = u32();
        const uint32_t chunk = u32();
        if (chunk == IEND) {
            if (!done)
                fault(bad);
            skip(4);
            break;
        }
        // Chunks of no interest, and whatever follows the image data, are skipped with their 4
        // checksum bytes, which are not verified. A length with the top bit set is refused.
        if (done || (chunk != IDAT && chunk != PLTE && chunk != TRNS)) {
            if (!done && chunk == IHDR)
                fault(bad);
            if (length & 0x80000000u)
                fault(bad);
            skip(length + 4);
            continue;
        }
        if (chunk == PLTE) {
            if (length == 0 || length % 3)
                fault(bad);
            palette = readChunk(length, PLTE);
            continue;
        }
        if (chunk == TRNS) {
            if (type != 3) {
                if (length & 0x80000000u)
                    fault(bad);
                skip(length + 4);
                continue;
            }
            // Also refuses transparency that comes before the palette, as the palette is still
            // empty then.
            if (length > palette.size() / 3)
                fault(bad);
            const std::vector<uint8_t> a = readChunk(length, TRNS);
            std::copy(a.begin(), a.end(), alpha.begin());
            transparent = true;
            continue;
        }
        // The first IDAT: the image's layout, its palette, its data.
        if (destination >= m_map.RAM_G_SIZE)
            fault("Inflated data past the end of RAM_G");
        uint32_t bytes = 2;
        if (type == 0) {
            format = 3;
            bytes = 1;
        } else if (type == 3) {
            if (palette.empty())
                fault(bad);
            format = transparent ? 15 : 14;
            bytes = 1;
        } else {
            format = type == 2 ? 7 : 6;
        }
        stride = bytes * width;
        // A palette image starts with 512 bytes of colours, 256 entries of two bytes, and its
        // indices follow. The inflated rows go behind the finished image as working space: a 10 by
        // 10 colour image at 0 takes 200 bytes, and its 10 rows of 31 bytes reach up to 510.
        source = destination + (type == 3 ? 512 : 0);
        raw = source + stride * height;
        const uint32_t line = width * bpp;
        if (raw + (line + 1) * height > m_map.RAM_G_SIZE)
            fault("Inflated data past the end of RAM_G");
        auto rgb565 = [](uint32_t r, uint32_t g, uint32_t b) { return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; };
        auto argb4 = [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
            return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
        };
        if (type == 3) {
            // All 256 entries are written; those past the end of the file's palette become 0.
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t v = 0;
                if (i < palette.size() / 3) {
                    const uint8_t* e = &palette[3 * i];
                    v = transparent ? argb4(e[0], e[1], e[2], alpha[i]) : rgb565(e[0], e[1], e[2]);
                }
                m_memory.coprocessorWrite16(destination + 2 * i, static_cast<uint16_t>(v));
            }
        }
        uint32_t idatLeft = length;
        const uint32_t end = inflateTo(raw, [&]() -> uint8_t {
            // The compressed stream may run on through several IDAT chunks. At the end of one, its
            // checksum is passed over and the next must be IDAT again; the loop also handles empty
            // ones.
            while (idatLeft == 0) {
                skip(4);
                idatLeft = u32();
                if (idatLeft & 0x80000000u)
                    fault(bad);
                if (u32() != IDAT)
                    fault(bad);
            }
            --idatLeft;
            return inlineByte();
        });
        // Each row has one filter byte in front, and the data must fill the rows exactly.
        if (end - raw != (line + 1) * height)
            fault(bad);
        // Moves to the next chunk header: what is left of the last IDAT, then its checksum.
        skip(idatLeft + 4);
        // Unfilter in place, convert each row into the image.
        std::vector<uint8_t> rows(end - raw);
        for (uint32_t i = 0; i < rows.size(); ++i)
            rows[i] = m_memory.load8(raw + i);
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = &rows[y * (line + 1) + 1];
            const uint8_t* above = y ? row - (line + 1) : nullptr;
            const uint8_t filter = row[-1];
            if (filter > 4)
                fault(bad);
            // The order matters: each byte builds on the restored bytes to its left and in the row
            // above. Neighbours outside the image count as 0, and filter 0 needs no work.
            for (uint32_t i = 0; i < line && filter; ++i) {
                const int a = i >= bpp ? row[i - bpp] : 0;
                const int b = above ? above[i] : 0;
                const int c = above && i >= bpp ? above[i - bpp] : 0;
                int v = 0;
                if (filter == 1)
                    v = a;
                else if (filter == 2)
                    v = b;
                else if (filter == 3)
                    v = (a + b) >> 1;
                else {
                    // The Paeth filter: the neighbour closest to a + b - c is taken, and ties go
                    // to a, then b. For a = 10, b = 20, c = 12 the distances are 8, 2 and 6, so b
                    // is used.
                    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                    v = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
                }
                row[i] = static_cast<uint8_t>(row[i] + v);
            }
            // The restored rows also replace the filtered ones in the working space; the filter
            // bytes there stay.
            for (uint32_t i = 0; i < line; ++i)
                m_memory.coprocessorWrite8(raw + y * (line + 1) + 1 + i, row[i]);
            const uint32_t out = source + y * stride;
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = row + x * bpp;
                switch (type) {
                case 0:
                case 3:
                    m_memory.coprocessorWrite8(out + x, p[0]);
                    break;
                case 2:
                    m_memory.coprocessorWrite16(out + 2 * x, static_cast<uint16_t>(rgb565(p[0], p[1], p[2])));
                    break;
                case 4:
                    // Grey with alpha: the one grey value serves as red, green and blue.
                    m_memory.coprocessorWrite16(out + 2 * x, static_cast<uint16_t>(argb4(p[0], p[0], p[0], p[1])));
                    break;
                default:
                    m_memory.coprocessorWrite16(out + 2 * x, static_cast<uint16_t>(argb4(p[0], p[1], p[2], p[3])));
                }
            }
        }
        done = true;
    }
    m_inlineCount = 0;
    m_imageAddress = source;
    m_imageWidth = width;
    m_imageHeight = height;
    // The working space is not counted: the image ends where the raw rows began.
    m_imageEnd = raw;
    if (!(options & fw::OPTION_NO_LIST)) {
        bitmapEntries(source, format, stride, height, width, height);
        if (type == 3)
            dl(0x2A000000 | (destination & 0x3FFFFF));
    }
}

// The next word of the media FIFO; the host must have written it.
uint32_t CommandSetModel::mediaWord()
{
    const uint32_t read = m_memory.load32(m_map.REG_MEDIA_READ_OFFSET);
    // Nothing else runs while the model waits, so an empty FIFO is a fault and not a pause.
    if (read == m_memory.load32(m_map.REG_MEDIA_WRITE_OFFSET))
        throw Fault{"(the media FIFO runs dry)"};
    const uint32_t w = m_memory.load32(m_mediaBase + read);
    // The offset returns to 0 at the end of the buffer and does not reach its size.
    m_memory.coprocessorWrite32(m_map.REG_MEDIA_READ_OFFSET, read + 4 >= m_mediaSize ? 0 : read + 4);
    return w;
}

// A swap that leaves the list in RAM_DL as it was before.
void CommandSetModel::showList()
{
    // The words are saved up to the current offset and put back after the swap, while the offset
    // itself is not touched, so the program can go on with its list.
    const uint32_t size = m_memory.load32(m_map.REG_COPRO_LIST_OFFSET) & 0xFFFF;
    std::vector<uint32_t> saved(size / 4);
    for (uint32_t i = 0; i < saved.size(); ++i)
        saved[i] = m_memory.load32(m_map.RAM_DL + 4 * i);
    m_memory.coprocessorWrite32(m_map.REG_LIST_SWAP, 2);
    for (uint32_t i = 0; i < saved.size(); ++i)
        m_memory.store32(m_map.RAM_DL + 4 * i, saved[i]);
}
