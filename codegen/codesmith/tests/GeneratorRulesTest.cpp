// The generator's rules one by one: naming, the order of wires, the checks on
// wires, the depth guard, operator and writer defects, and how user text is
// made safe.
#include "CodeText.h"
#include "ConnectionOrder.h"
#include "GeneratorFixture.h"
#include "LogicCodesmith.h"
#include "TypeText.h"

#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaEnum.h>
#include <UuidLookup.h>

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

using C = Connection;

// Each test builds a small document with the base fixture's helpers, generates it and searches the
// header, the source and the collected messages. Many of the expected pieces are exact text with
// tabs and line ends, so a change in the generator's layout can fail a test here although the rule
// it checks still holds.
class GeneratorRulesTest : public GeneratorFixture
{
protected:
    // A logic document with one output fed by the given node's result.
    QSharedPointer<BaseObject> outputOf(QSharedPointer<LogicDocument> const& d, QSharedPointer<BaseObject> const& node,
        QString const& name = QStringLiteral("Out"))
    {
        // Position 1000 lies below every other node in these tests, whose positions stay at 50 or
        // less. Outputs of one document share it, so their names decide their order.
        auto out = addNode(d, "_LogicBlockOutput", name, 1000, {{"_type", "int"}});
        connect(d, node, "result", out, "value", C::OutputInput);
        return out;
    }
};

// The cases cover a character C does not allow, a keyword, a leading digit, the name the document
// itself is generated under, and a name used twice. A clash is solved with a number behind the
// name, an illegal character with an underscore.
TEST_F(GeneratorRulesTest, NodeNamesBecomeUniqueIdentifiers)
{
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    struct Case
    {
        char const* name;
        char const* identifier;
    } const cases[] = {
        {"Update", "Update"},
        {"Update!", "Update_"},
        {"if", "if_1"},
        {"3D", "N3D"},
        {"Names", "Names_1"},
        {"a b-c", "a_b_c"},
        {"while", "while_1"},
        {"Update", "Update_1"},
    };
    // Rising positions keep the nodes in the order of the table. The first Update therefore claims
    // the plain name, and the last entry has to become Update_1.
    int y = 0;
    for (Case const& c : cases)
        addNode(d, "_LogicBlockVariable", c.name, y++, {{"_type", "int"}});
    GeneratedFiles const files = generate(d, QStringLiteral("Names"));
    for (Case const& c : cases) {
        // The tab in front and the semicolon behind pin the whole declaration. A search for "int
        // Update" alone would already be satisfied by Update_ or Update_1.
        EXPECT_TRUE(files.header.contains(QStringLiteral("\tint %1;\n").arg(QLatin1String(c.identifier))))
            << c.name << " -> " << c.identifier;
    }
}

// Locals are numbered past the node identifiers of that form, and every
// local of the source has a name of its own, however often an expression is
// written out again.
TEST_F(GeneratorRulesTest, NumberedLocalsPassOverNodesNamedThatWay)
{
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    // left_1, left_3 and right_1 are names the numbering would otherwise reach. left_1_1, left_01
    // and right_04 are near misses: they resemble numbered locals but are different identifiers
    // from left_1 and right_4.
    QStringList const taken = {"left_1", "left_3", "right_1", "left_1_1", "left_01", "right_04"};
    int y = 0;
    for (QString const& name : taken)
        addNode(d, "_LogicBlockVariable", name, y++, {{"_type", "int"}});
    QSharedPointer<BaseObject> previous = addNode(d, "_LogicBlockInput", "In", y++, {{"_type", "int"}});
    // Op0 reads the input through its value connector and each later operator reads the result of
    // the one before. Writing out Op2 therefore writes out Op1 and Op0 as well.
    for (int i = 0; i < 3; ++i) {
        auto op = addNode(d, "_LogicOperatorBinary", QStringLiteral("Op%1").arg(i), y++,
            {{"operator", "+"}, {"_type", "int"}, {"right", i}});
        connect(d, previous, i == 0 ? "value" : "result", op, "left", C::OutputInput);
        previous = op;
    }
    // Two outputs read the end of the same chain, so the whole expression is written out twice,
    // and the second copy may not use a name of the first again.
    outputOf(d, previous, QStringLiteral("First"));
    outputOf(d, previous, QStringLiteral("Second"));
    GeneratedFiles const files = generate(d, QStringLiteral("Numbered"));

    // The multiline option lets ^ match at the start of each line instead of only at the start of
    // the source. The pattern asks for an initial value, so declarations without one are passed
    // over.
    QRegularExpression const local(QStringLiteral("^\\t+int (\\w+) = "), QRegularExpression::MultilineOption);
    QStringList locals;
    for (auto it = local.globalMatch(files.source); it.hasNext();)
        locals << it.next().captured(1);
    // Three operators with a left and a right local each make six, and two outputs double that to
    // twelve. A pattern that no longer fits the source fails here instead of leaving the loop
    // below with nothing to check.
    ASSERT_EQ(locals.size(), 12);
    for (QString const& name : qAsConst(locals)) {
        EXPECT_EQ(locals.count(name), 1) << name.toStdString();
        EXPECT_FALSE(taken.contains(name)) << name.toStdString();
    }
    // The numbering has to step over the nodes' names: with left_1 and left_3 taken it uses left_2
    // and left_4, and with right_1 taken it goes on at right_2.
    EXPECT_TRUE(locals.contains(QStringLiteral("left_2")));
    EXPECT_TRUE(locals.contains(QStringLiteral("left_4")));
    EXPECT_TRUE(locals.contains(QStringLiteral("right_2")));
}

