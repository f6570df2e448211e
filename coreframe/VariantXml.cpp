#include "VariantXml.h"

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

// The document reader drops text that is only blanks; such text goes into a
// CDATA section, which it keeps.
void writeText(QXmlStreamWriter& writer, QString const& text)
{
    QString const safe = VariantXml::xmlText(text);
    if (!safe.isEmpty() && safe.trimmed().isEmpty())
        writer.writeCDATA(safe);
    else
        writer.writeCharacters(safe);
}

} // namespace

QString VariantXml::xmlText(QString const& text)
{
    auto allowed = [](QString const& s, int i) {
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
    };
    int i = 0;
    while (i < text.size() && allowed(text, i))
        ++i;
    if (i == text.size())
        return text;
    QString result = text.left(i);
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
    if (value.userType() == QMetaType::QColor) {
        QColor const color = value.value<QColor>();
        return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
    }
    return value.toString();
}

QString VariantXml::contentText(QVariant const& value)
{
    if (isList(value) || isStringList(value)) {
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
        QString const text = element.text();
        return QVariant::fromValue(text.isEmpty() ? QChar() : text.at(0));
    }
    case QMetaType::QString:
        return element.text();
    case QMetaType::QUuid:
        return QVariant::fromValue(QUuid(element.text()));
    case QMetaType::QColor:
        return QVariant::fromValue(QColor(element.text()));
    case QMetaType::QVariantList: {
        QVariantList items;
        for (XmlElement* item = element.firstChildElement(); item; item = item->nextSiblingElement())
            items.append(readValue(*item));
        return items;
    }
    case QMetaType::QStringList: {
        QStringList items;
        for (XmlElement* item = element.firstChildElement(); item; item = item->nextSiblingElement())
            items.append(item->text());
        return items;
    }
    default:
        return QVariant();
    }
}
