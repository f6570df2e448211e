/*
 * Turns property values into XML elements and back. Writing puts the type name into an attribute,
 * then the value as text or as one child per list item; reading picks the conversion from that
 * attribute. Text is written through writeText, which chooses among plain characters, character
 * references, a CDATA section and an escaped form, because a parser would otherwise drop or change
 * some strings. Nothing is kept between calls but a small per-thread table of type names.
 */
#include "VariantXml.h"

#include "HexDigit.h"
#include "XmlElement.h"

#include <QColor>
#include <QHash>
#include <QUuid>
#include <QXmlStreamWriter>

namespace {

QString const kLi = QStringLiteral("li");
QString const kType = QStringLiteral("type");

bool isList(QVariant const& value)
{
    return value.userType() == QMetaType::QVariantList;
}

bool isStringList(QVariant const& value)
{
    return value.userType() == QMetaType::QStringList;
}

// Undoes the cut that typeName makes: the name is tried as it stands, then with the Q put back.
// "int" is found at once, "String" only as "QString"; a name unknown in both forms gives Invalid.
QVariant::Type lookUpType(QString const& name)
{
    if (name.isEmpty())
        return QVariant::Invalid;
    QByteArray latin1 = name.toLatin1();
    QVariant::Type type = QVariant::nameToType(latin1.constData());
    if (type == QVariant::Invalid)
        type = QVariant::nameToType(("Q" + latin1).constData());
    return type;
}

// A document names the same few types thousands of times.
QVariant::Type typeFromName(QString const& name)
{
    thread_local QHash<QString, QVariant::Type> known;
    auto found = known.constFind(name);
    if (found != known.constEnd())
        return found.value();
    QVariant::Type const type = lookUpType(name);
    // Bounded, so that documents full of made-up type names cannot grow it.
    if (known.size() < 256)
        known.insert(name, type);
    return type;
}

QString const kEscaped = QStringLiteral("escaped");
QString const kTrue = QStringLiteral("true");

// Whether the character at i can stand in an XML 1.0 document.
bool allowed(QString const& s, int i)
{
    ushort const c = s.at(i).unicode();
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    if (c == 0xFFFE || c == 0xFFFF)
        return false;
    if (QChar::isHighSurrogate(c))
        return i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i > 0 && s.at(i - 1).isHighSurrogate();
    return true;
}

// False for empty text, which needs no protection. trimmed() also cuts Unicode spaces such as
// U+00A0, so more counts as blank here than the four characters the document reader drops.
bool isBlanks(QString const& text)
{
    return !text.isEmpty() && text.trimmed().isEmpty();
}

QString escape(QString const& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        QChar const c = text.at(i);
        if (c == QLatin1Char('\\'))
            result += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\r') || !allowed(text, i))
            result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}

// The reverse of escape; a backslash that starts no escape stays as it is.
QString unescape(QString const& text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        QChar const c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            result += c;
            continue;
        }
        QChar const next = text.at(i + 1);
        if (next == QLatin1Char('\\')) {
            result += next;
            ++i;
            continue;
        }
        if (next == QLatin1Char('u') && i + 5 < text.size()) {
            int code = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                int const digit = hexDigitValue(text.at(i + k));
                ok = digit >= 0;
                code = code * 16 + digit;
            }
            if (ok) {
                result += QChar(ushort(code));
                i += 5;
                continue;
            }
        }
        result += c;
    }
    return result;
}

} // namespace

bool VariantXml::hasForbidden(QString const& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (!allowed(text, i))
            return true;
    }
    return false;
}

void VariantXml::writeText(QXmlStreamWriter& writer, QString const& text)
{
    bool const hasReturn = text.contains(QLatin1Char('\r'));
    // A carriage return needs a character reference, which a CDATA section cannot hold, and
    // outside CDATA a blank text would be dropped. In the escaped form the return becomes visible
    // characters, so the text is no longer blank.
    if (hasForbidden(text) || (hasReturn && isBlanks(text))) {
        writer.writeAttribute(kEscaped, kTrue);
        writer.writeCharacters(escape(text));
        return;
    }
    // The document reader drops text that is only blanks; such text goes
    // into a CDATA section, which it keeps.
    if (isBlanks(text)) {
        writer.writeCDATA(text);
        return;
    }
    if (!hasReturn) {
        writer.writeCharacters(text);
        return;
    }
    // The text is cut at each return: "a\r\nb" is written as "a", the reference, then "\nb", so
    // the parser does not join the two line ends into one.
    int from = 0;
    for (int at; (at = text.indexOf(QLatin1Char('\r'), from)) >= 0; from = at + 1) {
        if (at > from)
            writer.writeCharacters(text.mid(from, at - from));
        writer.writeEntityReference(QStringLiteral("#13"));
    }
    if (from < text.size())
        writer.writeCharacters(text.mid(from));
}