// What the generator keeps from one generation to the next is asked again
// once the catalogue has changed: a value type that has become an
// enumeration since keeps its constants free, and the files are those a new
// generator writes.
TEST_F(GeneratorRulesTest, AGenerationAfterTheCatalogueChangedSeesItsNewEntries)
{
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    // Probe_Mode is not in the library yet, so nothing marks MODE_ON as a constant and the
    // variable of that name below may keep it.
    addNode(d, "_LogicBlockInput", "Mode", 0, {{"_type", "Probe_Mode"}, {"default", "MODE_ON"}});
    addNode(d, "_LogicBlockVariable", "MODE_ON", 1, {{"_type", "int"}});
    QString const unchanged = QStringLiteral("\tint MODE_ON;\n");
    // This run has to come before the type is added: it gives the generator the chance to keep an
    // answer about Probe_Mode that is out of date afterwards.
    EXPECT_TRUE(generate(d, QStringLiteral("Mode")).header.contains(unchanged));

    auto mode = QSharedPointer<MetaEnum>::create();
    mode->type = QStringLiteral("vx_uint8_t");
    mode->values = QStringList{QStringLiteral("MODE_OFF"), QStringLiteral("MODE_ON")};
    // The library grows while the codesmith stays the same object. MODE_ON is now a constant of a
    // type the document uses, so the variable has to move on to MODE_ON_1.
    library->add(QStringLiteral("Probe.h"), QStringLiteral("Probe_Mode"), mode);
    GeneratedFiles const after = generate(d, QStringLiteral("Mode"));
    EXPECT_FALSE(after.header.contains(unchanged));
    EXPECT_TRUE(after.header.contains(QStringLiteral("\tint MODE_ON_1;\n")));

    // A new codesmith has nothing kept from the earlier runs. Comparing whole files with its
    // output catches any other stale answer, not only the one name checked above.
    codesmith = std::make_unique<LogicCodesmith>(library.get());
    GeneratedFiles const afresh = generate(d, QStringLiteral("Mode"));
    EXPECT_EQ(after.header.toStdString(), afresh.header.toStdString());
    EXPECT_EQ(after.source.toStdString(), afresh.source.toStdString());
}

// Literals rendered once are taken again for equal values of one type: a
// value of another kind with the same bits (1, true and the least double;
// -1 and the largest unsigned number) is rendered on its own, so nodes
// generated together read as when each is generated alone.
TEST_F(GeneratorRulesTest, LiteralsTakenAgainOnlyForTheSameKindOfValue)
{
    // 0.0 and -0.0 compare as equal although their bits differ, so neither comparison alone tells
    // all these values apart. The last three entries repeat 1, true and the least double, so that
    // a literal can be taken again after all the lookalikes have been rendered.
    QVariant const values[] = {QVariant(1), QVariant(true), QVariant(1u), QVariant(qlonglong(1)),
        QVariant(qulonglong(1)), QVariant(std::numeric_limits<double>::denorm_min()), QVariant(1.0), QVariant(0),
        QVariant(false), QVariant(0.0), QVariant(-0.0), QVariant(-1), QVariant(qlonglong(-1)),
        QVariant(std::numeric_limits<qulonglong>::max()), QVariant(QStringLiteral("1")), QVariant(1), QVariant(true),
        QVariant(std::numeric_limits<double>::denorm_min())};
    // Matches "right = 1;" as well as "right_12 = 1;", because the locals are numbered once
    // several operators share a source. The dot does not match a line end, so the captured literal
    // stays within its line.
    QRegularExpression const right(QStringLiteral("\\bright(?:_\\d+)? = (.*);\n"));
    auto rightLiterals = [&](QString const& source) {
        QStringList literals;
        for (auto it = right.globalMatch(source); it.hasNext();)
            literals << it.next().captured(1);
        return literals;
    };
    for (char const* type : {"int", "vx_fixed16_t", "double"}) {
        // The literals of documents with a single operator are the reference, since nothing else
        // in such a document could lend them its text.
        QStringList alone;
        for (QVariant const& value : values) {
            auto d = newDocument(QStringLiteral("_LogicDocument"));
            auto op = addNode(d, "_LogicOperatorBinary", QStringLiteral("Op"), 0,
                {{"operator", "+"}, {"_type", type}, {"left", 2}, {"right", value}});
            outputOf(d, op);
            QStringList const literals = rightLiterals(generate(d, QStringLiteral("Alone")).source);
            // One operator has one right operand. The assertion also ends the test before first()
            // is called on an empty list.
            ASSERT_EQ(literals.size(), 1) << type;
            alone << literals.first();
        }
        auto d = newDocument(QStringLiteral("_LogicDocument"));
        int y = 0;
        for (QVariant const& value : values) {
            // Numbered so that their names sort as they were added.
            QString const number = QStringLiteral("%1").arg(y, 2, 10, QLatin1Char('0'));
            auto op = addNode(d, "_LogicOperatorBinary", QStringLiteral("Op") + number, y,
                {{"operator", "+"}, {"_type", type}, {"left", 2}, {"right", value}});
            // All outputs share one position, so the two digits keep them in the order of the
            // values: Out02 sorts before Out10, whereas Out2 would come after it.
            outputOf(d, op, QStringLiteral("Out") + number);
            ++y;
        }
        // Comparing the lists checks number, order and text of the 18 literals at once, so a
        // literal taken from the wrong value shows up at its own place.
        EXPECT_EQ(rightLiterals(generate(d, QStringLiteral("Together")).source), alone) << type;
    }
}

