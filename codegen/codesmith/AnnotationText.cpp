/*
 * Builds a quoted string literal in one pass over the text, replacing five characters with
 * two-character escapes and copying the others.
 */
#include "AnnotationText.h"

QString AnnotationText::quoted(QString const& text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('"');
    for (QChar c : text) {
        switch (c.unicode()) {
        // Doubling the backslash keeps a typed backslash and n distinct from an escaped line feed.
        case '\\':
            result += QLatin1String("\\\\");
            break;
        case '"':
            result += QLatin1String("\\\"");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        case '\t':
            result += QLatin1String("\\t");
            break;
        default:
            result += c;
            break;
        }
    }
    result += QLatin1Char('"');
    return result;
}