QString VariantXml::readText(XmlElement const& element)
{
    QString const text = element.text();
    if (element.attributeCount() > 0 && element.attribute(kEscaped) == kTrue)
        return unescape(text);
    return text;
}

QString VariantXml::xmlText(QString const& text)
{
    int i = 0;
    while (i < text.size() && allowed(text, i))
        ++i;
    if (i == text.size())
        return text;
    QString result = text.left(i);
    // Each character is judged by its neighbours in the original text, so removing one between two
    // surrogate halves does not turn them into a pair.
    for (; i < text.size(); ++i) {
        if (allowed(text, i))
            result.append(text.at(i));
    }
    return result;
}

QString VariantXml::typeName(QVariant const& value)
{
    if (!value.isValid())
        return QString();
    QString name = QString::fromLatin1(value.typeName());
    if (name.startsWith(QLatin1Char('Q')))
        name.remove(0, 1);
    return name;
}

QString VariantXml::valueText(QVariant const& value)
{
    // The alpha part is written only for a colour that is not opaque: red gives "#ff0000", red
    // with alpha 128 gives "#80ff0000".
    if (value.userType() == QMetaType::QColor) {
        QColor const color = value.value<QColor>();
        return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
    }
    return value.toString();
}

QString VariantXml::contentText(QVariant const& value)
{
    if (isList(value) || isStringList(value)) {
        // Each item is preceded by its length, so the borders between items stay clear: "ab" and
        // "c" give "L3:Sab2:Sc", "a" and "bc" give "L2:Sa3:Sbc".
        QString text = QStringLiteral("L");
        for (QVariant const& item : value.toList()) {
            QString const part = contentText(item);
            text += QString::number(part.size()) + QLatin1Char(':') + part;
        }
        return text;
    }
    return QLatin1Char('S') + valueText(value);
}

void VariantXml::writeContent(QXmlStreamWriter& writer, QVariant const& value)
{
    if (!value.isValid())
        return;
    writer.writeAttribute(kType, typeName(value));
    if (isList(value)) {
        for (QVariant const& item : value.toList()) {
            writer.writeStartElement(kLi);
            writeContent(writer, item);
            writer.writeEndElement();
        }
        return;
    }
    if (isStringList(value)) {
        // These items carry no type attribute, as readValue knows from the type of the list that
        // they are strings.
        for (QString const& item : value.toStringList()) {
            writer.writeStartElement(kLi);
            writeText(writer, item);
            writer.writeEndElement();
        }
        return;
    }
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QUuid:
    case QMetaType::QColor:
        writeText(writer, valueText(value));
        break;
    // readValue has a case for each type written above; a type added to one switch needs its case
    // in the other. For other types only the attribute is written.
    default:
        break;
    }
}

QVariant VariantXml::readValue(XmlElement const& element)
{
    QVariant::Type const type = typeFromName(element.attribute(kType));
    switch (static_cast<int>(type)) {
    // The two commonest types are converted directly, by QVariant's rules:
    // a whole number cut to int, else a null int; any text but empty, "0"
    // and "false" (in any case) is true.
    case QMetaType::Int: {
        bool ok = false;
        qlonglong const number = element.text().toLongLong(&ok);
        return ok ? QVariant(int(number)) : QVariant(QVariant::Int);
    }
    case QMetaType::Bool: {
        QString const lower = element.text().toLower();
        return QVariant(!(lower.isEmpty() || lower == QLatin1String("0") || lower == QLatin1String("false")));
    }
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        QVariant value(element.text());
        value.convert(static_cast<int>(type));
        return value;
    }
    case QMetaType::QChar: {
        QString const text = readText(element);
        return QVariant::fromValue(text.isEmpty() ? QChar() : text.at(0));
    }
    case QMetaType::QString:
        return readText(element);
    case QMetaType::QUuid:
        return QVariant::fromValue(QUuid(element.text()));
    case QMetaType::QColor:
        return QVariant::fromValue(QColor(element.text()));
    case QMetaType::QVariantList: {
        QVariantList items;
        // Each child is read by its own type. One that cannot be read stays as an invalid item, so
        // the others keep their places.
        for (XmlElement* item = element.firstChildElement(); item; item = item->nextSiblingElement())
            items.append(readValue(*item));
        return items;
    }
    case QMetaType::QStringList: {
        QStringList items;
        for (XmlElement* item = element.firstChildElement(); item; item = item->nextSiblingElement())
            items.append(readText(*item));
        return items;
    }
    default:
        return QVariant();
    }
}
