/*
 * Reads C-style quoted values from one line held as ASCII bytes or as UTF-16; the unit() and
 * appendRun() overloads let one template body serve both. skip only finds where a value ends,
 * while read also decodes it, copying plain stretches as whole runs and gathering \x bytes until
 * something else follows. Both step over a backslash together with the character after it, so they
 * agree on the end of a value.
 */
#include "QuotedText.h"

#include <HexDigit.h>

#include <QByteArray>

namespace {

// Bytes written as \x escapes: UTF-8 when they form valid UTF-8, else
// Latin-1 (the form the C literal renderer gives non-ASCII text).
void flushBytes(QByteArray& bytes, QString& value)
{
    if (bytes.isEmpty())
        return;
    // Invalid UTF-8 decodes to replacement characters, which do not encode back to the same bytes.
    // So C3 A9 passes the round trip as one é, while a lone E9 fails it and becomes é through
    // Latin-1.
    QString const utf8 = QString::fromUtf8(bytes);
    value += utf8.toUtf8() == bytes ? utf8 : QString::fromLatin1(bytes);
    bytes.clear();
}

ushort unit(char c)
{
    return static_cast<uchar>(c);
}

ushort unit(QChar c)
{
    return c.unicode();
}

// Lines read as bytes hold ASCII only.
void appendRun(QString& value, char const* text, int size)
{
    value.append(QLatin1String(text, size));
}

void appendRun(QString& value, QChar const* text, int size)
{
    value.append(text, size);
}

} // namespace

template <class Char>
int QuotedText::skip(Char const* text, int begin, int end)
{
    int pos = begin + 1;
    while (pos < end) {
        ushort const c = unit(text[pos]);
        if (c == '\\' && pos + 1 < end) {
            pos += 2;
            continue;
        }
        ++pos;
        if (c == '"')
            return pos;
    }
    return end;
}

template <class Char>
int QuotedText::read(Char const* text, int begin, int end, QString& value, bool& closed)
{
    value.clear();
    closed = false;
    QByteArray bytes;
    int pos = begin + 1;
    int run = pos;
    // `run` is the first plain character not yet copied. Pending bytes go out before the run to
    // keep the order; an empty run leaves them pending, so that \xC3\xA9 is decoded as one
    // character.
    auto flushRun = [&](int upTo) {
        if (upTo > run) {
            flushBytes(bytes, value);
            appendRun(value, text + run, upTo - run);
        }
    };
    while (pos < end) {
        ushort const c = unit(text[pos]);
        if (c == '"') {
            flushRun(pos);
            flushBytes(bytes, value);
            closed = true;
            return pos + 1;
        }
        // A backslash in the last position has nothing to escape and counts as plain text.
        if (c != '\\' || pos + 1 >= end) {
            ++pos;
            continue;
        }
        flushRun(pos);
        ushort const e = unit(text[pos + 1]);
        pos += 2;
        auto digit = [&](int at) { return hexDigitValue(QChar(unit(text[at]))); };
        // Takes at most two digits: \x414 gives the byte 41 (hexadecimal) and then a plain 4. An
        // \x without a digit after it ends in the default case below.
        if (e == 'x' && pos < end && digit(pos) >= 0) {
            int byte = digit(pos++);
            if (pos < end && digit(pos) >= 0)
                byte = byte * 16 + digit(pos++);
            bytes.append(static_cast<char>(byte));
            run = pos;
            continue;
        }
        flushBytes(bytes, value);
        switch (e) {
        case 'n':
            value += QLatin1Char('\n');
            break;
        case 'r':
            value += QLatin1Char('\r');
            break;
        case 't':
            value += QLatin1Char('\t');
            break;
        case 'f':
            value += QLatin1Char('\f');
            break;
        case '"':
        case '\\':
        case '\'':
            value += QChar(e);
            break;
        default:
            // Not an escape the generator writes: kept as it stands.
            value += QLatin1Char('\\');
            value += QChar(e);
            break;
        }
        run = pos;
    }
    // Without a closing quote the rest of the line still becomes the value, and `closed` stays
    // false.
    flushRun(end);
    flushBytes(bytes, value);
    return end;
}

// The template bodies are visible only here, so a further character type needs its own
// instantiation or its callers will not link.
template int QuotedText::skip(char const*, int, int);
template int QuotedText::skip(QChar const*, int, int);
template int QuotedText::read(char const*, int, int, QString&, bool&);
template int QuotedText::read(QChar const*, int, int, QString&, bool&);
