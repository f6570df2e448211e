/*
 * Saves object trees to XML files, loads them again and compares values, reports and bytes. The
 * fixture gives a test its own catalogue of types and its own temporary folder, and its two
 * helpers turn an object into bytes and bytes into an object by way of real files. Most checks
 * rest on the fixed point: what is loaded from a saved file must save to the same bytes again.
 * Failed loads give null, and their messages are collected from the parent object's log signal, so
 * a collector has to be connected before the load it watches. Some tests also read the same bytes
 * through a DOM document, to hold both ways in to the same results.
 */
#include "TestCatalogue.h"

#include "XmlDocument.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QXmlStreamWriter>
#include <QUuid>

#include <csignal>
#include <sys/resource.h>

namespace {

// Googletest builds a new fixture for each test, so types registered and files written by one test
// are not seen by another.
class PersistenceTest : public ::testing::Test
{
protected:
    // Gives a name inside the temporary folder without creating anything. QTemporaryDir removes
    // the folder with its contents when the fixture is destroyed.
    QString path(QString const& name) const { return dir.filePath(name); }

    // Returns the bytes read back from disk, so comparisons cover the file itself. A second call
    // with the same name writes the same path again, but bytes returned earlier are a copy and
    // stay valid. The checks are EXPECT because ASSERT returns without a value and would not
    // compile in a function that returns one.
    QByteArray save(QSharedPointer<BaseObject> const& object, QString const& name = "saved.xml")
    {
        QString const file = path(name);
        EXPECT_TRUE(object->externaliseFile(file));
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }

    // Writes the text to a fixed file name and loads that file, so a later call replaces the
    // document of an earlier one. The parent is optional and receives the reports of a failed
    // load; the result may be null, which callers have to check before using it.
    QSharedPointer<BaseObject> load(QByteArray const& text, QSharedPointer<BaseObject> parent = {})
    {
        QString const file = path("load.xml");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        // Closing flushes QFile's buffer. Without it the loader, which opens the file by its path,
        // could find it empty or cut short.
        out.close();
        return BaseObject::internaliseFile(catalogue.library(), file, parent);
    }

    // Messages logged on a parent object: those of the expected type in
    // `list`, errors besides in `errors`.
    struct Reports
    {
        // With the default argument errors count as the expected type and go to `list`, so
        // `errors` stays empty. With ErrorTypeWarning, warnings go to `list` and errors to
        // `errors`. A report of any other type fails the test at once.
        explicit Reports(BaseObject* parent, ErrorType expected = ErrorTypeError)
        {
            // The context object is the receiver of the connection, so the connection ends when
            // this struct is destroyed. The lambda holds `this`, which is why a Reports object
            // must stay where it was built.
            QObject::connect(parent->getSignals(), &BaseObjectSignals::log, &context,
                [this, expected](QWeakPointer<BaseObject>, ErrorType type, QString const& message) {
                    if (type == expected)
                        list.append(message);
                    else if (type == ErrorTypeError)
                        errors.append(message);
                    else
                        ADD_FAILURE() << "unexpected report " << message.toStdString();
                });
        }
        QObject context;
        QStringList list;
        QStringList errors;
    };