// Only the operators of the unary and the binary table are written into
// the C; every other text is reported and leaves its node out.
TEST_F(GeneratorRulesTest, OnlyTheOperatorsOfTheirTablesAreAccepted)
{
    // The rejected texts lie close to accepted ones: doubled or swapped characters, a unary
    // operator used as a binary one, and valid C such as ++, = and <<= that the tables leave out.
    // A test by single characters or by the beginning of the text would let some of them through,
    // for example &| or ===.
    struct Case
    {
        char const* type;
        char const* op;
        bool accepted;
    } const cases[] = {
        {"_LogicOperatorUnary", "!", true},
        {"_LogicOperatorUnary", "&", true},
        {"_LogicOperatorUnary", "*", true},
        {"_LogicOperatorUnary", "+", true},
        {"_LogicOperatorUnary", "-", true},
        {"_LogicOperatorUnary", "~", true},
        {"_LogicOperatorUnary", "!!", true},
        {"_LogicOperatorUnary", "!=", false},
        {"_LogicOperatorUnary", "~~", false},
        {"_LogicOperatorUnary", "!!!", false},
        {"_LogicOperatorUnary", "/", false},
        {"_LogicOperatorUnary", "++", false},
        {"_LogicOperatorBinary", "==", true},
        {"_LogicOperatorBinary", "!=", true},
        {"_LogicOperatorBinary", "&&", true},
        {"_LogicOperatorBinary", "&", true},
        {"_LogicOperatorBinary", "||", true},
        {"_LogicOperatorBinary", "|", true},
        {"_LogicOperatorBinary", "*", true},
        {"_LogicOperatorBinary", "/", true},
        {"_LogicOperatorBinary", "%", true},
        {"_LogicOperatorBinary", "^", true},
        {"_LogicOperatorBinary", "+", true},
        {"_LogicOperatorBinary", "-", true},
        {"_LogicOperatorBinary", ",", true},
        {"_LogicOperatorBinary", ">", true},
        {"_LogicOperatorBinary", "<", true},
        {"_LogicOperatorBinary", ">=", true},
        {"_LogicOperatorBinary", "<=", true},
        {"_LogicOperatorBinary", "<<", true},
        {"_LogicOperatorBinary", ">>", true},
        {"_LogicOperatorBinary", "=", false},
        {"_LogicOperatorBinary", "!", false},
        {"_LogicOperatorBinary", "~", false},
        {"_LogicOperatorBinary", "=>", false},
        {"_LogicOperatorBinary", "=<", false},
        {"_LogicOperatorBinary", "<>", false},
        {"_LogicOperatorBinary", "&|", false},
        {"_LogicOperatorBinary", "**", false},
        {"_LogicOperatorBinary", "===", false},
        {"_LogicOperatorBinary", "<<=", false},
    };
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    int y = 0;
    for (Case const& c : cases) {
        QString const number = QString::number(y);
        auto op = addNode(d, c.type, QStringLiteral("Op") + number, y, {{"operator", c.op}, {"_type", "int"}});
        outputOf(d, op, QStringLiteral("Out") + number);
        ++y;
    }
    // All cases go through one generation, so this also shows that a rejected operator does not
    // disturb the nodes around it.
    GeneratedFiles const files = generate(d, QStringLiteral("Operators"));
    y = 0;
    for (Case const& c : cases) {
        QString const name = QStringLiteral("Op") + QString::number(y++);
        // Comparing with !c.accepted checks both directions: a rejected operator has to be
        // reported, and an accepted one must not be. The quotes around the name keep Op1 from
        // being found in the message about Op10.
        EXPECT_EQ(messageText().contains(QStringLiteral("of '") + name + QStringLiteral("' is not a known operator")),
            !c.accepted)
            << c.type << ' ' << c.op;
        // The source has to carry a mark of its own at the rejected node, so that someone reading
        // only the C sees why the expression is missing.
        EXPECT_EQ(
            files.source.contains(QStringLiteral("Unknown operator in '") + name + QLatin1Char('\'')), !c.accepted)
            << c.type << ' ' << c.op;
    }
}

