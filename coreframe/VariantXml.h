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
    // Reads a value element; invalid when its type cannot be read.
    static QVariant readValue(XmlElement const& element);
};
