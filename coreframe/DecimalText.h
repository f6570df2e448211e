#pragma once

#include <QString>

#include <cstring>

// The decimal digits of a number followed by a suffix, as QString::number
// writes them and in one piece: literals and generated code carry numbers by
// the hundred, and QString::number goes through the locale for each. Inline:
// the callers are in more than one library.
inline QString decimalText(quint64 magnitude, bool negative, char const* suffix = "")
{
    char text[32];
    char* const end = text + sizeof text;
    size_t const suffixLength = std::strlen(suffix);
    char* c = end - suffixLength;
    std::memcpy(c, suffix, suffixLength);
    do {
        *--c = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--c = '-';
    return QString::fromLatin1(c, static_cast<int>(end - c));
}

// A signed number; the magnitude of the most negative value is computed
// without overflow.
inline QString decimalText(qint64 value)
{
    quint64 const magnitude = value < 0 ? quint64(0) - static_cast<quint64>(value) : static_cast<quint64>(value);
    return decimalText(magnitude, value < 0);
}
