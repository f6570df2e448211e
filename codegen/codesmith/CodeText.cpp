/*
 * Turns free text into forms that can stand in generated source: comment text, annotation values,
 * symbols and numbered names. The functions share no state; value() asks needsQuotes() whether to
 * quote.
 */
#include "CodeText.h"

#include "AnnotationText.h"

#include <MetaVariable.h>

#include <algorithm>

QString CodeText::blockComment(QString const& text)
{
    QString result = text;
    result.replace(QLatin1String("*/"), QLatin1String("* /"));
    result.replace(QLatin1String("/*"), QLatin1String("/ *"));
    return result;
}

QString CodeText::lineComment(QString const& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    // A backslash at the end would join the next source line to the comment, so "C:\" becomes
    // "C:\.".
    if (result.endsWith(QLatin1Char('\\')))
        result += QLatin1Char('.');
    return result;
}

bool CodeText::needsQuotes(QString const& text)
{
    // One pass: the characters that end or break an annotation value, and
    // the comment marks "/*", "//" and "*/".
    ushort previous = 0;
    for (QChar c : text) {
        ushort const u = c.unicode();
        if (u < 0x20 || u == 0x7f)
            return true;
        switch (u) {
        case '"':
        case '\'':
        case '\\':
        case '(':
        case ')':
        case ',':
        case '=':
            return true;
        case '*':
        case '/':
            // A lone '*' or '/' passes: "a/b" needs no quotes, "a//b" does.
            if (previous == '/' || (previous == '*' && u == '/'))
                return true;
            break;
        default:
            break;
        }
        previous = u;
    }
    return false;
}

QString CodeText::value(QString const& text)
{
    return needsQuotes(text) ? AnnotationText::quoted(text) : text;
}

QString CodeText::identifier(QString const& text)
{
    return MetaVariable::standardizeSymbol(text.trimmed());
}

QString CodeText::numbered(QStringView stem, QLatin1String separator, int number)
{
    Q_ASSERT(number >= 0);
    char digits[16];
    char* const end = digits + sizeof digits;
    char* first = end;
    auto magnitude = static_cast<unsigned>(number);
    // Digits are filled in from the back, and 0 still yields one. Stem "Knob", separator "_" and
    // 12 make 4 + 1 + 2 characters, "Knob_12".
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    QString text(static_cast<int>(stem.size()) + separator.size() + static_cast<int>(end - first), Qt::Uninitialized);
    QChar* out = std::copy(stem.begin(), stem.end(), text.data());
    for (char const c : separator)
        *out++ = QLatin1Char(c);
    for (char const* c = first; c != end; ++c)
        *out++ = QLatin1Char(*c);
    return text;
}
