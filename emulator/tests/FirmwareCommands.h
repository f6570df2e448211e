/*
 * Each helper appends one complete command to the caller's vector: the command word, then its
 * packed parameters, then a string where the command takes one. Nothing is sent here. A test
 * builds a batch from successive calls and hands it to the host, so the order of the calls is the
 * order in the ring. Coordinates go through pair, which takes negative values, and unsigned fields
 * through halves. Both keep only the low 16 bits of each argument and check no range.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Command words of the first command set and helpers that lay out their
// parameters, for tests that talk to the firmware.
namespace fw {

// The top 24 bits are set in all of these and the low byte selects the command. A batch may mix
// them with plain display list words, as the frame test does.
constexpr uint32_t CMD_LIST_START = 0xFFFFFF00;
constexpr uint32_t CMD_LIST_SWAP = 0xFFFFFF01;
constexpr uint32_t CMD_INTERRUPT = 0xFFFFFF02;
constexpr uint32_t CMD_BACK_COLOR = 0xFFFFFF09;
constexpr uint32_t CMD_FORE_COLOR = 0xFFFFFF0A;
constexpr uint32_t CMD_TEXT = 0xFFFFFF0C;
constexpr uint32_t CMD_BUTTON = 0xFFFFFF0D;
constexpr uint32_t CMD_STOP = 0xFFFFFF17;
constexpr uint32_t CMD_MEM_CRC = 0xFFFFFF18;
constexpr uint32_t CMD_REG_READ = 0xFFFFFF19;
constexpr uint32_t CMD_MEM_WRITE = 0xFFFFFF1A;
constexpr uint32_t CMD_MEM_SET = 0xFFFFFF1B;
constexpr uint32_t CMD_MEM_ZERO = 0xFFFFFF1C;
constexpr uint32_t CMD_MEM_COPY = 0xFFFFFF1D;
constexpr uint32_t CMD_LIST_APPEND = 0xFFFFFF1E;
constexpr uint32_t CMD_GET_POINTER = 0xFFFFFF23;
constexpr uint32_t CMD_LOAD_IMAGE = 0xFFFFFF24;
constexpr uint32_t CMD_GET_PROPERTIES = 0xFFFFFF25;
constexpr uint32_t CMD_MATRIX_IDENTITY = 0xFFFFFF26;
constexpr uint32_t CMD_MATRIX_TRANSLATE = 0xFFFFFF27;
constexpr uint32_t CMD_MATRIX_SCALE = 0xFFFFFF28;
constexpr uint32_t CMD_MATRIX_ROTATE = 0xFFFFFF29;
constexpr uint32_t CMD_MATRIX_APPLY = 0xFFFFFF2A;
constexpr uint32_t CMD_FONT_SET = 0xFFFFFF2B;
constexpr uint32_t CMD_NUMBER = 0xFFFFFF2E;
constexpr uint32_t CMD_RESET_STATE = 0xFFFFFF32;
constexpr uint32_t CMD_MATRIX_GET = 0xFFFFFF33;
constexpr uint32_t CMD_HIGHLIGHT_COLOR = 0xFFFFFF34;
constexpr uint32_t CMD_FONT_SET_FIRST = 0xFFFFFF3B;
constexpr uint32_t CMD_FONT_ROM = 0xFFFFFF3F;
constexpr uint32_t CMD_BITMAP_SET = 0xFFFFFF43;

// The second command set.
constexpr uint32_t CMD_GRADIENT = 0xFFFFFF0B;
// These codes fill gaps in the first set, for example 0x0E between CMD_BUTTON and CMD_STOP, so
// look through both lists before adding a value.
constexpr uint32_t CMD_KEYS = 0xFFFFFF0E;
constexpr uint32_t CMD_PROGRESS = 0xFFFFFF0F;
constexpr uint32_t CMD_SLIDER = 0xFFFFFF10;
constexpr uint32_t CMD_SCROLLBAR = 0xFFFFFF11;
constexpr uint32_t CMD_TOGGLE = 0xFFFFFF12;
constexpr uint32_t CMD_GAUGE = 0xFFFFFF13;
constexpr uint32_t CMD_CLOCK = 0xFFFFFF14;
constexpr uint32_t CMD_CALIBRATE = 0xFFFFFF15;
constexpr uint32_t CMD_SPINNER = 0xFFFFFF16;
constexpr uint32_t CMD_CAPTURE = 0xFFFFFF1F;
constexpr uint32_t CMD_INFLATE = 0xFFFFFF22;
constexpr uint32_t CMD_TRACK = 0xFFFFFF2C;
constexpr uint32_t CMD_DIAL = 0xFFFFFF2D;
constexpr uint32_t CMD_IDLE_ANIMATION = 0xFFFFFF2F;
constexpr uint32_t CMD_SKETCH = 0xFFFFFF30;
constexpr uint32_t CMD_SPLASH = 0xFFFFFF31;
constexpr uint32_t CMD_SCREEN_ROTATE = 0xFFFFFF36;
constexpr uint32_t CMD_NUMBER_BASE = 0xFFFFFF38;
constexpr uint32_t CMD_MEDIA_QUEUE = 0xFFFFFF39;

// Options travel in a 16-bit half of a parameter word, so a value above 0xFFFF would lose its
// upper bits.
constexpr uint32_t OPTION_MONO = 2;
constexpr uint32_t OPTION_NO_LIST = 4;
constexpr uint32_t OPTION_MEDIA_FIFO = 16;
// The same bit as OPTION_SIGNED; the command it is sent with decides which of the two is meant.
constexpr uint32_t OPTION_FLAT = 256;
constexpr uint32_t OPTION_SIGNED = 256;
constexpr uint32_t OPTION_CENTER_X = 512;
constexpr uint32_t OPTION_CENTER_Y = 1024;
// OPTION_CENTER_X and OPTION_CENTER_Y together: 512 + 1024.
constexpr uint32_t OPTION_CENTER = 1536;
constexpr uint32_t OPTION_RIGHT_X = 2048;
constexpr uint32_t OPTION_NO_BACK = 4096;
constexpr uint32_t OPTION_NO_TICKS = 8192;
constexpr uint32_t OPTION_NO_HOURS_MINUTES = 16384;
constexpr uint32_t OPTION_NO_POINTER = 16384;
constexpr uint32_t OPTION_NO_SECONDS = 32768;
// OPTION_NO_HOURS_MINUTES and OPTION_NO_SECONDS together: 16384 + 32768.
constexpr uint32_t OPTION_NO_HANDS = 49152;

// x in bits 15:0, y in bits 31:16.
inline uint32_t pair(int lo, int hi)
{
    // The mask keeps the sign bits of a negative lo out of the upper half: pair(-1, 2) is
    // 0x0002FFFF, where without it the result would be 0xFFFFFFFF.
    return (static_cast<uint32_t>(hi) << 16) | (static_cast<uint32_t>(lo) & 0xFFFF);
}

// A NUL-terminated string, zero-padded to whole words.
inline void appendString(std::vector<uint32_t>& words, const std::string& text)
{
    // The + 1 always leaves room for the NUL: 7 characters take two words, 8 take three, and an
    // empty string still takes one zero word.
    std::vector<uint32_t> packed(text.size() / 4 + 1, 0);
    // The first character lands in the lowest byte, so "Ag&W" becomes 0x57266741 and then 0. The
    // cast to uint8_t stops characters above 0x7F from sign-extending over their neighbours.
    for (size_t i = 0; i < text.size(); ++i)
        packed[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * (i % 4));
    words.insert(words.end(), packed.begin(), packed.end());
}

inline void text(std::vector<uint32_t>& w, int x, int y, int font, uint32_t options, const std::string& s)
{
    w.push_back(CMD_TEXT);
    w.push_back(pair(x, y));
    // The font is the low half and the options the high one: font 27 with OPTION_CENTER gives
    // 0x0600001B.
    w.push_back(pair(font, static_cast<int>(options)));
    appendString(w, s);
}

inline void button(
    std::vector<uint32_t>& w, int x, int y, int width, int height, int font, uint32_t options, const std::string& s)
{
    w.push_back(CMD_BUTTON);
    w.push_back(pair(x, y));
    w.push_back(pair(width, height));
    w.push_back(pair(font, static_cast<int>(options)));
    appendString(w, s);
}

inline void number(std::vector<uint32_t>& w, int x, int y, int font, uint32_t options, uint32_t n)
{
    // n fills a word of its own and passes unchanged, so a negative number goes in as its two's
    // complement bits.
    w.insert(w.end(), {CMD_NUMBER, pair(x, y), pair(font, static_cast<int>(options)), n});
}

// options|val and the like: the first in bits 15:0, the second in 31:16,
// both unsigned.
inline uint32_t halves(uint32_t lo, uint32_t hi)
{
    // halves(256, 50) is 0x00320100.
    return (hi << 16) | (lo & 0xFFFF);
}

// A bar widget: CMD_PROGRESS, CMD_SLIDER (last = range) or CMD_SCROLLBAR
// (last = size|range).
inline void bar(std::vector<uint32_t>& w, uint32_t command, int x, int y, int width, int height, uint32_t options,
    uint32_t value, uint32_t last)
{
    // Here the options are in the low half, with the value above them. last goes out as it is, so
    // for a scrollbar the caller packs it first with halves(size, range).
    w.insert(w.end(), {command, pair(x, y), pair(width, height), halves(options, value), last});
}

inline void toggle(std::vector<uint32_t>& w, int x, int y, int width, int font, uint32_t options, uint32_t state,
    const std::string& labels)
{
    // The font sits above the width here, not below the options as in text and button.
    w.insert(w.end(), {CMD_TOGGLE, pair(x, y), pair(width, font), halves(options, state)});
    appendString(w, labels);
}

inline void keys(
    std::vector<uint32_t>& w, int x, int y, int width, int height, int font, uint32_t options, const std::string& s)
{
    // The same layout as button; only the command word differs.
    w.insert(w.end(), {CMD_KEYS, pair(x, y), pair(width, height), pair(font, static_cast<int>(options))});
    appendString(w, s);
}

inline void gauge(std::vector<uint32_t>& w, int x, int y, int r, uint32_t options, uint32_t major, uint32_t minor,
    uint32_t value, uint32_t range)
{
    w.insert(w.end(), {CMD_GAUGE, pair(x, y), halves(r, options), halves(major, minor), halves(value, range)});
}

inline void clock(
    std::vector<uint32_t>& w, int x, int y, int r, uint32_t options, uint32_t h, uint32_t m, uint32_t s, uint32_t ms)
{
    // 10:09:30.500 gives 0x0009000A for hours and minutes and 0x01F4001E for seconds and
    // milliseconds.
    w.insert(w.end(), {CMD_CLOCK, pair(x, y), halves(r, options), halves(h, m), halves(s, ms)});
}

inline void dial(std::vector<uint32_t>& w, int x, int y, int r, uint32_t options, uint32_t value)
{
    // The mask leaves the upper half of the word zero, so 0x12345 is sent as 0x2345.
    w.insert(w.end(), {CMD_DIAL, pair(x, y), halves(r, options), value & 0xFFFF});
}

inline void gradient(std::vector<uint32_t>& w, int x0, int y0, uint32_t rgb0, int x1, int y1, uint32_t rgb1)
{
    // The colours are whole words and are not masked; only the end points are packed.
    w.insert(w.end(), {CMD_GRADIENT, pair(x0, y0), rgb0, pair(x1, y1), rgb1});
}

} // namespace fw