    // One library serves both creating and loading, so a type that a test registers here is known
    // when its saved file is read.
    TestCatalogue catalogue;
    QTemporaryDir dir;
};

// A tree that uses every value type the format knows.
QSharedPointer<ContainerObject> richTree(TestCatalogue& catalogue)
{
    // The names given here are the keys by which tests find the objects after loading; changing
    // one breaks the lookups in LoadedValuesKeepTheirTypesAndTargets.
    auto root = catalogue.container("root");
    auto node = catalogue.node("every value");
    root->add(node);
    // One property with three states: a plain value of 12, 7 for Debug, and an invalid value for
    // Release. After loading, Release reads 5, the declared default, and not the plain 12.
    node->setProperty("count", 12);
    node->setPropertyTarget("count", 7, "Debug");
    node->setPropertyTarget("count", QVariant(), "Release");
    node->setProperty("ratio", 0.1);
    // Holds text beyond ASCII, the characters XML has to escape, both kinds of quote and a tab, so
    // a slip in encoding or escaping changes the value.
    node->setProperty("title", QString::fromUtf8("Grüße <&> \"quoted\" 'apostrophe'\ttab"));
    node->setProperty("enabled", false);
    node->setProperty("tint", QColor(0x12, 0x34, 0x56, 0x80));
    node->setProperty("_color", QColor(0x12, 0x34, 0x56));
    node->setProperty("level", -2.75);
    // The list mixes types and nests a second list, so items need a type of their own in the file.
    // Otherwise the 1 could come back as text and the inner true as a string.
    node->setProperty("items", QVariantList{1, QStringLiteral("two"), QVariantList{3.5, true}, QColor(1, 2, 3, 4)});
    node->setProperty("names", QStringList{"alpha", "beta", ""});
    node->setProperty("_x", 100);
    node->setProperty("_y", -40);

    // Numbers the holders from 0 in list order. Other tests look them up by that number: "value 4"
    // is the unsigned 64-bit number and "value 5" is one third, so a new entry belongs at the end
    // of the list.
    int index = 0;
    // The wide integers are chosen for their range: -9000000000 does not fit in 32 bits, and
    // 18000000000000000000 is above the signed 64-bit maximum of about 9.22e18 but below the
    // unsigned one of about 18.4e18.
    for (QVariant const& value : QVariantList{true, 42, 42u, Q_INT64_C(-9000000000), Q_UINT64_C(18000000000000000000),
             1.0 / 3.0, QVariant::fromValue(QChar(0x263A)), QStringLiteral("text"),
             QVariant::fromValue(QUuid::createUuid()), QColor(Qt::green)}) {
        auto holder = catalogue.node(QStringLiteral("value %1").arg(index++));
        holder->setProperty("note", value);
        root->add(holder);
    }

    // An object of a type name with _Node given as its second name. "count" is a property nodes
    // declare, while "extra" has to survive with the object itself, under the type name
    // FancyWidget.
    auto unknownWithSuper = catalogue.library()->createObjectEx("FancyWidget", "_Node");
    unknownWithSuper->setName("fancy");
    unknownWithSuper->setProperty("count", 3);
    unknownWithSuper->setProperty("extra", "kept");
    root->add(unknownWithSuper);

    auto mystery = catalogue.library()->createObjectEx("Mystery", "Gone");
    mystery->setName("mystery");
    mystery->setProperty("anything", QVariantList{1, 2});
    // The same property holds a list as its plain value and a string list for Debug, so the type
    // has to be stored for each target and not once for the property.
    mystery->setPropertyTarget("anything", QStringList{"x"}, "Debug");
    root->add(mystery);

    // A proxy keeps its object through setObject and not as a child added to a container, so the
    // tree also covers this second way of holding an object.
    auto proxy = catalogue.proxy();
    proxy->setProperty("fileName", "doc.xml");
    proxy->setObject(catalogue.node("held"));
    root->add(proxy);
    return root;
}

// Checks the round trip twice over: the loaded tree must equal the original in memory, and its
// save must equal the first save byte for byte. The second check also catches changes in order or
// layout that a comparison of values would miss.
TEST_F(PersistenceTest, SavingALoadedTreeGivesTheSameBytes)
{
    auto original = richTree(catalogue);
    QByteArray const first = save(original);
    auto loaded = load(first);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(original->equalsRecurse(loaded, true));
    QByteArray const second = save(loaded);
    // Both sides become std::string so that a failure prints readable text.
    EXPECT_EQ(QString::fromUtf8(first).toStdString(), QString::fromUtf8(second).toStdString());
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<_Container"));
}

TEST_F(PersistenceTest, LoadedValuesKeepTheirTypesAndTargets)
{
    // The cast gives null both for a failed load and for a root of another type, so the one
    // assertion below covers both.
    auto loaded = load(save(richTree(catalogue))).dynamicCast<ContainerObject>();
    ASSERT_TRUE(loaded);
    auto node = loaded->findChild("every value");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getProperty("count"), QVariant(12));
    EXPECT_EQ(node->getPropertyTarget("count", "Debug"), QVariant(7));
    EXPECT_TRUE(node->isPropertyDefault("count") == false);
    EXPECT_EQ(node->getPropertyTarget("count", "Release"), QVariant(5));
    EXPECT_EQ(node->getProperty("tint").value<QColor>(), QColor(0x12, 0x34, 0x56, 0x80));
    EXPECT_EQ(node->getProperty("title").toString(), QString::fromUtf8("Grüße <&> \"quoted\" 'apostrophe'\ttab"));
    QVariantList const items = node->getProperty("items").toList();
    ASSERT_EQ(items.size(), 4);
    // Checks the stored type and not just the value, since a QVariant holding the text "1" would
    // convert to the same number.
    EXPECT_EQ(items.at(0).userType(), QMetaType::Int);
    EXPECT_EQ(items.at(2).toList().at(1), QVariant(true));
    EXPECT_EQ(node->getProperty("names").toStringList(), (QStringList{"alpha", "beta", ""}));
    // Compared exactly, without a tolerance: the saved text needs enough digits, up to 17
    // significant ones for a double, to give back the same bits.
    EXPECT_EQ(loaded->findChild("value 5")->getProperty("note").toDouble(), 1.0 / 3.0);
    EXPECT_EQ(loaded->findChild("value 4")->getProperty("note").toULongLong(), Q_UINT64_C(18000000000000000000));

