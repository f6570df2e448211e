// The element tree the object readers read: plain documents take the quick
// reader, everything else the stream reader. Both must give what the stream
// reader alone gives, byte for byte, errors included.
#include "XmlDocument.h"
#include "XmlNames.h"
#include "ChoppyFile.h"

#include "FuzzKnobs.h"

#include <gtest/gtest.h>

#include <cstring>

#include <QDomDocument>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// Tests for the four XML space characters only. QChar::isSpace() accepts more, such as U+0085,
// which XML 1.0 treats as ordinary text. An empty text counts as blank.
bool isBlank(QString const& text)
{
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

// One line per element, in document order: depth, name, where its start tag
// ends, attributes and all the text below it.
QStringList describe(XmlElement const* element, int depth = 0)
{
    // A missing root gives an empty list, which parsed() reports as a failure when the read
    // claimed success.
    if (!element)
        return {};
    // reference() builds its lines in the same format, so the two have to be changed together.
    QString line = QStringLiteral("%1 %2 @%3:%4")
                       .arg(depth)
                       .arg(element->tagName())
                       .arg(element->lineNumber())
                       .arg(element->columnNumber());
    for (int i = 0; i < element->attributeCount(); ++i)
        line += QStringLiteral(" [%1=%2]").arg(element->attributeName(i), element->attributeValue(i));
    line += QStringLiteral(" text=[%1]").arg(element->text());
    // A reader that vouches for the names spares the object reader their
    // check, so it must be right about them.
    if (element->namesValid()) {
        EXPECT_TRUE(XmlNames::isValid(element->tagName())) << line.toStdString();
        for (int i = 0; i < element->attributeCount(); ++i)
            EXPECT_TRUE(XmlNames::isValid(element->attributeName(i))) << line.toStdString();
    }
    QStringList lines{line};
    // Children follow their parent, which gives document order. The recursion goes as deep as the
    // elements are nested.
    for (XmlElement const* child = element->firstChildElement(); child; child = child->nextSiblingElement())
        lines += describe(child, depth + 1);
    return lines;
}

// The result of one read: either the element lines or the error with its position, while the other
// stays empty.
struct Outcome
{
    QStringList elements;
    QString error;
};

// The reference: QXmlStreamReader alone, with the document reader's rules
// (qualified names, no blank text outside CDATA).
Outcome reference(QByteArray const& data)
{
    // An element whose end tag has not been read yet. The head is fixed at its start tag, and the
    // text grows until it closes.
    struct Open
    {
        QString head;
        QString text;
    };
    Outcome outcome;
    QXmlStreamReader reader(data);
    // Keeps prefixes as part of the names and xmlns declarations as ordinary attributes. With
    // namespace processing on, the reader would take the declarations out of the attribute list
    // and reject undeclared prefixes.
    reader.setNamespaceProcessing(false);
    QList<Open> open;
    // Elements close from the inside out, but the lines are wanted in the order of their start
    // tags. Each element is numbered when it opens and the map sorts by that number: for
    // <a><b/><c/></a> the lines arrive as 1, 2, 0 and are read back as a, b, c.
    int order = 0;
    QMap<int, QString> lines;
    QList<int> openIndex;
    // atEnd() also becomes true after an error, so malformed data ends the loop and is dealt with
    // below it.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // The position is taken while the reader stands just behind the start tag, since it moves
        // on with the next token.
        case QXmlStreamReader::StartElement: {
            QString head = QStringLiteral("%1 %2 @%3:%4")
                               .arg(open.size())
                               .arg(reader.qualifiedName().toString())
                               .arg(reader.lineNumber())
                               .arg(reader.columnNumber());
            for (auto const& attribute : reader.attributes())
                head += QStringLiteral(" [%1=%2]")
                            .arg(attribute.qualifiedName().toString(), attribute.value().toString());
            open.append(Open{head, QString()});
            // Runs in parallel with the list of open elements, so both must be pushed and popped
            // together.
            openIndex.append(order++);
            break;
        }
        case QXmlStreamReader::EndElement: {
            Open const closing = open.takeLast();
            lines.insert(openIndex.takeLast(), closing.head + QStringLiteral(" text=[%1]").arg(closing.text));
            break;
        }
        case QXmlStreamReader::Characters:
            // Blank text is dropped, but a CDATA section is kept even if it holds a single space.
            if (reader.isCDATA() || !isBlank(reader.text().toString())) {
                // Text belongs to the element it stands in and to the ancestors of that element.
                // In <a>x<b>y</b>z<c/>w</a>, a gets "xyzw" and b gets "y".
                for (Open& element : open)
                    element.text += reader.text();
            }
            break;
        default:
            break;
        }
    }
    // The elements read before an error are discarded, because a failed document must not yield a
    // partial tree.
    if (reader.hasError()) {
        outcome.error
            = QStringLiteral("%1 @%2:%3").arg(reader.errorString()).arg(reader.lineNumber()).arg(reader.columnNumber());
        return outcome;
    }
    outcome.elements = lines.values();
    return outcome;
}