TEST_F(GeneratorRulesTest, WiresAreOrderedByTargetPositionThenNameWithMissingTargetsLast)
{
    auto d = newDocument(QStringLiteral("_ActorDocument"));
    auto slot = addNode(d, "_LogicBlockSlot", "Go", 0);
    auto late = addNode(d, "_LogicBlockSignal", "Late", 50);
    auto z = addNode(d, "_LogicBlockSignal", "z", 10);
    auto a = addNode(d, "_LogicBlockSignal", "a", 10);
    // Above the origin: a negative position comes first.
    auto high = addNode(d, "_LogicBlockSignal", "High", -20);
    // The wires are added in an order that is already wrong, since Late comes before z and z
    // before a. Keeping the order of adding would fail the check on the source below.
    auto toHigh = connect(d, slot, "signal", high, "slot", C::SignalSlot);
    auto toLate = connect(d, slot, "signal", late, "slot", C::SignalSlot);
    auto toZ = connect(d, slot, "signal", z, "slot", C::SignalSlot);
    auto toA = connect(d, slot, "signal", a, "slot", C::SignalSlot);
    auto dangling = connect(d, slot, "signal", a, "slot", C::SignalSlot);
    // A fresh uuid belongs to no node of the document, so the lookup finds no target, and no
    // position or name to order this wire by.
    dangling->setTargetObject(QUuid::createUuid());

    ConnectionOrder const order(d->getUuidLookup());
    QList<QSharedPointer<Connection>> list{dangling, toLate, toZ, toA, toHigh};
    order.sort(list);
    // High at -20 comes first, a and z share position 10 and go by name, Late at 50 follows, and
    // the wire without a target closes the list.
    EXPECT_EQ(list, (QList<QSharedPointer<Connection>>{toHigh, toA, toZ, toLate, dangling}));
    // Sorting needs a strict order: for two wires only one direction may be true, and a wire is
    // never less than itself. The missing target is asked from both sides because it has nothing
    // to compare.
    EXPECT_FALSE(order.less(dangling, toA));
    EXPECT_TRUE(order.less(toA, dangling));
    EXPECT_FALSE(order.less(toA, toA));

    GeneratedFiles const files = generate(d, QStringLiteral("Order"));
    // The generated calls have to follow the same order as the sorted list. indexOf gives -1 for a
    // missing text; the check that highest is above 0, together with the rising chain, rules that
    // out for all four.
    int const highest = files.source.indexOf(QStringLiteral("context->High(owner);"));
    int const first = files.source.indexOf(QStringLiteral("context->a(owner);"));
    int const second = files.source.indexOf(QStringLiteral("context->z(owner);"));
    int const third = files.source.indexOf(QStringLiteral("context->Late(owner);"));
    EXPECT_TRUE(highest > 0 && highest < first && first < second && second < third) << files.source.toStdString();
    // The dangling wire is the only defect of this document, so one error is expected, and the
    // calls to the other targets are still written.
    EXPECT_EQ(countMessages(ErrorTypeError), 1) << messageText().toStdString();
    EXPECT_TRUE(messageText().contains(QStringLiteral("Connection target uuid ")));
}

