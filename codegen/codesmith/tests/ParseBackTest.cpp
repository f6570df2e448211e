// Every generated header reads back through the header parser, without a
// message, as a type of the right kind with the document's interface.
#include "TestDocuments.h"

#include <MetaActorObject.h>
#include <MetaLogicObject.h>
#include <MetaParser.h>
#include <MetaWidgetObject.h>

namespace {

// Adds one helper to the shared documents. A test builds a document, generates it, and compares
// the type read from the header with what the builder put in.
class ParseBackTest : public TestDocuments
{
protected:
    // Reads the header, then looks the type up in the library by `files.name`. The checks in here
    // are EXPECT because an ASSERT needs a function returning void. The result is therefore null
    // when the type is absent or of another kind, and callers must ASSERT on it before using it.
    template <class T>
    QSharedPointer<T const> parsed(GeneratedFiles const& files)
    {
        EXPECT_TRUE(parseHeader(files.headerPath)) << files.name.toStdString();
        EXPECT_TRUE(parserMessages.isEmpty()) << parserMessages.join('\n').toStdString();
        return library->get(files.name).dynamicCast<T const>();
    }
};

TEST_F(ParseBackTest, EmptyLogicIsAPlainLogicType)
{
    auto meta = parsed<MetaLogicObject>(generate(emptyLogic(), QStringLiteral("EmptyLogic")));
    ASSERT_TRUE(meta);
    // A cast to MetaLogicObject also accepts an object of a class derived from it, so the actor
    // kind has to be ruled out separately.
    EXPECT_FALSE(dynamic_cast<MetaActorObject const*>(meta.data()));
    EXPECT_EQ(meta->include, QStringLiteral("EmptyLogic.h"));
    EXPECT_TRUE(meta->callback);
    EXPECT_TRUE(meta->slotCallbacks.isEmpty());
}

TEST_F(ParseBackTest, WidgetKeepsItsDesignSizeAndCategory)
{
    auto meta = parsed<MetaWidgetObject>(generate(plainWidget(), QStringLiteral("PlainWidget")));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->displayName, QStringLiteral("Plain Widget"));
    // The category was set as "Test Widgets"; the space comes back as an underscore.
    EXPECT_EQ(meta->group, QStringLiteral("Test_Widgets"));
    // These four numbers are the ones plainWidget() hands to setContainer(): 10, 20, 100, 40.
    // Change them together.
    EXPECT_EQ(meta->properties.value(QStringLiteral("_widgetX")).defaultValue.toInt(), 10);
    EXPECT_EQ(meta->properties.value(QStringLiteral("_widgetY")).defaultValue.toInt(), 20);
    EXPECT_EQ(meta->properties.value(QStringLiteral("_widgetWidth")).defaultValue.toInt(), 100);
    EXPECT_EQ(meta->properties.value(QStringLiteral("_widgetHeight")).defaultValue.toInt(), 40);
}