    auto fancy = loaded->findChild("fancy");
    EXPECT_EQ(fancy->getTypeName(), "FancyWidget");
    EXPECT_EQ(fancy->getProperty("extra"), QVariant("kept"));
    auto mystery = loaded->findChild("mystery");
    EXPECT_EQ(mystery->getPropertyTarget("anything", "Debug").toStringList(), QStringList{"x"});
}

TEST_F(PersistenceTest, LegacyTargetElementsLoadAndSaveInTheCurrentForm)
{
    // The older form keeps target values in a __Target block beside __Properties, with one `v`
    // element for each target. Here count has both a plain element and target entries, while ratio
    // has target entries alone.
    QByteArray const legacy
        = "<_Node _name=\"old\"><__Properties><count type=\"int\">3</count></__Properties>"
          "<__Target><count><v name=\"Debug\" type=\"int\">8</v><v name=\"Release\" type=\"int\">9</v>"
          "</count><ratio><v name=\"Debug\" type=\"double\">2</v></ratio></__Target></_Node>";
    auto loaded = load(legacy);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getProperty("count"), QVariant(3));
    EXPECT_EQ(loaded->getPropertyTarget("count", "Debug"), QVariant(8));
    EXPECT_EQ(loaded->getPropertyTarget("count", "Release"), QVariant(9));
    // A legacy entry of a property without an element is ignored.
    EXPECT_EQ(loaded->getPropertyTarget("ratio", "Debug"), QVariant(0.5));

    // Saving moves the target values to elements with a target attribute inside the properties, so
    // the old block is gone after one load and save. The save after that changes nothing more.
    QByteArray const first = save(loaded);
    EXPECT_FALSE(first.contains("__Target"));
    EXPECT_TRUE(first.contains("<count target=\"Debug\" type=\"int\">8</count>"));
    EXPECT_EQ(save(load(first)), first);
}

TEST_F(PersistenceTest, ANewObjectWritesItsBuiltInsAsAttributesOnly)
{
    // Registers a type that declares no properties of its own, so the output shows just what the
    // base object writes. The display name "Plain" becomes the name of the new object.
    auto meta = QSharedPointer<MetaObject>::create();
    meta->displayName = "Plain";
    catalogue.library()->add("_Plain", "_Plain", meta);
    auto object = catalogue.create("_Plain");
    QString const text = QString::fromUtf8(save(object));
    // Pins the whole file: the order of the attributes, the self-closing root and the final
    // newline. The uuid differs between runs and is taken from the object.
    QString const expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<_Plain _uuid=\"%1\" "
                                            "_name=\"Plain\" _locked=\"false\"/>\n")
                                 .arg(object->getUuid().toString());
    EXPECT_EQ(text, expected);
}

// A default is written with its value, yet loading a value equal to the default leaves the
// property unset. So count is in the file as 5 and still reports itself as default after the load.
// The scratch property and the empty items list are left out.
TEST_F(PersistenceTest, DefaultsAreWrittenButReadBackUnset)
{
    auto node = catalogue.node();
    QByteArray const text = save(node);
    EXPECT_TRUE(text.contains("<count type=\"int\">5</count>"));
    EXPECT_TRUE(text.contains("enabled=\"true\""));
    EXPECT_FALSE(text.contains("scratch"));
    EXPECT_FALSE(text.contains("<items"));
    auto loaded = load(text);
    EXPECT_TRUE(loaded->isPropertyDefault("count"));
    EXPECT_TRUE(loaded->isPropertyDefault("names"));
}

TEST_F(PersistenceTest, ValuesAreWrittenInTheirTextForms)
{
    auto node = catalogue.node();
    node->setProperty("count", 3);
    node->setPropertyTarget("count", 7, "Debug");
    node->setProperty("tint", QColor(255, 0, 0));
    node->setProperty("_color", QColor(0x11, 0x22, 0x33, 0x80));
    node->setProperty("items", QVariantList{1, 2});
    node->setProperty("names", QStringList{"a", "b"});
    QByteArray const text = save(node);
    // The line break and the indentation are part of the expected text, so a change to the
    // writer's layout fails here even when the values stay right. The plain value comes before the
    // Debug one.
    EXPECT_TRUE(text.contains("<count type=\"int\">3</count>\n"
                              "        <count target=\"Debug\" type=\"int\">7</count>"));
    EXPECT_TRUE(text.contains("<tint type=\"Color\">#ff0000</tint>"));
    // A colour with transparency is written with alpha first: red 0x11, green 0x22, blue 0x33 and
    // alpha 0x80 give #80112233. The opaque tint above has no alpha part.
    EXPECT_TRUE(text.contains("_color=\"#80112233\""));
    EXPECT_TRUE(text.contains("<items type=\"VariantList\">\n"
                              "            <li type=\"int\">1</li>\n"
                              "            <li type=\"int\">2</li>"));
    EXPECT_TRUE(text.contains("<names type=\"StringList\">\n"
                              "            <li>a</li>"));
}

