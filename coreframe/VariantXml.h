#pragma once

#include <QString>
#include <QVariant>

class XmlElement;
class QXmlStreamWriter;

// The text form of property values in the persistence format: the `type`
// attribute, the content, and the reverse.
class VariantXml
{
public:
    // The `type` attribute: the QVariant type name without a leading "Q";
    // empty for an invalid value.
    static QString typeName(QVariant const& value);
    // The text of a single value: colours as "#rrggbb" or "#aarrggbb",
    // everything else as QVariant::toString gives it.
    static QString valueText(QVariant const& value);
    // A text that differs exactly when the written forms of two values differ
    // (type and content, lists item by item).
    static QString contentText(QVariant const& value);
    // Writes the `type` attribute and the content of a value into the element
    // the caller has opened.
    static void writeContent(QXmlStreamWriter& writer, QVariant const& value);
    // The text without the characters XML 1.0 cannot carry (most control
    // characters, unpaired surrogates, U+FFFE and U+FFFF), so that what is
    // written can always be read again.
    static QString xmlText(QString const& text);
    // True when the text holds a character XML 1.0 cannot carry.
    static bool hasForbidden(QString const& text);
    // Texts are written so that they read back exactly: a carriage return as
    // a character reference (line ends would turn "\r\n" into "\n"); a
    // text with characters XML cannot carry, or of blanks only with a
    // carriage return, in the escaped form: the attribute escaped="true",
    // "\\" for a backslash and "\uXXXX" for each of those characters (and
    // carriage returns). Older readers read the escaped form as it stands.
    static void writeText(QXmlStreamWriter& writer, QString const& text);
    // The text of a text element as written by writeText.
    static QString readText(XmlElement const& element);
    // Reads a value element; invalid when its type cannot be read.
    static QVariant readValue(XmlElement const& element);
};