// Reads the bytes in one go through XmlDocument. The message and position are put together as in
// reference(), so the error texts can be compared directly.
Outcome parsed(QByteArray const& data)
{
    Outcome outcome;
    XmlDocument document;
    QString message;
    int line = -1;
    int column = -1;
    if (document.setContent(data, &message, &line, &column)) {
        outcome.elements = describe(document.documentElement());
        EXPECT_FALSE(outcome.elements.isEmpty());
    } else {
        outcome.error = QStringLiteral("%1 @%2:%3").arg(message).arg(line).arg(column);
        // A failed read must leave no root element behind.
        EXPECT_EQ(document.documentElement(), nullptr);
    }
    return outcome;
}

// Takes the same path as parsed(), but through the setContent() overload that reads from a device,
// here a ChoppyFile made with the given piece size.
Outcome parsedInPieces(QByteArray const& data, qint64 piece)
{
    Outcome outcome;
    XmlDocument document;
    ChoppyFile file(data, piece);
    QString message;
    int line = -1;
    int column = -1;
    if (document.setContent(&file, &message, &line, &column))
        outcome.elements = describe(document.documentElement());
    else
        outcome.error = QStringLiteral("%1 @%2:%3").arg(message).arg(line).arg(column);
    return outcome;
}

// Compares five reads of the same bytes: the reference, one in memory and three from a device.
// Errors are compared as well as elements, so data that does not parse is as useful here as data
// that does.
void expectSame(QByteArray const& data)
{
    Outcome const expected = reference(data);
    Outcome const actual = parsed(data);
    EXPECT_EQ(actual.error, expected.error) << data.constData();
    EXPECT_EQ(actual.elements, expected.elements) << data.constData();
    // Pieces this small can split a tag, an entity, a \r\n pair or a multi-byte character.
    for (qint64 piece : {1, 3, 7}) {
        Outcome const inPieces = parsedInPieces(data, piece);
        EXPECT_EQ(inPieces.error, expected.error) << piece << ": " << data.constData();
        EXPECT_EQ(inPieces.elements, expected.elements) << piece << ": " << data.constData();
    }
}

