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
    QString const utf8 = QString::fromUtf8(bytes);
    value += utf8.toUtf8() == bytes ? utf8 : QString::fromLatin1(bytes);
    bytes.clear();
}

} // namespace

int QuotedText::skip(QChar const* text, int begin, int end)
{
    int pos = begin + 1;
    while (pos < end) {
        ushort const c = text[pos].unicode();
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

int QuotedText::read(QChar const* text, int begin, int end, QString& value, bool& closed)
{
    value.clear();
    closed = false;
    QByteArray bytes;
    int pos = begin + 1;
    int run = pos;
    auto flushRun = [&](int upTo) {
        if (upTo > run) {
            flushBytes(bytes, value);
            value.append(text + run, upTo - run);
        }
    };
    while (pos < end) {
        ushort const c = text[pos].unicode();
        if (c == '"') {
            flushRun(pos);
            flushBytes(bytes, value);
            closed = true;
            return pos + 1;
        }
        if (c != '\\' || pos + 1 >= end) {
            ++pos;
            continue;
        }
        flushRun(pos);
        ushort const e = text[pos + 1].unicode();
        pos += 2;
        if (e == 'x' && pos < end && hexDigitValue(text[pos]) >= 0) {
            int byte = hexDigitValue(text[pos++]);
            if (pos < end && hexDigitValue(text[pos]) >= 0)
                byte = byte * 16 + hexDigitValue(text[pos++]);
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
    flushRun(end);
    flushBytes(bytes, value);
    return end;
}