TEST_F(PersistenceTest, ValueElementsAreParsedByTheirType)
{
    // The elements differ in how their type can be used: known types, the type "Point", which
    // gives no valid value, and a ratio without a type, which leaves the default of 0.5 in place.
    // The second count stands apart from the first, so it forms a group of its own.
    auto loaded = load("<_Node><__Properties>"
                       "<count type=\"int\">12</count>"
                       "<tint type=\"Color\">#ff0000</tint>"
                       "<note type=\"Point\">1,2</note>"
                       "<ratio>0.75</ratio>"
                       "<title type=\"String\">first</title>"
                       "<count type=\"int\">99</count>"
                       "</__Properties></_Node>");
    ASSERT_TRUE(loaded);
    // The later group of a property replaces the earlier one.
    EXPECT_EQ(loaded->getProperty("count"), QVariant(99));
    EXPECT_EQ(loaded->getProperty("tint").value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(loaded->getProperty("note").isValid());
    EXPECT_EQ(loaded->getProperty("ratio"), QVariant(0.5));
    EXPECT_EQ(loaded->getProperty("title"), QVariant("first"));
}

// XML readers often drop or trim text made of blanks. The test covers it as element text, as an
// attribute through the name, and as list items.
TEST_F(PersistenceTest, TextsOfOnlyBlanksAndEdgeBlanksSurvive)
{
    auto node = catalogue.node();
    node->setProperty("title", " ");
    node->setProperty("note", "  two leading, one trailing ");
    node->setName(" spaced ");
    node->setProperty("names", QStringList{"\t", " "});
    auto loaded = load(save(node));
    EXPECT_EQ(loaded->getProperty("title"), QVariant(" "));
    EXPECT_EQ(loaded->getProperty("note"), QVariant("  two leading, one trailing "));
    EXPECT_EQ(loaded->getName(), " spaced ");
    EXPECT_EQ(loaded->getProperty("names").toStringList(), (QStringList{"\t", " "}));
}

// Every text comes back exactly, whichever reader opens the file, and the
// first save is a fixed point: carriage returns, the control characters XML
// cannot carry, unpaired surrogates, and backslashes beside them.
TEST_F(PersistenceTest, TextsRoundTripExactly)
{
    // All control characters from 1 to 31 in one string. Zero is left out.
    QString every;
    for (ushort c = 1; c < 0x20; ++c)
        every += QChar(c);
    QList<QString> texts = {
        QStringLiteral("a\r\nb"),
        QStringLiteral("\r"),
        QStringLiteral("\r\n"),
        QStringLiteral(" \r "),
        QStringLiteral("a\rb\r"),
        QStringLiteral("\\"),
        QStringLiteral("\\u0041 stays"),
        QStringLiteral("a\\b") + QChar(1),
        QStringLiteral("\\u0001") + QChar(2),
        QString(QChar(1)),
        QStringLiteral("  ") + QChar(2) + QStringLiteral("  "),
        QStringLiteral("]]>") + QChar(3),
        every,
        QString(QChar(0xD800)),
        QStringLiteral("x") + QChar(0xDC00),
        QString(QChar(0xFFFE)),
        QString(QChar(0xFFFF)),
        QStringLiteral("\t\n"),
        QString::fromUtf8("\xF0\x9F\x98\x80 \r"),
    };
    // Puts each control character between two letters as well, so that a failure names a single
    // character and trimming at the edges cannot hide it.
    for (ushort c = 1; c < 0x20; ++c)
        texts << QStringLiteral("x") + QChar(c) + QStringLiteral("y");

    // Opens the same bytes by the file reader and through QDomDocument. Both must agree, since the
    // two parsers treat blanks and line ends by their own code.
    auto readers = [this](QByteArray const& saved) {
        QList<QSharedPointer<BaseObject>> loaded{load(saved)};
        QDomDocument dom;
        EXPECT_TRUE(dom.setContent(saved));
        loaded << BaseObject::internaliseDom(catalogue.library(), dom, {});
        return loaded;
    };
    for (QString const& text : texts) {
        // A raw carriage return would make a terminal overwrite the failure message, so it is
        // shown as a visible mark.
        std::string const shown = QString(text).replace(QLatin1Char('\r'), QStringLiteral("<CR>")).toStdString();
        auto node = catalogue.node("node");
        node->setProperty("note", text); // an element
        node->setName(text); // an attribute
        node->setProperty("names", QStringList{text, "plain"}); // list items
        node->setProperty("items", QVariantList{text, 1});
        // Takes the first UTF-16 unit of the text, which may be half of a pair: for the text that
        // starts with U+1F600 this is 0xD83D, a lone surrogate. None of the texts is empty, as
        // at(0) needs.
        node->setProperty("ratio", QVariant::fromValue(text.at(0))); // one character
        QByteArray const saved = save(node);
        for (QSharedPointer<BaseObject> const& loaded : readers(saved)) {
            ASSERT_TRUE(loaded) << shown;
            EXPECT_EQ(loaded->getProperty("note").toString(), text) << shown;
            EXPECT_EQ(loaded->getName(), text) << shown;
            EXPECT_EQ(loaded->getProperty("names").toStringList(), (QStringList{text, "plain"})) << shown;
            EXPECT_EQ(loaded->getProperty("items").toList().value(0).toString(), text) << shown;
            EXPECT_EQ(loaded->getProperty("ratio").value<QChar>(), text.at(0)) << shown;
            EXPECT_EQ(save(loaded, "again.xml"), saved) << shown;
        }
    }

    // Carriage returns alone need no escaped form: readers of the plain
    // format read them exactly.
    auto node = catalogue.node("node");
    node->setProperty("note", QStringLiteral("a\r\nb"));
    node->setName(QStringLiteral("a\r\nb"));
    node->setProperty("title", QStringLiteral("a") + QChar(1));
    QByteArray const saved = save(node);
    // XML readers turn a raw carriage return into a newline, so it is written as a character
    // reference. In an attribute a raw newline would become a space, which is why the name has
    // &#10; where the element keeps a real line break.
    EXPECT_TRUE(saved.contains("<note type=\"String\">a&#13;\nb</note>")) << saved.constData();
    EXPECT_TRUE(saved.contains("_name=\"a&#13;&#10;b\"")) << saved.constData();
    // U+0001 cannot appear in XML 1.0 even as a reference. The text is written as a backslash
    // form, and the escaped attribute tells the reader to turn it back; without that mark such
    // text is taken literally.
    EXPECT_TRUE(saved.contains("<title type=\"String\" escaped=\"true\">a\\u0001</title>")) << saved.constData();
}

// Siblings that nothing but their place tells apart (the same name and the
// same uuid, or a uuid that does not read and so reads as none) keep their
// order: the first save is a fixed point of saving and loading.
TEST_F(PersistenceTest, SiblingsEqualInNameAndUuidKeepTheirOrderThroughSaves)
{
    // Builds siblings that share a name and differ in count, which equals their position, so the
    // order can be read from the saved bytes. A # in the uuid text is replaced by the position:
    // {bad-#} becomes {bad-0}, {bad-1} and so on.
    auto nodes = [](char const* uuids, int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i) {
            text += QByteArray("<_Node") + QByteArray(uuids).replace("#", QByteArray::number(i))
                + " _name=\"same\"><__Properties><count type=\"int\">" + QByteArray::number(i)
                + "</count></__Properties></_Node>";
        }
        return text;
    };
    struct Case
    {
        char const* what;
        QByteArray document;
    };
    QList<Case> const cases = {
        {"uuids that do not read", "<_Container _name=\"root\">" + nodes(" _uuid=\"{bad-#}\"", 8) + "</_Container>"},
        {"one uuid for all",
            "<_Container _name=\"root\">" + nodes(" _uuid=\"{00000000-0000-4000-8000-000000000999}\"", 8)
                + "</_Container>"},
        {"containers alike",
            "<_Container _name=\"root\">"
            "<_Container _name=\"Nodes\" _uuid=\"{x}\">"
                + nodes(" _uuid=\"{bad}\"", 3)
                + "</_Container>"
                  "<_Container _name=\"Nodes\" _uuid=\"{y}\">"
                + nodes(" _uuid=\"{bad}\"", 2)
                + "</_Container>"
                  "<_Container _name=\"Nodes\" _uuid=\"{z}\"/></_Container>"},
    };
    for (Case const& c : cases) {
        auto loaded = load(c.document);
        ASSERT_TRUE(loaded) << c.what;
        QByteArray const first = save(loaded);
        // The document's own order is the order saved.
        int at = 0;
        // Searches for counts 0, 1 and 2, each from the place of the one before. A count that is
        // missing gives -1 and one that moved ahead is not found, so both fail.
        for (int i = 0; i < 3; ++i) {
            int const next = first.indexOf("<count type=\"int\">" + QByteArray::number(i) + "<", at);
            EXPECT_GT(next, at) << c.what << ": count " << i << "\n" << first.constData();
            at = next;
        }
        // Each round loads the same first bytes into new objects, so an order that varied from one
        // load to the next would show up.
        for (int round = 0; round < 3; ++round) {
            loaded = load(first);
            ASSERT_TRUE(loaded) << c.what;
            EXPECT_EQ(save(loaded), first) << c.what << ", round " << round;
        }
    }
}

