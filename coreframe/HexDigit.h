#pragma once

#include <QChar>

#include <array>

namespace hexdigit_detail {

// The values of the ASCII characters, -1 for those that are no digit: a
// table, because digits and letters follow each other at random in uuids,
// and a branch per range mispredicts on every other digit.
constexpr std::array<signed char, 128> makeTable()
{
    std::array<signed char, 128> table{};
    for (int c = 0; c < 128; ++c) {
        if (c >= '0' && c <= '9')
            table[c] = static_cast<signed char>(c - '0');
        else if (c >= 'a' && c <= 'f')
            table[c] = static_cast<signed char>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            table[c] = static_cast<signed char>(c - 'A' + 10);
        else
            table[c] = -1;
    }
    return table;
}

inline constexpr std::array<signed char, 128> kTable = makeTable();

} // namespace hexdigit_detail

// The value of one hexadecimal digit of either case; -1 for any other
// character. Inline: readers call it for every digit they meet.
inline int hexDigitValue(QChar c)
{
    ushort const u = c.unicode();
    return u < hexdigit_detail::kTable.size() ? hexdigit_detail::kTable[u] : -1;
}
