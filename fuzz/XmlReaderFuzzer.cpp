// Our document reader (XmlDocument, with its quick reader for the plain
// documents the object model writes and QXmlStreamReader for the rest)
// against QXmlStreamReader alone: the same elements, attributes, text and
// positions, or the same error at the same place. Read both from memory and
// from a device that hands out a few bytes at a time, as a file may.
#include "QtFuzzSupport.h"
#include "ChoppyFile.h"

#include <XmlDocument.h>

#include <QIODevice>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool isBlank(QString const& text)
{
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

// One line per element in document order: depth, name, where its start tag
// ends, its attributes and all the text below it. Walked without recursion,
// so that a deeply nested input finds faults in the reader, not here.
QString describe(XmlElement const* root)
{
    QString result;
    QList<QPair<XmlElement const*, int>> pending{{root, 0}};
    while (!pending.isEmpty()) {
        auto const [element, depth] = pending.takeLast();
        result += QStringLiteral("%1 %2 @%3:%4")
                      .arg(depth)
                      .arg(element->tagName())
                      .arg(element->lineNumber())
                      .arg(element->columnNumber());
        for (int i = 0; i < element->attributeCount(); ++i)
            result += QStringLiteral(" [%1=%2]").arg(element->attributeName(i), element->attributeValue(i));
        result += QStringLiteral(" text=[%1]\n").arg(element->text());
        int const at = pending.size();
        for (XmlElement const* child = element->firstChildElement(); child; child = child->nextSiblingElement())
            pending.insert(at, {child, depth + 1});
    }
    return result;
}

// QXmlStreamReader alone, with the document's rules: qualified names, no
// text of blanks only outside CDATA.
QString reference(QByteArray const& data)
{
    struct Open
    {
        QString head;
        QString text;
        int index;
    };
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    QList<Open> open;
    QMap<int, QString> lines;
    int order = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QString head = QStringLiteral("%1 %2 @%3:%4")
                               .arg(open.size())
                               .arg(reader.qualifiedName().toString())
                               .arg(reader.lineNumber())
                               .arg(reader.columnNumber());
            for (auto const& attribute : reader.attributes())
                head += QStringLiteral(" [%1=%2]")
                            .arg(attribute.qualifiedName().toString(), attribute.value().toString());
            open.append(Open{head, QString(), order++});
            break;
        }
        case QXmlStreamReader::EndElement: {
            Open const closing = open.takeLast();
            lines.insert(closing.index, closing.head + QStringLiteral(" text=[%1]\n").arg(closing.text));
            break;
        }
        case QXmlStreamReader::Characters:
            if (reader.isCDATA() || !isBlank(reader.text().toString())) {
                for (Open& element : open)
                    element.text += reader.text();
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return QStringLiteral("error %1 @%2:%3")
            .arg(reader.errorString())
            .arg(reader.lineNumber())
            .arg(reader.columnNumber());
    return QStringList(lines.values()).join(QString());
}

template <class Source>
QString parsed(Source source)
{
    XmlDocument document;
    QString message;
    int line = -1;
    int column = -1;
    if (!document.setContent(source, &message, &line, &column)) {
        FUZZ_CHECK(document.documentElement() == nullptr);
        return QStringLiteral("error %1 @%2:%3").arg(message).arg(line).arg(column);
    }
    FUZZ_CHECK(document.documentElement() != nullptr);
    return describe(document.documentElement());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    QByteArray const input(reinterpret_cast<char const*>(data), int(size));
    QString const expected = reference(input);

    QString const fromMemory = parsed(input);
    FUZZ_CHECK(fromMemory == expected,
        "read from memory:\n" + fromMemory.toUtf8() + "\n--- the stream reader:\n" + expected.toUtf8());

    ChoppyFile device(input, 1 + qint64(size % 61));
    QString const fromDevice = parsed(static_cast<QIODevice*>(&device));
    FUZZ_CHECK(fromDevice == expected,
        "read from a device:\n" + fromDevice.toUtf8() + "\n--- the stream reader:\n" + expected.toUtf8());
    return 0;
}