// Value elements convert their text as QVariant does.
TEST_F(PersistenceTest, IntAndBoolTextsConvertAsQVariantConvertsThem)
{
    // Includes the edges of int: 2147483648 and -2147483649 are one step outside the range, and
    // 4294967303 is 2^32 + 7, which a parser that cuts to 32 bits would read as 7. Others try
    // signs, blanks, prefixes and a digit beyond ASCII.
    QStringList const texts{"", "0", "1", "7", "-7", "+7", " 7", "7 ", "1e3", "0x10", "010", "abc", "false", "FALSE",
        "true", "2147483648", "4294967303", "-2147483649", "99999999999999999999", "1.0", QString::fromUtf8("\u0663")};
    for (auto const& type :
        {std::make_pair("int", int(QMetaType::Int)), std::make_pair("bool", int(QMetaType::Bool))}) {
        for (QString const& text : texts) {
            QByteArray const xml = "<_Node><__Properties><count type=\"" + QByteArray(type.first) + "\">"
                + text.toHtmlEscaped().toUtf8() + "</count></__Properties></_Node>";
            auto loaded = load(xml);
            ASSERT_TRUE(loaded);
            // QVariant itself supplies the expected result, also for texts that do not convert.
            // That is why the comparison covers the type and the null state as well as the text.
            QVariant expected(text);
            expected.convert(type.second);
            if (expected == QVariant(5)) // the declared default stays unset
                expected = QVariant(5);
            QVariant const actual = loaded->getProperty("count");
            EXPECT_TRUE(actual.userType() == expected.userType() && actual.isNull() == expected.isNull()
                && actual.toString() == expected.toString())
                << type.first << " [" << text.toStdString() << "]";
        }
    }
}