TEST_F(GeneratorRulesTest, OutputDoesNotDependOnTheOrderWiresWereAdded)
{
    // Builds the same document twice, with only the order of adding the wires turned round. The
    // nodes are added in the same order both times, so a difference in the source can come only
    // from the wires.
    auto build = [this](bool reversed) {
        auto d = newDocument(QStringLiteral("_ActorDocument"));
        auto slot = addNode(d, "_LogicBlockSlot", "Go", 0);
        QList<QSharedPointer<BaseObject>> targets;
        // This gives S0, S1 and S2 twice each, at positions 0 and 10: S0 is at 0 for i = 0 and at
        // 10 for i = 3. Names repeat, but no two of these nodes share both name and position.
        for (int i = 0; i < 6; ++i)
            targets << addNode(d, "_LogicBlockSignal", QStringLiteral("S%1").arg(i % 3), 10 * (i % 2));
        // Equal position and equal name: the uuid decides.
        targets << addNode(d, "_LogicBlockSignal", "Same", 5) << addNode(d, "_LogicBlockSignal", "Same", 5);
        if (reversed)
            std::reverse(targets.begin(), targets.end());
        for (auto const& target : targets)
            connect(d, slot, "signal", target, "slot", C::SignalSlot);
        return generate(d, QStringLiteral("Stable")).source;
    };
    QString const forward = build(false);
    // Six S nodes and the two called Same make eight calls. Without this count, two sources that
    // had both lost their calls would pass as equal.
    EXPECT_EQ(forward.count(QStringLiteral("(owner);")), 8);
    EXPECT_EQ(forward.toStdString(), build(true).toStdString());
}

// A wire may keep a connector name as another value than a text (a number
// read back from a file); it reads as its text, as a text kept so would.
TEST_F(GeneratorRulesTest, ConnectorNamesKeptAsOtherValuesReadAsTheirTexts)
{
    // Returns the source and the messages as one text, so that the comparison below covers both
    // places where the connector name may appear.
    auto build = [this](QVariant const& name) {
        auto d = newDocument(QStringLiteral("_ActorDocument"));
        auto slot = addNode(d, "_LogicBlockSlot", "Go", 0);
        auto signal = addNode(d, "_LogicBlockSignal", "Done", 10);
        // connect has set a valid connector name; this replaces it with the value under test, kept
        // in whatever kind the QVariant holds.
        connect(d, slot, "signal", signal, "slot", C::SignalSlot)->setProperty(QStringLiteral("targetConnector"), name);
        QString const source = generate(d, QStringLiteral("Named")).source;
        return source + messageText();
    };
    QString const text = build(QStringLiteral("7"));
    // The name has to be visible somewhere in the result. Otherwise the next comparison could hold
    // simply because neither text mentions it.
    EXPECT_TRUE(text.contains(QStringLiteral("'7'"))) << text.toStdString();
    EXPECT_EQ(build(7).toStdString(), text.toStdString());
}

TEST_F(GeneratorRulesTest, SecondWireIntoAnInputIsReportedAndIgnored)
{
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    auto one = addNode(d, "_LogicBlockInput", "One", 0, {{"_type", "int"}});
    auto two = addNode(d, "_LogicBlockInput", "Two", 1, {{"_type", "int"}});
    auto op = addNode(d, "_LogicOperatorUnary", "Neg", 10, {{"operator", "-"}, {"_type", "int"}});
    auto first = connect(d, one, "value", op, "value", C::OutputInput);
    auto second = connect(d, two, "value", op, "value", C::OutputInput);
    outputOf(d, op);
    GeneratedFiles const files = generate(d, QStringLiteral("Twice"));
    // The mistake is reported from two sides, once for the property with several incoming wires
    // and once for the repeated data input, which makes two errors for one surplus wire.
    EXPECT_EQ(countMessages(ErrorTypeError), 2) << messageText().toStdString();
    EXPECT_TRUE(messageText().contains(
        QStringLiteral("Connection target Neg property value has more than one incoming connection")));
    EXPECT_TRUE(messageText().contains(QStringLiteral("Duplicate data input to value")));
    // The wire with the smaller uuid comes first and wins, every time.
    QString const winner = first->getUuid() < second->getUuid() ? QStringLiteral("One") : QStringLiteral("Two");
    // The operator must still be written, reading from the wire that won, so a surplus wire does
    // not cost the node its value.
    EXPECT_TRUE(files.source.contains(QStringLiteral("= context->%1(owner);").arg(winner)))
        << files.source.toStdString();
}

