#pragma once

#include <QChar>

// The value of one hexadecimal digit of either case; -1 for any other
// character. Inline: readers call it for every digit they meet.
inline int hexDigitValue(QChar c)
{
    ushort const u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