TEST_F(PersistenceTest, AProxyElementWithTwoObjectsHoldsTheSecond)
{
    // The later object replaces the earlier one, and the one that is kept has the proxy as its
    // parent.
    auto loaded = load("<_Proxy><_Node _name=\"first\"/><_Node _name=\"second\"/></_Proxy>").dynamicCast<TestProxy>();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getObject()->getName(), "second");
    EXPECT_EQ(loaded->getObject()->getParent(), loaded);
}

TEST_F(PersistenceTest, InternalPropertiesAreNeitherReadNorWritten)
{
    // Tries scratch both as an attribute and as an element. It still reads 7, its default, and the
    // lock attribute leaves the object unlocked.
    auto loaded = load("<_Node scratch=\"1\" _lockedRecursive=\"true\"><__Properties>"
                       "<scratch type=\"int\">3</scratch></__Properties></_Node>");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getProperty("scratch"), QVariant(7));
    EXPECT_FALSE(loaded->isLocked());
}

TEST_F(PersistenceTest, LoadFailuresAreReportedThroughTheParent)
{
    auto parent = catalogue.container("parent");
    Reports reports(parent.data());

    // Five loads fail in different ways: an unknown type, broken markup, a missing file, a folder
    // in place of a file, and an empty file. The reports are checked by position, so the order of
    // these calls matters.
    EXPECT_FALSE(load("<Unknown/>", parent));
    EXPECT_FALSE(load("<_Node><unclosed></_Node>", parent));
    QString const missing = path("missing.xml");
    EXPECT_FALSE(BaseObject::internaliseFile(catalogue.library(), missing, parent));
    EXPECT_FALSE(BaseObject::internaliseFile(catalogue.library(), dir.path(), parent));
    EXPECT_FALSE(load("", parent));

    ASSERT_EQ(reports.list.size(), 5);
    EXPECT_EQ(reports.list.at(0),
        "<h1>Unable to load object</h1><p><b>Reason: </b>Unknown type<br><b>Type: </b>Unknown<br></p>");
    EXPECT_TRUE(reports.list.at(1).startsWith("<h1>Unable to load XML document</h1><p><b>Error: </b>"));
    EXPECT_TRUE(reports.list.at(1).contains("<br><b>Line: </b>1<br><b>Column: </b>"));
    EXPECT_EQ(reports.list.at(2), "<h1>Unable to open file</h1><p><b>Path: </b>" + missing + "</p>");
    EXPECT_TRUE(reports.list.at(4).startsWith("<h1>Unable to load XML document</h1>"));

    // Without a parent the load still gives null.
    EXPECT_FALSE(load("<Unknown/>"));
}