TEST_F(ParseBackTest, ActorInterfaceReadsBackMemberByMember)
{
    auto meta = parsed<MetaActorObject>(generate(counter(), QStringLiteral("Counter")));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->defaultSignal, QStringLiteral("Changed"));
    EXPECT_EQ(meta->description.trimmed(), QStringLiteral("Counts ticks by a step"));

    MetaProperty const step = meta->properties.value(QStringLiteral("Step"));
    EXPECT_EQ(step.displayName, QStringLiteral("Step size"));
    EXPECT_EQ(step.type, QStringLiteral("int"));
    // Defaults and limits are compared as text, so the check does not depend on which type the
    // variant holds.
    EXPECT_EQ(step.defaultValue.toString(), QStringLiteral("1"));
    EXPECT_EQ(step.minimum.toString(), QStringLiteral("0"));
    EXPECT_EQ(step.maximum.toString(), QStringLiteral("10"));
    // Inputs and public variables share the `properties` map; the `variable` flag is what tells
    // them apart.
    EXPECT_FALSE(step.variable);

    MetaProperty const count = meta->properties.value(QStringLiteral("Count"));
    EXPECT_TRUE(count.variable);
    EXPECT_FALSE(count.readOnly);
    // History is declared as `int[4]`. It reads back as a pointer to its elements and as
    // read-only, unlike the plain int Count.
    MetaProperty const history = meta->properties.value(QStringLiteral("History"));
    EXPECT_TRUE(history.variable);
    EXPECT_TRUE(history.readOnly);
    EXPECT_EQ(history.type, QStringLiteral("int *"));

    // Comparing the whole key list also catches surplus members, which a `contains` check would
    // let through.
    EXPECT_EQ(meta->writerVariables.keys(), QStringList{QStringLiteral("Report")});
    EXPECT_EQ(meta->writerVariables.value(QStringLiteral("Report")).type, QStringLiteral("int"));
    EXPECT_EQ(meta->signalCallbacks.keys(), QStringList{QStringLiteral("Changed")});
    // The update function needs the built-in Update slot; the drawn slots
    // follow in node order.
    EXPECT_EQ(meta->slotCallbacks.keys(),
        (QStringList{QStringLiteral("Update"), QStringLiteral("Tick"), QStringLiteral("Restart")}));
    // The order is part of the check: counter() places Tripled at 110 and Doubled at 130, so an
    // alphabetical list would fail.
    EXPECT_EQ(meta->outputVariables.keys(), (QStringList{QStringLiteral("Tripled"), QStringLiteral("Doubled")}));
}

TEST_F(ParseBackTest, ChildWidgetsAndPagesReadBack)
{
    // generateAll() has already parsed the headers of Panel and HomePage into the library, so they
    // are fetched directly instead of through parsed().
    QList<GeneratedFiles> const all = generateAll();
    auto panel = library->get(QStringLiteral("Panel")).dynamicCast<MetaWidgetObject const>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->properties.contains(QStringLiteral("BaseLevel")));
    EXPECT_TRUE(panel->properties.value(QStringLiteral("ShowPopup")).variable);
    EXPECT_EQ(panel->signalCallbacks.keys(), QStringList{QStringLiteral("Clicked")});
    // panel() adds no slot nodes at all, so these three slots must come from the generator itself.
    EXPECT_TRUE(panel->slotCallbacks.contains(QStringLiteral("Start")));
    EXPECT_TRUE(panel->slotCallbacks.contains(QStringLiteral("Update")));
    EXPECT_TRUE(panel->slotCallbacks.contains(QStringLiteral("End")));

    auto page = library->get(QStringLiteral("HomePage")).dynamicCast<MetaWidgetObject const>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->properties.value(QStringLiteral("_allocation")).defaultValue.toString(), QStringLiteral("Lazy"));

    // The application is checked through a parser of its own, which can be asked hasApplication().
    // It is the last entry because generateAll() appends it after all the types.
    MetaParser applicationParser(library.get());
    EXPECT_TRUE(applicationParser.parseFile(all.last().headerPath));
    EXPECT_TRUE(applicationParser.hasApplication());
}

TEST_F(ParseBackTest, TextsWithQuotesCommentsAndNonAsciiSurviveTheRoundTrip)
{
    auto d = newDocument(QStringLiteral("_ActorDocument"));
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows; joined up, the last escape would read as \x9Fe.
    QString const displayName = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                  "e \"quoted\" a\\b, (x) = // */ /*");
    // A limit with a comma in it, which has to come back as one text.
    QString const minimum = QStringLiteral("1, 2");
    d->setProperty(QStringLiteral("displayName"), displayName);
    d->setProperty(QStringLiteral("category"), QStringLiteral("My Category*/"));
    // The default and the comment both hold a comment terminator. The comment text is not compared
    // below; it only has to leave the header parseable without a message.
    addNode(d, "_LogicBlockInput", "Text", 0,
        {{"_type", "char *"}, {"default", "say \"hi\" */"}, {"_displayName", displayName}, {"_min", minimum},
            {"_comment", "ends */ here"}});
    auto meta = parsed<MetaActorObject>(generate(d, QStringLiteral("Texts")));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->displayName, displayName);
    // The space, the asterisk and the slash each become one underscore, hence two at the end.
    EXPECT_EQ(meta->group, QStringLiteral("My_Category__"));
    MetaProperty const text = meta->properties.value(QStringLiteral("Text"));
    EXPECT_EQ(text.displayName, displayName);
    EXPECT_EQ(text.defaultValue.toString(), QStringLiteral("say \"hi\" */"));
    EXPECT_EQ(text.minimum.toString(), minimum);
}