// What the object model writes, and every form around it that the quick
// reader either reads or leaves to the stream reader.
TEST(XmlDocumentTest, DocumentsReadAsTheStreamReaderReadsThem)
{
    // No expected result is written down, since reference() computes it, and a new form needs no
    // more than a new entry. The entries cover entities, both kinds of quotes, blank text with and
    // without CDATA, a byte order mark, a different encoding, characters beyond 16 bits and
    // prefixed names.
    QList<QByteArray> const documents{
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<_Container _uuid=\"{7979bae2-f11f-407b-9d21-e70db9539c78}\" "
        "_name=\"root\" _locked=\"false\">\n    <_Node _name=\"n\" _x=\"10\">\n        <__Properties>\n"
        "            <count type=\"int\">3</count>\n            <count target=\"Debug\" type=\"int\">7</count>\n"
        "            <names type=\"StringList\">\n                <li>a</li>\n                <li><![CDATA[ ]]></li>\n"
        "            </names>\n        </__Properties>\n    </_Node>\n</_Container>\n",
        "<a x='single' y = \"spaced\" ><b/><c></c ></a>",
        "<a t=\"&lt;&gt;&amp;&quot;&apos;&#10;&#x9;&#13;&#x1F600;\">x &amp; y&#32;&lt;z&gt;</a>",
        "<a> &#32; </a>",
        "<a>x<b>y</b>z<c/>w</a>",
        "<a>  <![CDATA[ ]]>  <![CDATA[<not markup>]]></a>",
        "<?xml version='1.0'?><!-- before --><a><!-- inside --></a><!-- after -->\n",
        "<?xml version=\"1.0\" standalone=\"yes\"?><a/>",
        "\xEF\xBB\xBF<a>bom</a>",
        "<a>Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x98\x80</a>",
        "<a x=\"\xC3\xA4\">\n\xC3\xBC\xC3\xBC<b/>\n  <c\n   z=\"1\"/></a>",
        "<\xC3\xBC x=\"1\"/>",
        "<ns:a xmlns:ns=\"urn:x\" ns:b=\"1\"><ns:c/></ns:a>",
        "<!DOCTYPE a><a/>",
        "<a>x\r\ny</a>",
        "<a x=\"tab\there\"/>",
        "<a>1 > 0</a>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE4</a>",
        "<?xml-stylesheet href=\"s\"?><a/>",
        "<a><?pi data?></a>",
        "<a>\xC2\x85</a>",
    };
    for (QByteArray const& document : documents)
        expectSame(document);
}

TEST(XmlDocumentTest, ErrorsAreTheStreamReadersErrors)
{
    // Besides broken markup and cut-off documents, there are characters that XML forbids: a null
    // and a surrogate given by number, a control character and U+FFFE. Others are invalid as
    // UTF-8, such as a lead byte with nothing after it and the overlong form of a null. The
    // message, the line and the column must all agree.
    QList<QByteArray> const documents{
        "",
        "   ",
        "<a><b></a>",
        "<a x='1' x='2'/>",
        "<a x='1'y='2'/>",
        "<a x=1/>",
        "<a x='<'/>",
        "<a>]]></a>",
        "<a>&unknown;</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>\x01</a>",
        "<a>\xC3</a>",
        "<a>\xC0\x80</a>",
        "<a>\xEF\xBF\xBE</a>",
        "<a></a><b/>",
        "<a/>text",
        "<a><!-- a -- b --></a>",
        "<a><![CDATA[open</a>",
        "<a",
        "<a>",
        " <?xml version=\"1.0\"?><a/>",
        "<?xml version=\"2.0\"?><a/>",
    };
    for (QByteArray const& document : documents)
        expectSame(document);
}

// Seeded damage to a document the object model writes: whatever the quick
// reader accepts must be what the stream reader makes of it. Longer or with
// another seed: COREFRAME_FUZZ_ITERATIONS, COREFRAME_FUZZ_SEED.
TEST(XmlDocumentTest, DamagedDocumentsReadAsTheStreamReaderReadsThem)
{
    QByteArray const original
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<_Container _name=\"r&amp;d\" _locked=\"false\">\n"
          "    <_Node _name=\"n\xC3\xBC\" _x=\"10\">\n        <__Properties>\n"
          "            <count type=\"int\">3</count>\n            <text type=\"String\"><![CDATA[  ]]></text>\n"
          "        </__Properties>\n    </_Node>\n    <!-- note -->\n    <_Node/>\n</_Container>\n";
    // Mostly characters that mean something in markup, so that an edit is likely to change the
    // structure. The two bytes of one UTF-8 character are drawn separately and can therefore break
    // the encoding.
    char const alphabet[] = "<>/=\"'&;#x!-[] \n\t\rab_:\xC3\xBC\x01";
    // The fixed default seed makes a run repeatable.
    QRandomGenerator random(fuzzknobs::seed("COREFRAME", 20240611u));
    int const rounds = fuzzknobs::iterations("COREFRAME", 2000);
    for (int i = 0; i < rounds; ++i) {
        QByteArray damaged = original;
        // Makes one to three edits. The original is far longer than that, so the data never
        // becomes empty and the position drawn below is always valid.
        int const edits = 1 + random.bounded(3);
        for (int e = 0; e < edits; ++e) {
            int const at = random.bounded(damaged.size());
            // Subtracts one so that the terminating null of the array is never drawn.
            char const c = alphabet[random.bounded(int(sizeof(alphabet) - 1))];
            switch (random.bounded(3)) {
            case 0:
                damaged[at] = c;
                break;
            case 1:
                damaged.insert(at, c);
                break;
            default:
                damaged.remove(at, 1);
                break;
            }
        }
        expectSame(damaged);
        // Stops at the first document that fails, as its text is already in the output and further
        // ones would bury it.
        if (HasFailure())
            break;
    }
}