TEST_F(GeneratorRulesTest, RepeatedDataInputIsFoundAcrossOtherWiresAndMissingTargets)
{
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    auto one = addNode(d, "_LogicBlockInput", "One", 0, {{"_type", "int"}});
    auto two = addNode(d, "_LogicBlockInput", "Two", 1, {{"_type", "int"}});
    auto op = addNode(d, "_LogicOperatorUnary", "Neg", 10, {{"operator", "-"}, {"_type", "int"}});
    outputOf(d, op);
    // Two value wires into one input with a wire of another kind to the same
    // connector ordered between them (wires to one connector go by uuid).
    auto first = connect(d, one, "value", op, "value", C::OutputInput);
    auto between = connect(d, one, "value", op, "value", C::SignalSlot);
    auto last = connect(d, two, "value", op, "value", C::OutputInput);
    // Fixed uuids force the order first, between, last. Left to chance, the wire of the other kind
    // would only sometimes land in the middle, and a check that compares neighbouring wires alone
    // would only sometimes fail.
    first->setUuid(QUuid(QStringLiteral("{10000000-0000-4000-8000-000000000000}")));
    between->setUuid(QUuid(QStringLiteral("{20000000-0000-4000-8000-000000000000}")));
    last->setUuid(QUuid(QStringLiteral("{30000000-0000-4000-8000-000000000000}")));
    // Two value wires into one input of a node that is gone.
    auto gone = addNode(d, "_LogicBlockOutput", "Gone", 20, {{"_type", "int"}});
    connect(d, one, "value", gone, "value", C::OutputInput);
    connect(d, two, "value", gone, "value", C::OutputInput);
    // The node is removed after it has been connected, so both wires stay in the document with a
    // target uuid that no longer leads anywhere.
    d->getNodeContainer()->remove(gone);

    GeneratedFiles const files = generate(d, QStringLiteral("Repeated"));
    // One report is for the pair into Neg and one for the pair into the removed node, so a missing
    // target does not hide the repetition. Each of the two wires into the removed node is also
    // reported for its missing target.
    EXPECT_EQ(messageText().count(QStringLiteral("Duplicate data input to value")), 2) << messageText().toStdString();
    EXPECT_EQ(messageText().count(QStringLiteral("Connection target uuid ")), 2) << messageText().toStdString();
    // The wire from One has the smallest uuid and is the one used. The wire from Two must leave no
    // trace in the source.
    EXPECT_TRUE(files.source.contains(QStringLiteral("= context->One(owner);"))) << files.source.toStdString();
    EXPECT_FALSE(files.source.contains(QStringLiteral("= context->Two(owner);"))) << files.source.toStdString();
}

TEST_F(GeneratorRulesTest, WireFromADeletedNodeIsReported)
{
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    auto gone = addNode(d, "_LogicBlockInput", "Gone", 0, {{"_type", "int"}});
    auto op = addNode(d, "_LogicOperatorUnary", "Neg", 10, {{"operator", "-"}, {"_type", "int"}});
    connect(d, gone, "value", op, "value", C::OutputInput);
    outputOf(d, op);
    QUuid const uuid = gone->getUuid();
    d->getNodeContainer()->remove(gone);
    GeneratedFiles const files = generate(d, QStringLiteral("Deleted"));
    // The whole message text is compared, not searched, so one broken wire may cause this single
    // message and no others that follow from it.
    EXPECT_EQ(messageText().trimmed(),
        QStringLiteral("0 Connection source uuid ") + uuid.toString() + QStringLiteral(" missing"));
    EXPECT_TRUE(files.source.contains(QStringLiteral("// ERROR: Connection links to non-existing object\n")));
}

TEST_F(GeneratorRulesTest, CycleOfOperatorsGivesOneErrorAndNoRunawayOutput)
{
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    auto a = addNode(d, "_LogicOperatorBinary", "A", 0, {{"operator", "+"}, {"_type", "int"}});
    auto b = addNode(d, "_LogicOperatorBinary", "B", 1, {{"operator", "+"}, {"_type", "int"}});
    // A takes its left operand from B and B takes its own from A, so following the wires back from
    // either output would never end without a limit.
    connect(d, a, "result", b, "left", C::OutputInput);
    connect(d, b, "result", a, "left", C::OutputInput);
    outputOf(d, a, QStringLiteral("First"));
    outputOf(d, b, QStringLiteral("Second"));
    GeneratedFiles const files = generate(d, QStringLiteral("Cycle"));
    // Both outputs lead into the cycle, yet only one error is expected: the second way in must not
    // report it again.
    EXPECT_EQ(countMessages(ErrorTypeError), 1) << messageText().toStdString();
    EXPECT_TRUE(messageText().contains(QStringLiteral("call depth exceeded")));
    // The text also matches numbered locals such as left_7, so this counts every round through the
    // cycle. The bound shows that the output stays small even though two outputs enter it.
    EXPECT_LT(files.source.count(QStringLiteral("int left")), 130);
    // The closing line shows that each file was written to its end and not broken off where the
    // limit was reached.
    EXPECT_TRUE(files.source.endsWith(QStringLiteral("/* end of file */\n")));
    EXPECT_TRUE(files.header.endsWith(QStringLiteral("/* end of file */\n")));

    // A sound document generated straight after the cycle must come out without messages. This
    // fails if the depth reached or the error raised before is carried into the next generation.
    auto plain = newDocument(QStringLiteral("_LogicDocument"));
    auto op = addNode(plain, "_LogicOperatorUnary", "Neg", 0, {{"operator", "-"}, {"_type", "int"}, {"value", 3}});
    outputOf(plain, op);
    GeneratedFiles const next = generate(plain, QStringLiteral("Plain"));
    EXPECT_EQ(messageText().toStdString(), "");
    EXPECT_TRUE(next.source.contains(QStringLiteral("return -value;")));
}

