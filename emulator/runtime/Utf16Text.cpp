#include "runtime/Utf16Text.h"

#include <cstring>

namespace qb2xxemu {

namespace {

void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHighSurrogate(uint16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(uint16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

std::string Utf16Text::toUtf8(const uint16_t* units, std::size_t maxUnits)
{
    std::string out;
    if (!units)
        return out;
    for (std::size_t i = 0; i < maxUnits && units[i] != 0; ++i) {
        const uint16_t u = units[i];
        if (isHighSurrogate(u) && i + 1 < maxUnits && isLowSurrogate(units[i + 1])) {
            appendUtf8(out, 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

bool Utf16Text::fromAscii(const char* text, uint16_t* units, std::size_t maxUnits)
{
    const std::size_t length = std::strlen(text);
    if (length + 1 > maxUnits)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        units[i] = static_cast<uint8_t>(text[i]);
    units[length] = 0;
    return true;
}

} // namespace qb2xxemu