// Names the generator makes identifiers of must read back: the parser
// refuses a member or type name that begins with '_', which is what a
// leading digit or any other leading non-letter used to become.
TEST_F(ParseBackTest, AwkwardNodeNamesReadBackAsMembersOfEveryKind)
{
    // Each character that cannot stand in an identifier becomes one underscore, even when it takes
    // two bytes in UTF-8. An "N" goes in front if the result does not start with a letter: "9
    // lives" gives "9_lives" and then "N9_lives", while "a b" needs no prefix.
    struct Case
    {
        char const* name;
        char const* identifier;
    } const cases[] = {
        {"3D", "N3D"},
        {"\xC3\xA9t\xC3\xA9", "N_t_"},
        {"_x", "N_x"},
        {"", "N"},
        {"!", "N_"},
        {"9 lives", "N9_lives"},
        {"__init", "N__init"},
        {"\xCE\xA9", "N_"},
        {"a b", "a_b"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = newDocument(QStringLiteral("_ActorDocument"));
        QString const name = QString::fromUtf8(c.name);
        // All six nodes get the same name on purpose, so that members of different kinds compete
        // for one identifier.
        auto input = addNode(d, "_LogicBlockInput", name, 0, {{"_type", "int"}});
        addNode(d, "_LogicBlockVariable", name, 1, {{"_type", "int"}, {"access", "Public"}});
        addNode(d, "_LogicBlockSignal", name, 2);
        addNode(d, "_LogicBlockSlot", name, 3);
        auto output = addNode(d, "_LogicBlockOutput", name, 4, {{"_type", "int"}});
        addNode(d, "_LogicBlockWriter", name, 5, {{"_type", "int"}});
        connect(d, input, "value", output, "value", Connection::OutputInput);
        GeneratedFiles const files = generate(d, QStringLiteral("Awkward"));
        // Checked before parsing, so that a complaint from generating is not mixed up with one
        // from reading back.
        EXPECT_EQ(messageText().toStdString(), "");
        auto meta = parsed<MetaActorObject>(files);
        ASSERT_TRUE(meta);
        QString const id = QString::fromLatin1(c.identifier);
        // Clashing names are numbered in node order across all kinds: for "3D" the input is N3D,
        // the variable N3D_1, and so on up to the writer, N3D_5.
        auto nth = [&id](int n) { return n == 0 ? id : id + QStringLiteral("_%1").arg(n); };
        EXPECT_TRUE(meta->properties.contains(nth(0))) << files.header.toStdString();
        EXPECT_TRUE(meta->properties.value(nth(1)).variable);
        EXPECT_TRUE(meta->signalCallbacks.contains(nth(2)));
        EXPECT_TRUE(meta->slotCallbacks.contains(nth(3)));
        EXPECT_TRUE(meta->outputVariables.contains(nth(4)));
        EXPECT_TRUE(meta->writerVariables.contains(nth(5)));
    }

    // A document whose own name begins with a digit.
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    addNode(d, "_LogicBlockInput", "Size", 0, {{"_type", "int"}});
    GeneratedFiles files = generate(d, QStringLiteral("3D"));
    // parsed() looks the type up by `files.name`, and this type reads back as N3D, not under the
    // document's name 3D. The header path stays as generated.
    files.name = QStringLiteral("N3D");
    auto meta = parsed<MetaLogicObject>(files);
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->properties.contains(QStringLiteral("Size")));
}

} // namespace