// The stream reader takes attribute names XML forbids. Such names are left
// out with a report when read, and never written, so that a saved document
// always opens again, with the designer's reader and with the DOM reader.
TEST_F(PersistenceTest, NamesXmlForbidsAreNeitherLoadedNorSaved)
{
    // Some literals are split in two because a hex escape in C++ takes all hex digits that follow:
    // "\x01b" would be one character and not a control character before a b.
    QList<QByteArray> const forbidden = {"a$b", "a@b", "a~b", "a{b", "a}b", "a\\b",
        "a\x01"
        "b",
        "a\x1f"
        "b",
        "\xef\xb9\xbf"
        "a",
        "a\x7f"
        "b",
        "$", "a`b"};
    // Requires that a saved document opens with QDomDocument, with XmlDocument and with the object
    // loader. The first two record failures themselves; the third is returned for the caller to
    // check.
    auto reopens = [this](QByteArray const& saved) {
        QDomDocument dom;
        EXPECT_TRUE(dom.setContent(saved)) << saved.constData();
        XmlDocument designer;
        EXPECT_TRUE(designer.setContent(saved)) << saved.constData();
        return bool(load(saved));
    };
    for (QByteArray const& name : forbidden) {
        auto parent = catalogue.container("parent");
        Reports reports(parent.data(), ErrorTypeWarning);
        // An unknown type keeps every property it reads, a known one too.
        QByteArray const text
            = "<_Container><X " + name + "=\"1\" kept=\"2\"/><_Node " + name + "=\"3\"/></_Container>";
        auto loaded = load(text, parent).dynamicCast<ContainerObject>();
        ASSERT_TRUE(loaded) << name.constData();
        // One report for each of the two objects that carry the forbidden name. The objects
        // themselves load, and the neighbouring attribute "kept" is untouched.
        EXPECT_EQ(reports.list.size(), 2) << name.constData();
        if (!reports.list.isEmpty())
            EXPECT_TRUE(reports.list.first().startsWith("<h1>Property not loaded</h1>")) << name.constData();
        auto unknown = loaded->findChildByType("X");
        ASSERT_TRUE(unknown) << name.constData();
        EXPECT_EQ(unknown->getProperty("kept"), QVariant("2"));
        EXPECT_FALSE(unknown->getProperty(QString::fromUtf8(name)).isValid()) << name.constData();
        QByteArray const saved = save(loaded);
        EXPECT_TRUE(reopens(saved)) << name.constData();
        EXPECT_EQ(save(load(saved)), saved) << name.constData();
    }

    // Names beyond ASCII that every reader takes are kept.
    for (char const* name : {"Gr\xc3\xb6\xc3\x9f"
                             "e",
             "\xc3\xa9t\xc3\xa9", "\xe5\x90\x8d\xe5\x89\x8d", "a.b-c_d"}) {
        auto loaded
            = load("<_Container><X " + QByteArray(name) + "=\"1\"/></_Container>").dynamicCast<ContainerObject>();
        ASSERT_TRUE(loaded) << name;
        EXPECT_EQ(loaded->findChildByType("X")->getProperty(QString::fromUtf8(name)), QVariant("1")) << name;
        QByteArray const saved = save(loaded);
        EXPECT_TRUE(reopens(saved)) << name;
        EXPECT_TRUE(saved.contains(name)) << name;
    }

    // Names set in memory are left out of the file with a report; an
    // object whose type name XML forbids is left out as a whole.
    auto root = catalogue.container("root");
    auto node = catalogue.node("node");
    node->setProperty("bad name", 1);
    auto unknown = catalogue.library()->createObjectEx("Odd", "");
    unknown->setProperty("a$b", 2);
    unknown->setProperty("fine", 3);
    auto badType = catalogue.library()->createObjectEx("Bad Type", "_Node");
    root->add(node);
    root->add(unknown);
    root->add(badType);
    // Connected after the tree is built, so it collects what the save reports. A property left out
    // is a warning and goes to `list`; an object left out is an error and goes to `errors`.
    Reports reports(root.data(), ErrorTypeWarning);
    QByteArray const saved = save(root);
    EXPECT_TRUE(reopens(saved));
    EXPECT_TRUE(saved.contains("<fine type=\"int\">3</fine>"));
    EXPECT_FALSE(saved.contains("a$b"));
    EXPECT_FALSE(saved.contains("Bad Type"));
    EXPECT_EQ(reports.list.filter("<h1>Property not saved</h1>").size(), 1);
    EXPECT_EQ(reports.errors.filter("<h1>Object not saved</h1>").size(), 1);

    // A root that cannot be written is not written at all.
    EXPECT_FALSE(badType->externaliseFile(path("bad.xml")));
    EXPECT_FALSE(QFile::exists(path("bad.xml")));
}

