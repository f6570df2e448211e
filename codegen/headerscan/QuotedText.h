#pragma once

#include <QChar>
#include <QString>

// Reading a double-quoted attribute value. Inside the quotes a backslash
// escapes the next character the way C string literals do (\" \\ \' \n \r
// \t \f and \x with hexadecimal digits), so values written by the generator
// come back as they were; comment markers inside quotes are plain text.
//
// Lines are read as ASCII bytes (char) or as UTF-16 (QChar).
class QuotedText
{
public:
    // `text[begin]` is the opening quote. Returns the position after the
    // closing quote, or `end` when the value is not closed on the line.
    template <class Char>
    static int skip(Char const* text, int begin, int end);
    // Reads the value starting at the opening quote `text[begin]` into
    // `value` and returns the position after the closing quote; `closed`
    // tells whether a closing quote was found before `end`.
    template <class Char>
    static int read(Char const* text, int begin, int end, QString& value, bool& closed);
};
