// Seeded random corruption of saved documents and random values through the
// renderers: nothing may crash, and whatever loads must save again.
//
// COREFRAME_FUZZ_ITERATIONS and COREFRAME_FUZZ_SEED run it longer or with
// another seed; the default is a short run fit for every build.
#include "TestCatalogue.h"

#include "FuzzKnobs.h"
#include "MetaVariable.h"
#include "XmlDocument.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QUuid>
#include <QXmlStreamWriter>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using V = MetaVariable;

int iterations(int fallback)
{
    return fuzzknobs::iterations("COREFRAME", fallback);
}

// With a fixed default the generators give the same sequence in every plain run. The uuids made in
// seeds() are new each time, though, so the documents are not identical byte for byte.
quint32 seed()
{
    return fuzzknobs::seed("COREFRAME", 20240611u);
}

// Saves one object as a whole document. The root element is opened here with the type name, and
// externalise writes into it, so the result is a document that the internalise functions accept.
// The test below compares such results with each other, so all saving has to go through this
// function.
QByteArray saveToBytes(QSharedPointer<BaseObject> const& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(object->getTypeName());
    object->externalise(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

// The documents to corrupt. The first is saved from a tree holding colours, nested lists, a uuid,
// a value for one target, a proxy and an object of unknown type. The second is written by hand
// with its values in nested elements, and the third has a proxy with two children, one of them
// again holding an object of unknown type.
QList<QByteArray> seeds(TestCatalogue& catalogue)
{
    auto root = catalogue.container("root");
    auto node = catalogue.node("node");
    node->setProperty("count", 12);
    node->setPropertyTarget("count", 7, "Debug");
    node->setProperty("tint", QColor(1, 2, 3, 4));
    node->setProperty("items", QVariantList{1, "two", QVariantList{3.5, true}});
    node->setProperty("names", QStringList{"a", "b"});
    node->setProperty("note", QVariant::fromValue(QUuid::createUuid()));
    root->add(node);
    auto proxy = catalogue.proxy();
    proxy->setObject(catalogue.node("held"));
    root->add(proxy);
    auto unknown = catalogue.library()->createObjectEx("Fancy", "_Container");
    unknown->setProperty("extra", QVariantList{QColor(Qt::red), Q_INT64_C(-5)});
    root->add(unknown);
    return {
        saveToBytes(root),
        QByteArray("<_Node _name=\"old\"><__Properties><count type=\"int\">3</count></__Properties>"
                   "<__Target><count><v name=\"Debug\" type=\"int\">8</v></count></__Target></_Node>"),
        QByteArray("<_Proxy><_Node/><_Container><Fancy _super=\"_Node\"/></_Container></_Proxy>"),
    };
}

// Applies one to four random changes to its own copy of the text. The result may be empty, and
// most of the time it is damaged but still close to a document, so that it gets past the first
// checks of a reader.
QByteArray mutate(QByteArray text, QRandomGenerator& random)
{
    // Pieces that mean something to a reader: markup, reserved element names and type names put
    // where they do not belong. Others are illegal in themselves, such as &#x110000;, one past the
    // last Unicode code point, or the bytes ff fe, which never occur in UTF-8.
    static QList<QByteArray> const tokens = {
        "<",
        ">",
        "</",
        "/>",
        "\"",
        "=",
        "&amp;",
        "&#0;",
        "&#x110000;",
        "<__Properties>",
        "</__Properties>",
        "<__Target>",
        "<li type=\"VariantList\">",
        "</li>",
        "type=\"Color\"",
        "type=\"Uuid\"",
        "type=\"Char\"",
        "type=\"qulonglong\"",
        "type=\"double\"",
        "target=\"Debug\"",
        "name=\"Release\"",
        "_super=\"_Proxy\"",
        "<_Proxy>",
        "<_Container>",
        "<Unknown _super=\"Gone\">",
        "#zz",
        "nan",
        "1e999",
        "-",
        "\xff\xfe",
        "\x00",
        "<![CDATA[x]]>",
        "<!-- c -->",
        "<?pi?>",
        "<!DOCTYPE x>",
        " escaped=\"true\"",
        "&#13;",
        "\\u0001",
        "\\",
        "\r\n",
        "\x01",
        " a$b=\"1\"",
    };
    int const steps = 1 + int(random.bounded(4));
    // Each round needs at least one byte, as the position is drawn below the size. A cut at
    // position 0 empties the text and so ends the loop.
    for (int step = 0; step < steps && !text.isEmpty(); ++step) {
        int const at = int(random.bounded(text.size()));
        switch (random.bounded(6)) {
        case 0:
            text[at] = char(random.bounded(256));
            break;
        case 1:
            // Removes 1 to 40 bytes, but never beyond the end: at position 90 of 100, bounded(10)
            // gives 0 to 9, so at most the last 10 go.
            text.remove(at, 1 + int(random.bounded(qMin(40, text.size() - at))));
            break;
        case 2: {
            int const length = 1 + int(random.bounded(qMin(80, text.size() - at)));
            // Repeats a stretch of up to 80 bytes elsewhere, which gives duplicate attributes and
            // elements opened or closed twice. mid() makes a copy first, so inserting into the
            // same text does not disturb it.
            text.insert(int(random.bounded(text.size())), text.mid(at, length));
            break;
        }
        case 3:
            text.insert(at, tokens.at(int(random.bounded(tokens.size()))));
            break;
        case 4:
            text.truncate(at);
            break;
        default:
            text[at] = "<>/\"= \n"[random.bounded(7)];
            break;
        }
    }
    return text;
}

// Renders a value in every way the renderers know.
void renderEverything(QVariant const& value)
{
    // Widths outside and at the limits of a 64-bit number, among them negative ones and 200, since
    // a document can hold any number here.
    static int const bits[] = {-3, 0, 1, 8, 16, 31, 62, 63, 64, 200};
    // Both loops count through the enumerators, so they rely on the values between the first and
    // last name being contiguous. Pairs that make no sense together are tried on purpose.
    for (int native = V::NativeVoid; native <= V::NativeStruct; ++native) {
        for (int edit = V::EditUnknown; edit <= V::EditLibrary; ++edit) {
            for (int fixed : bits) {
                QString const literal = V::literalValue(
                    value, V::NativeType(native), V::EditType(edit), edit == V::EditFixed ? fixed : 0);
                // Only the void type may render as nothing. A failed assertion leaves just this
                // function, and the caller goes on with its next value.
                ASSERT_FALSE(literal.isEmpty() && native != V::NativeVoid);
                // Starts outside the valid range of 0 to 8, so a path of binaryValue that forgets
                // to set the kind fails the check below.
                int kind = -1;
                BinaryPropertyValue out;
                V::binaryValue(kind, out, value, V::NativeType(native), V::EditType(edit), fixed);
                ASSERT_GE(kind, 0);
                ASSERT_LE(kind, 8);
            }
        }
    }
    (void)V::optimizeFixedPoint(value.toDouble(), 16);
    (void)V::standardizeType(value.toString());
    (void)V::standardizeSymbol(value.toString());
}

TEST(CorruptionFuzzTest, CorruptedDocumentsNeverCrashAndWhatLoadsSavesAgain)
{
    TestCatalogue catalogue;
    QList<QByteArray> const corpus = seeds(catalogue);
    QRandomGenerator random(seed());
    auto parent = catalogue.container("parent");
    int reports = 0;
    QObject context;
    // Loading reports its complaints through the parent passed to it. They are counted to show at
    // the end that damage was noticed and reported.
    QObject::connect(parent->getSignals(), &BaseObjectSignals::log, &context, [&] { ++reports; });

    QTemporaryDir dir;
    QString const filePath = dir.filePath("fuzz.xml");
    int loaded = 0;
    int const runs = iterations(3000);
    for (int i = 0; i < runs; ++i) {
        // The three documents take turns while every fourth run goes through a file. As 3 and 4
        // share no divisor, each document meets both ways of loading.
        QByteArray const text = mutate(corpus.at(i % corpus.size()), random);
        QSharedPointer<BaseObject> object;
        if (i % 4 == 0) {
            // Through a file, as documents are opened.
            QFile file(filePath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
            file.close();
            object = BaseObject::internaliseFile(catalogue.library(), filePath, parent);
        } else {
            QDomDocument document;
            // Most damage ends here with text that is no longer XML. Such a run is skipped and
            // does not count as loaded.
            if (!document.setContent(text))
                continue;
            object = BaseObject::internaliseDom(catalogue.library(), document, parent);
        }
        // Refusing a document is a correct outcome. Only one that yields an object has to pass the
        // checks that follow.
        if (!object)
            continue;
        ++loaded;
        // What was saved opens again, with the reader the designer opens
        // files with and with the DOM reader, and both give the same tree.
        QByteArray const saved = saveToBytes(object);
        QDomDocument again;
        // From here on nothing may be refused: the text comes from the program's own writer,
        // whatever odd values the damaged document brought in.
        ASSERT_TRUE(again.setContent(saved)) << saved.constData() << "\niteration " << i;
        XmlDocument designer;
        ASSERT_TRUE(designer.setContent(saved)) << saved.constData() << "\niteration " << i;
        QSharedPointer<BaseObject> reloaded = BaseObject::internaliseXml(catalogue.library(), designer, parent);
        ASSERT_TRUE(reloaded) << "iteration " << i;
        QSharedPointer<BaseObject> reloadedDom = BaseObject::internaliseDom(catalogue.library(), again, parent);
        ASSERT_TRUE(reloadedDom) << "iteration " << i;
        // The first save is already a fixed point.
        QByteArray const resaved = saveToBytes(reloaded);
        ASSERT_EQ(QString::fromUtf8(resaved), QString::fromUtf8(saved)) << "iteration " << i;
        ASSERT_EQ(QString::fromUtf8(saveToBytes(reloadedDom)), QString::fromUtf8(saved)) << "iteration " << i;
        // Rendering tries every combination of types for every property, so only some runs do it.
        // A multiple of 8 is also one of 4, so these objects were all loaded through the file.
        if (i % 8 == 0) {
            object->recurse(
                [&](QSharedPointer<BaseObject> each) {
                    // The safe type also exists for objects of unknown type, so damaged type names
                    // still leave a list of properties to render.
                    QSharedPointer<MetaObject const> meta = each->getSafeType();
                    for (auto it = meta->properties.cbegin(); it != meta->properties.cend(); ++it)
                        renderEverything(each->getProperty(it.key()));
                    return true;
                },
                true);
        }
    }
    // Guards the test itself: if no document had loaded, the loop would have passed without
    // checking anything.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(reports, 0);
}

TEST(CorruptionFuzzTest, RandomValuesRenderWithoutFault)
{
    // Another seed than in the test above, so the two do not draw the same numbers.
    QRandomGenerator random(seed() + 1);
    // Values that random draws would hardly hit: not a number, the infinities, negative zero, the
    // ends of the integer ranges, empty values, and a character beyond 16 bits.
    QList<QVariant> values = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        -0.0,
        std::numeric_limits<qlonglong>::min(),
        std::numeric_limits<qulonglong>::max(),
        QString(),
        QColor(),
        QVariant(),
        QStringList{"x"},
        QVariantList{1, 2},
        QString::fromUtf8("\xF0\x9F\x98\x80"),
    };
    // Each value passes through every combination in renderEverything, so far fewer are drawn: the
    // default of 600 gives 60 + 40 = 100.
    int const runs = iterations(600) / 10 + 40;
    for (int i = 0; i < runs; ++i) {
        switch (random.bounded(5)) {
        case 0: {
            quint64 bits = random.generate64();
            double d;
            // Any 64 bits form some double, so copying them reaches tiny, huge and non-finite
            // numbers that a draw from a range would miss.
            std::memcpy(&d, &bits, sizeof(d));
            values.append(d);
            break;
        }
        case 1:
            values.append(qlonglong(random.generate64()));
            break;
        case 2: {
            QString text;
            // Up to 11 characters below U+3000, control characters included. Surrogates start at
            // U+D800, so none appear here.
            for (int c = int(random.bounded(12)); c > 0; --c)
                text.append(QChar(ushort(random.bounded(0x3000))));
            values.append(text);
            break;
        }
        case 3:
            values.append(QColor::fromRgba(random.generate()));
            break;
        default:
            // Decimal numbers held as text, such as 4821.37, the way values arrive from a
            // document.
            values.append(
                QString::number(random.generate64() % 100000) + "." + QString::number(random.generate() % 1000));
            break;
        }
    }
    for (QVariant const& value : values)
        renderEverything(value);
}

} // namespace
