#pragma once

#include <QString>

// QString::number(value) for the indices and shifts generated code is full
// of, written without the locale machinery that makes QString::number slow
// for a handful of digits.
inline QString decimalText(int value)
{
    constexpr int kMostCharacters = 11; // a sign and ten digits
    QChar text[kMostCharacters];
    int first = kMostCharacters;
    // Digits of the magnitude as unsigned, so the least int has one too.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        text[--first] = QLatin1Char(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        text[--first] = QLatin1Char('-');
    return QString(text + first, kMostCharacters - first);
}
