#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Command words of the first command set and helpers that lay out their
// parameters, for tests that talk to the firmware.
namespace fw {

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

constexpr uint32_t OPTION_MONO = 2;
constexpr uint32_t OPTION_NO_LIST = 4;
constexpr uint32_t OPTION_FLAT = 256;
constexpr uint32_t OPTION_SIGNED = 256;
constexpr uint32_t OPTION_CENTER_X = 512;
constexpr uint32_t OPTION_CENTER_Y = 1024;
constexpr uint32_t OPTION_CENTER = 1536;
constexpr uint32_t OPTION_RIGHT_X = 2048;

// x in bits 15:0, y in bits 31:16.
inline uint32_t pair(int lo, int hi)
{
    return (static_cast<uint32_t>(hi) << 16) | (static_cast<uint32_t>(lo) & 0xFFFF);
}

// A NUL-terminated string, zero-padded to whole words.
inline void appendString(std::vector<uint32_t>& words, const std::string& text)
{
    std::vector<uint32_t> packed(text.size() / 4 + 1, 0);
    for (size_t i = 0; i < text.size(); ++i)
        packed[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * (i % 4));
    words.insert(words.end(), packed.begin(), packed.end());
}

inline void text(std::vector<uint32_t>& w, int x, int y, int font, uint32_t options, const std::string& s)
{
    w.push_back(CMD_TEXT);
    w.push_back(pair(x, y));
    w.push_back(pair(font, static_cast<int>(options)));
    appendString(w, s);
}

inline void button(std::vector<uint32_t>& w, int x, int y, int width, int height, int font, uint32_t options,
                   const std::string& s)
{
    w.push_back(CMD_BUTTON);
    w.push_back(pair(x, y));
    w.push_back(pair(width, height));
    w.push_back(pair(font, static_cast<int>(options)));
    appendString(w, s);
}

inline void number(std::vector<uint32_t>& w, int x, int y, int font, uint32_t options, uint32_t n)
{
    w.insert(w.end(), {CMD_NUMBER, pair(x, y), pair(font, static_cast<int>(options)), n});
}

} // namespace fw