TEST_F(GeneratorRulesTest, DefectsOfNodesLeaveCommentsOrMessages)
{
    auto d = newDocument(QStringLiteral("_ActorDocument"));
    auto op = addNode(d, "_LogicOperatorBinary", "Blank", 0, {{"operator", ""}, {"_type", "int"}});
    outputOf(d, op);
    auto slot = addNode(d, "_LogicBlockSlot", "Go", 1);
    // The writer is called by the slot but has no wire to a variable. The call matters: it brings
    // the writer into the generated code, where the comment about it is expected.
    auto writer = addNode(d, "_LogicVariableWriter", "Lonely", 2, {{"_type", "int"}});
    connect(d, slot, "signal", writer, "write", C::SignalSlot);
    addNode(d, "Test_Triple", "Uninitialized", 3);
    // The name Update is ordinary in the logic document of the naming test, but in this actor
    // document it meets a builtin slot and is reported.
    addNode(d, "_LogicBlockVariable", "Update", 4, {{"_type", "int"}});
    addActor(d, "Test_Frame", "Frame", 0);
    GeneratedFiles const files = generate(d, QStringLiteral("Defects"));

    EXPECT_TRUE(messageText().contains(QStringLiteral("0 Operator missing in 'Blank'")));
    EXPECT_TRUE(files.source.contains(QStringLiteral("left /* operator missing */ right")));
    EXPECT_TRUE(files.source.contains(QStringLiteral("// Variable writer 'Lonely' does not write to any variables\n")));
    EXPECT_TRUE(messageText().contains(QStringLiteral("1 Uninitialized buffered output is not initialized")));
    EXPECT_TRUE(files.source.contains(
        QStringLiteral("\t// WARNING: context->Uninitialized buffered output is not initialized\n")));
    EXPECT_TRUE(messageText().contains(QStringLiteral("0 Node conflicts with builtin 'Update' slot name")));
    // The clash does not drop the builtin slot: its function is still written, under a longer
    // name.
    EXPECT_TRUE(files.source.contains(QStringLiteral("void Defects_Update__Builtin(Defects *context)")));
}

TEST_F(GeneratorRulesTest, UserTextCannotEndACommentOrAnAnnotation)
{
    // A space splits both marks, the closing one because it would end the comment early and the
    // opening one because it would look like a nested comment.
    EXPECT_EQ(CodeText::blockComment(QStringLiteral("a */ b /* c")), QStringLiteral("a * / b / * c"));
    // A line end would finish the comment and leave the rest as code, so it becomes a space. A
    // backslash at the end would join the next line of code to the comment, so a dot is put behind
    // it.
    EXPECT_EQ(CodeText::lineComment(QStringLiteral("one\ntwo\\")), QStringLiteral("one two\\."));
    EXPECT_EQ(CodeText::identifier(QStringLiteral(" My group ")), QStringLiteral("My_group"));
    // Each text holds something that could end or split an annotation: a separator, a bracket, a
    // quote, a backslash, a comment mark or a control character.
    for (char const* text :
        {"a,b", "a)b", "a(b", "a=b", "a'b", "a\"b", "a\\b", "a//b", "a/*b", "a*/b", "a\nb", "**/", "//", "x\x7f"})
        EXPECT_TRUE(CodeText::needsQuotes(QString::fromLatin1(text))) << text;
    // These come close to the texts above but need no quotes. A single slash or star is harmless,
    // and so are the two with a space between them, because they form no comment mark.
    for (char const* text : {"10", "-1.5", "int *", "vx_int16_t", "#ff0000", "a/b", "2*3", "**", "/ *", "* /", "/"})
        EXPECT_FALSE(CodeText::needsQuotes(QString::fromLatin1(text))) << text;

    auto d = newDocument(QStringLiteral("_LogicDocument"));
    d->setProperty(QStringLiteral("comment"), QStringLiteral("closes */ early"));
    // The bracket would close the annotation early if it were copied. As an identifier the text
    // becomes on_change_, so the only closing bracket is the generator's own.
    d->setProperty(QStringLiteral("defaultSignal"), QStringLiteral("on change)"));
    addNode(d, "_LogicBlockVariable", "V", 0, {{"_type", "int"}, {"_comment", "*/ int evil;"}});
    GeneratedFiles const files = generate(d, QStringLiteral("Escapes"));
    // The three checks follow user text through the whole generator: the document's comment, a
    // node's comment and an annotation value. They would fail if one of these places wrote its
    // text without the conversions tested above.
    EXPECT_TRUE(files.header.contains(QStringLiteral("/* closes * / early */\n")));
    EXPECT_TRUE(files.header.contains(QStringLiteral("\t/* * / int evil; */\n")));
    EXPECT_TRUE(files.header.contains(QStringLiteral(", DefaultSignal = on_change_)")));
}