// Items larger than the reading buffer make it grow.
TEST(XmlDocumentTest, ItemsLargerThanTheBufferAreRead)
{
    // 614400 bytes, more than six times the piece size of 100000 used below. It serves once as an
    // attribute value and once as element text.
    QByteArray const value(600 * 1024, 'v');
    QByteArray data = "<a x=\"" + value + "\">";
    // The many small elements between the two large items check that reading carries on correctly
    // after the first of them.
    for (int i = 0; i < 40000; ++i)
        data += "\n    <b n=\"" + QByteArray::number(i) + "\">t</b>";
    data += "<c>" + value + "</c></a>";
    ChoppyFile file(data, 100000);
    XmlDocument document;
    ASSERT_TRUE(document.setContent(&file));
    XmlElement const* root = document.documentElement();
    // Compares sizes, so that a failure does not print the whole value.
    EXPECT_EQ(root->attribute(QStringLiteral("x")).size(), value.size());
    EXPECT_EQ(root->firstChildElement(QStringLiteral("c"))->text().size(), value.size());
    EXPECT_EQ(describe(root), reference(data).elements);
}

// Builds one tree from a QDomDocument and one from the bytes, then compares their descriptions.
TEST(XmlDocumentTest, ReadersSeeWhatTheDomSees)
{
    QByteArray const data = "<a x=\"1\" y=\"&#10;\">t<b z=\"2\"><![CDATA[ ]]></b>u<c/>\n  </a>";
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(data));
    XmlDocument fromDom;
    fromDom.setContent(dom);
    XmlDocument parsedDocument;
    ASSERT_TRUE(parsedDocument.setContent(data));
    // Positions differ between the two readers, and a DOM keeps attributes
    // in no particular order; the rest may not differ.
    auto withoutPositions = [](QStringList lines) {
        // Needs a space before the bracket, so it finds the attributes but not the "text=[" part.
        // It relies on the values here containing no closing bracket.
        QRegularExpression const attribute(QStringLiteral(" \\[[^\\]]*\\]"));
        for (QString& line : lines) {
            line.remove(QRegularExpression(QStringLiteral(" @\\d+:\\d+")));
            QStringList attributes;
            // The attributes are collected before they are removed from the line, then put back in
            // sorted order at its end.
            for (auto it = attribute.globalMatch(line); it.hasNext();)
                attributes << it.next().captured();
            attributes.sort();
            line.remove(attribute);
            line += attributes.join(QString());
        }
        return lines;
    };
    EXPECT_EQ(withoutPositions(describe(fromDom.documentElement())),
        withoutPositions(describe(parsedDocument.documentElement())));
    // The space comes from the CDATA section in b, while the line break and indent before the end
    // tag are dropped as blank.
    EXPECT_EQ(parsedDocument.documentElement()->text(), QStringLiteral("t u"));
}

TEST(XmlDocumentTest, RemovedChildrenLeaveTheRestInPlace)
{
    XmlDocument document;
    ASSERT_TRUE(document.setContent(QByteArray("<a>1<p/>2<b>3</b>4<p/>5</a>")));
    XmlElement* root = document.documentElement();
    // Searches again from the first child after each removal, so the loop never steps on from an
    // element that has just been removed.
    while (XmlElement* found = root->firstChildElement(QStringLiteral("p")))
        root->removeChild(found);
    ASSERT_NE(root->firstChildElement(), nullptr);
    EXPECT_EQ(root->firstChildElement()->tagName(), QStringLiteral("b"));
    EXPECT_EQ(root->firstChildElement()->nextSiblingElement(), nullptr);
    // The removed elements were empty, so the text around them and inside b must remain, in its
    // old order.
    EXPECT_EQ(root->text(), QStringLiteral("12345"));
}

} // namespace