// Readers go down a document recursively: nesting beyond the limit is
// refused with one clear report, through files and DOM documents alike.
TEST_F(PersistenceTest, DeeplyNestedDocumentsAreRefusedWithAClearError)
{
    auto containers = [](int depth) {
        return QByteArray("<_Container>").repeated(depth) + QByteArray("</_Container>").repeated(depth);
    };
    // _Node, __Properties and the list itself come first.
    auto lists = [](int depth) {
        return "<_Node><__Properties><items type=\"VariantList\">"
            + QByteArray("<li type=\"VariantList\">").repeated(depth - 3) + QByteArray("</li>").repeated(depth - 3)
            + "</items></__Properties></_Node>";
    };
    int const limit = XmlDocument::MaxDepth;
    struct Case
    {
        char const* what;
        QByteArray text;
        bool loads;
        bool throughDom;
    };
    // The cases sit exactly at the limit and one level beyond it, to catch a count that is off by
    // one. The 50,000-level texts go through the file reader alone, so they give one report where
    // the other refused cases give two.
    QList<Case> const cases = {
        {"containers at the limit", containers(limit), true, true},
        {"containers one beyond", containers(limit + 1), false, true},
        {"50,000 containers", containers(50000), false, false},
        {"lists at the limit", lists(limit), true, true},
        {"lists one beyond", lists(limit + 1), false, true},
        {"lists 50,000 deep", lists(50000), false, false},
    };
    // Serves as a prefix: the documents have no line breaks, so the line is 1, while the column
    // depends on the case and is left open.
    QString const expected = QStringLiteral("<h1>Unable to load XML document</h1><p><b>Error: </b>Elements are nested "
                                            "more than %1 levels deep<br><b>Line: </b>1<br><b>Column: </b>")
                                 .arg(limit);
    for (Case const& c : cases) {
        auto parent = catalogue.container("parent");
        Reports reports(parent.data());
        QSharedPointer<BaseObject> fromFile = load(c.text, parent);
        EXPECT_EQ(bool(fromFile), c.loads) << c.what;
        QSharedPointer<BaseObject> fromDom;
        if (c.throughDom) {
            QDomDocument dom;
            ASSERT_TRUE(dom.setContent(c.text)) << c.what;
            fromDom = BaseObject::internaliseDom(catalogue.library(), dom, parent);
            EXPECT_EQ(bool(fromDom), c.loads) << c.what;
        }
        if (c.loads) {
            EXPECT_TRUE(reports.list.isEmpty()) << c.what;
            // What loads saves and loads again.
            EXPECT_TRUE(load(save(fromFile), parent)) << c.what;
        } else {
            ASSERT_EQ(reports.list.size(), c.throughDom ? 2 : 1) << c.what;
            for (QString const& report : reports.list)
                EXPECT_TRUE(report.startsWith(expected)) << c.what << ": " << report.toStdString();
        }
    }
}

// The parent passed to a load supplies context and does not adopt the result. Its active target
// Debug still decides what is read: count gives 4, the Debug value, and not its default of 5.
TEST_F(PersistenceTest, ALoadedObjectHasNoParentAndTakesTheParentsTarget)
{
    auto root = catalogue.root();
    root->pushTarget("Debug");
    auto loaded
        = load("<_Node><__Properties><count target=\"Debug\" type=\"int\">4</count></__Properties></_Node>", root);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->getParent());
    EXPECT_EQ(loaded->getProperty("count"), QVariant(4));
}

TEST_F(PersistenceTest, AFailedWriteReportsFalseAndKeepsTheOldFile)
{
    auto node = catalogue.node("small");
    QString const file = path("kept.xml");
    ASSERT_TRUE(node->externaliseFile(file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray const before = in.readAll();
    // The same QFile is opened again after the failed write, and an open QFile cannot be opened a
    // second time.
    in.close();

    EXPECT_FALSE(node->externaliseFile(path("no/such/folder/file.xml")));

    // A tree too large for the allowed file size: the write fails midway.
    auto big = catalogue.container("big");
    // Each node writes at least its default count element, 27 bytes, so 200 nodes take more than
    // 5400 bytes and pass the limit of 4096 set below.
    for (int i = 0; i < 200; ++i)
        big->add(catalogue.node(QString::number(i)));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Lowers just the soft limit. An unprivileged process may raise that again up to the hard
    // limit, but could not restore a lowered hard limit.
    limited.rlim_cur = 4096;
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write call fail with an error instead, so this has to come before the limit is
    // set.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool const written = big->externaliseFile(file);
    // The limit holds for the whole process, including files the test runner writes, so it is
    // lifted before the result is checked.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);

    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
    // Only kept.xml may remain. Hidden files are counted too, so a leftover temporary file fails
    // the test. The save and load helpers are not used in this test because their files would be
    // counted here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(PersistenceTest, NamedExternaliseMarksTheUndoStackClean)
{
    auto holder = catalogue.create("_Undo").dynamicCast<UndoContainer>();
    // The stack takes ownership of the command, and pushing it makes the stack unclean, which
    // gives the later check something to change.
    holder->stack.push(new QUndoCommand("edit"));
    EXPECT_FALSE(holder->stack.isClean());
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    // Writes into a byte array, so no file is involved: the call with a name is itself what marks
    // the stack clean.
    holder->externalise(QStringLiteral("ignored"), writer);
    EXPECT_TRUE(holder->stack.isClean());
}

} // namespace