TEST_F(GeneratorRulesTest, LazyChildrenAndWrappersAreAllocatedZeroedAndChecked)
{
    auto d = newDocument(QStringLiteral("_WidgetDocument"));
    addWidget(d, "Vx_Kro_Layout_Fixed", "Later", "Lazy");
    GeneratedFiles const files = generate(d, QStringLiteral("Holder"));
    // calloc gives zeroed memory, or null when there is none, so the check has to stand between
    // the allocation and the first use. The function around it returns nothing, hence the bare
    // return.
    EXPECT_TRUE(files.source.contains(QStringLiteral(
        "\t\tVx_Kro_Layout_Fixed *object = (Vx_Kro_Layout_Fixed *)calloc(1, sizeof(Vx_Kro_Layout_Fixed));\n"
        "\t\tif (!object)\n\t\t{\n\t\t\treturn;\n\t\t}\n")))
        << files.source.toStdString();
    // calloc is declared in this header, so the include has to appear whenever an allocation is
    // written.
    EXPECT_TRUE(files.source.contains(QStringLiteral("#include \"stdlib.h\"\n")));
    // The wrapper is allocated by a function that returns a value, so here a failed allocation is
    // passed on to the caller as 0.
    EXPECT_TRUE(
        files.source.contains(QStringLiteral("\tHolder__KRO *context = (Holder__KRO *)calloc(1, sizeof(Holder__KRO));\n"
                                             "\tif (!context)\n\t{\n\t\treturn 0;\n\t}\n")));
}

TEST_F(GeneratorRulesTest, TypeTextsAreTypeNamesWithPointersAndOneDimension)
{
    // Accepted are the empty text, names of one or several words, spaces around the parts,
    // pointers, and a single dimension with a decimal size.
    for (char const* text :
        {"", "int", "unsigned int", " char * ", "char **", "char[16]", "vx_int16_t [ 4 ] ", "_Bool", "struct point"})
        EXPECT_TRUE(isTypeText(QString::fromLatin1(text))) << text;
    // Rejected are texts that would add a second declaration, a comment or an expression, as well
    // as empty, repeated or hexadecimal dimensions. "int\n" matters because a pattern ending in $
    // also matches in front of a final line end.
    for (char const* text : {"int;", "int x; int y", "int)", "int /* c */", "int[4]; int z", "int[]", "int[4][4]", "3D",
             "int *const[", "a + b", "int\n", "char[0x10]", "* int"})
        EXPECT_FALSE(isTypeText(QString::fromLatin1(text))) << text;
    // Accented letters count as letters in Unicode, so a general test for letters would accept
    // this word. Only plain ASCII names are wanted here.
    EXPECT_FALSE(isTypeText(QString::fromUtf8("\xC3\xA9t\xC3\xA9")));
}

// Every branch of a sequence is written out; a count of millions would keep
// the designer busy for minutes.
TEST_F(GeneratorRulesTest, SequenceCountIsCappedWithAnError)
{
    // 1025 is the smallest count above the limit, and the largest int would expose a check that
    // adds to the count before comparing it.
    for (int count : {1025, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(count);
        auto d = newDocument(QStringLiteral("_ActorDocument"));
        auto go = addNode(d, "_LogicBlockSlot", "Go", 0);
        auto sequence = addNode(d, "_LogicSequence", "Steps", 1, {{"count", count}});
        auto first = addNode(d, "_LogicBlockSignal", "First", 2);
        auto last = addNode(d, "_LogicBlockSignal", "Last", 3);
        auto beyond = addNode(d, "_LogicBlockSignal", "Beyond", 4);
        connect(d, go, "signal", sequence, "call", C::SignalSlot);
        // Branches are counted from 0, so 1024 of them run from then:0 to then:1023. then:1024 is
        // the first one cut off, although the count in the document covers it.
        connect(d, sequence, "then:0", first, "slot", C::SignalSlot);
        connect(d, sequence, "then:1023", last, "slot", C::SignalSlot);
        connect(d, sequence, "then:1024", beyond, "slot", C::SignalSlot);
        GeneratedFiles const files = generate(d, QStringLiteral("Long"));
        // The full text is compared, so the wire from the branch that was cut off must not raise a
        // message of its own. The number in the message is the count asked for, not the capped
        // one.
        EXPECT_EQ(messageText().trimmed(),
            QStringLiteral("0 Sequence 'Steps' count %1 is above the limit of 1024; only the first 1024 "
                           "branches are generated")
                .arg(count));
        EXPECT_TRUE(files.source.contains(QStringLiteral("context->First(owner);")));
        EXPECT_TRUE(files.source.contains(QStringLiteral("context->Last(owner);")));
        EXPECT_FALSE(files.source.contains(QStringLiteral("context->Beyond(owner);")));
    }
}

} // namespace
