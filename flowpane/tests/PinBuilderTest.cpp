/*
 * Builds node models from catalogue types and checks the pins they get: which ones, in what order,
 * with what labels, colours and geometry. Most tests create an object, set its properties or
 * register its type first, and then pass it through one helper that makes and lays out the pins;
 * the results are compared as short strings or looked up by name. Type colours sit in a cache
 * outside the models, so they outlast a model and are cleared before each test.
 */
#include "ObjectNodeModel.h"

#include "HeadlessRules.h"
#include "PanelCatalogue.h"

#include <BaseObject.h>
#include <BaseObjectSignals.h>
#include <LogicNodeCatalogue.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <MetaType.h>

#include <gtest/gtest.h>

#include <functional>

using logicEditor::objectNode::InterfaceInfo;
using logicEditor::objectNode::ObjectNodeModel;

namespace {

class PinBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessRules::apply();
        // Without this, a colour cached by an earlier test would still be handed out here, even
        // for a type name that has since gained a different meaning.
        logicEditor::objectNode::clearTypeColors();
    }

    // "name/type/left/right" for each pin, in build order.
    static QStringList describe(const ObjectNodeModel& model)
    {
        // The number is the pin's interfaceType; in these tests 1 is a slot, 2 a signal, 3 an
        // input, 4 an output, 5 a variable and 6 a writer. So "a/3/L-" is an input named a that
        // can be wired on its left side only.
        QStringList out;
        for (const InterfaceInfo& pin : model.getInterfaces())
            out << QStringLiteral("%1/%2/%3%4")
                       .arg(pin.name)
                       .arg(pin.interfaceType)
                       .arg(pin.leftConnectable ? "L" : "-")
                       .arg(pin.rightConnectable ? "R" : "-");
        return out;
    }

    // The object must have its final properties and its type must be registered before this call,
    // since the pins are made from them here.
    static ObjectNodeModel built(const QSharedPointer<BaseObject>& object)
    {
        ObjectNodeModel model(object);
        // Has to run before the loop, which lays out by name the pins that this call makes.
        model.prepareInterfaces();
        for (const InterfaceInfo& pin : model.getInterfaces())
            model.layoutInterface(pin.name);
        return model;
    }

    // As a fixture member it is constructed anew for each test, and before SetUp runs.
    PanelCatalogue catalogue;
};

TEST_F(PinBuilderTest, PinsFollowTheShapeOfTheType)
{
    // Functions that return a value show _return and have no _call, while the others are run
    // through _call. Function arguments connect on the left only, but the input of the compact
    // type connects on both sides.
    const struct
    {
        const char* type;
        QStringList pins;
    } cases[] = {
        {"TestFnVoid", {"_call/1/LR"}},
        {"TestFnValue", {"a/3/L-", "b/3/L-", "_return/4/LR"}},
        {"TestFnBuffered", {"_call/1/LR", "text/3/L-"}},
        {"TestFnInline", {"x/3/L-", "_return/4/LR"}},
        {"TestCompact", {"value/3/LR", "out/4/LR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto object = catalogue.create(QString::fromLatin1(c.type));
        ASSERT_TRUE(object);
        EXPECT_EQ(describe(built(object)), c.pins);
    }
}

TEST_F(PinBuilderTest, LogicTypeListsSlotsSignalsInputsVariablesOutputsWritersInOrder)
{
    auto object = catalogue.create(QStringLiteral("TestAllKinds"));
    const QStringList pins = describe(built(object));
    // Guards the fixed positions read below, both from the front and from the back of the list.
    ASSERT_GE(pins.size(), 6);
    EXPECT_EQ(pins.first(), "Start/1/LR");
    EXPECT_EQ(pins.at(1), "Stop/1/LR");
    EXPECT_EQ(pins.at(2), "Done/2/LR");
    EXPECT_TRUE(pins.contains("count/3/LR"));
    EXPECT_TRUE(pins.contains("counter/5/LR"));
    EXPECT_EQ(pins.at(pins.size() - 2), "result/4/LR");
    EXPECT_EQ(pins.last(), "store/6/LR");
    // Static and hidden built-ins (_x, _name ...) make no pins.
    for (const QString& pin : pins)
        EXPECT_FALSE(pin.startsWith('_')) << pin.toStdString();
}

TEST_F(PinBuilderTest, StandardEventsComeFirstInTheirFixedOrder)
{
    auto meta = QSharedPointer<MetaLogicObject>::create();
    meta->displayName = QStringLiteral("Events");
    // The insertion order is jumbled on purpose: Other goes in first yet must come after the four
    // standard events, and End goes in second yet must come last of those four.
    for (const char* slot : {"Other", "End", "Update", "Zed", "Initialize", "Render"})
        meta->slotCallbacks[QString::fromLatin1(slot)].displayName = QString::fromLatin1(slot);
    MetaProperty variable;
    // An array variable loses its left dot, just as a read-only one does, so it is expected as
    // "-R". The three variables are also not in alphabetical order, which shows that they keep the
    // order in which they were added.
    variable.type = QStringLiteral("int[4]");
    variable.variable = true;
    meta->properties[QStringLiteral("table")] = variable;
    MetaProperty readOnly;
    readOnly.type = QStringLiteral("int");
    readOnly.variable = true;
    readOnly.readOnly = true;
    meta->properties[QStringLiteral("fixed")] = readOnly;
    MetaProperty plain;
    plain.type = QStringLiteral("int");
    plain.variable = true;
    meta->properties[QStringLiteral("plain")] = plain;
    // The type must be in the library before create looks it up by name.
    catalogue.library()->add(QStringLiteral("test"), QStringLiteral("TestEvents"), meta);

    const QStringList pins = describe(built(catalogue.create(QStringLiteral("TestEvents"))));
    EXPECT_EQ(pins,
        (QStringList{"Initialize/1/LR", "Update/1/LR", "Render/1/LR", "End/1/LR", "Other/1/LR", "Zed/1/LR",
            "table/5/-R", "fixed/5/-R", "plain/5/LR"}));
}

TEST_F(PinBuilderTest, ListPropertiesMakePins)
{
    auto select = catalogue.create(QStringLiteral("_LogicSwitchSelect"));
    select->setProperty(QStringLiteral("cases"), QVariantList{1, 2, 3});
    // There is one result fewer than there are cases, and the pins follow the results: two pins
    // are expected. Each label joins the case and the result at the same index, so index 1 gives
    // "2: b".
    select->setProperty(QStringLiteral("results"), QVariantList{"a", "b"});
    QStringList labels;
    for (const InterfaceInfo& pin : built(select).getInterfaces()) {
        if (pin.name.startsWith(QLatin1String("results:")))
            labels << pin.name + '=' + pin.label;
    }
    EXPECT_EQ(labels, (QStringList{"results:0=1: a", "results:1=2: b"}));

    // A negative count must act like zero: -2 makes no pins, as std::max(-2, 0) is 0, while 3
    // makes then:0 to then:2.
    for (int count : {-2, 0, 3}) {
        auto sequence = catalogue.create(QStringLiteral("_LogicSequence"));
        sequence->setProperty(QStringLiteral("count"), count);
        QStringList thens;
        for (const InterfaceInfo& pin : built(sequence).getInterfaces()) {
            if (pin.name.startsWith(QLatin1String("then:")))
                thens << pin.name + '=' + pin.label;
        }
        EXPECT_EQ(thens.size(), std::max(count, 0)) << count;
        // Only this count is checked by label, because last() needs a list that is not empty. The
        // label counts from zero like the name does.
        if (count == 3) {
            EXPECT_EQ(thens.last(), "then:2=Then 2");
        }
    }

    auto watcher = catalogue.create(QStringLiteral("_LogicWatcher"));
    // The elements are type names, and each one sets the label and the colour of its own pin:
    // index 1 gives "(_Bool)" in the colour that _Bool has in the colour table.
    watcher->setProperty(QStringLiteral("variables"), QVariantList{"int", "_Bool"});
    InterfaceInfo pin;
    ObjectNodeModel model = built(watcher);
    ASSERT_TRUE(model.findInterface(QStringLiteral("variables:1"), pin));
    EXPECT_EQ(pin.label, "(_Bool)");
    EXPECT_FALSE(pin.rightConnectable);
    EXPECT_EQ(pin.color, QColor(33, 185, 223));

    auto branch = catalogue.create(QStringLiteral("_LogicSwitch"));
    // Here each case is a signal pin labelled with the case value itself, so index 1 shows "9".
    branch->setProperty(QStringLiteral("cases"), QVariantList{"7", "9"});
    ASSERT_TRUE(built(branch).findInterface(QStringLiteral("cases:1"), pin));
    EXPECT_EQ(pin.label, "9");
    EXPECT_EQ(pin.interfaceType, Connection::InterfaceSignal);
}

TEST_F(PinBuilderTest, ListsBeyondTheLimitMakeTheLimitOfPinsAndSaySo)
{
    // The generator's limit: the property browser takes no larger count,
    // and a document that holds one (from a file, say) shows the first pins.
    const int limit = LogicNodeCatalogue::MaxListSize;
    // The number is fixed here because the warning text checked further down spells it out; a
    // changed limit stops the test at this point.
    ASSERT_EQ(limit, 1024);
    EXPECT_EQ(catalogue.library()->get(QStringLiteral("_LogicSequence"))->properties.value("count").maximum, limit);
    const auto list = [](int n, const QVariant& element) {
        QVariantList out;
        out.reserve(n);
        for (int i = 0; i < n; ++i)
            out << element;
        return out;
    };
    // A list of exactly the limit must pass without a warning, and one above it must give a single
    // warning. That also holds for the select node, where both cases and results are too long.
    const struct
    {
        const char* type;
        std::function<void(BaseObject&)> fill;
        const char* prefix;
        int warnings;
    } cases[] = {
        {"_LogicSequence", [](BaseObject& o) { o.setProperty(QStringLiteral("count"), 100000); }, "then:", 1},
        {"_LogicSequence", [&](BaseObject& o) { o.setProperty(QStringLiteral("count"), limit); }, "then:", 0},
        {"_LogicSwitch", [&](BaseObject& o) { o.setProperty(QStringLiteral("cases"), list(2 * limit, "1")); },
            "cases:", 1},
        {"_LogicSwitchSelect",
            [&](BaseObject& o) {
                o.setProperty(QStringLiteral("cases"), list(limit + 5, 1));
                o.setProperty(QStringLiteral("results"), list(limit + 5, "a"));
            },
            "results:", 1},
        {"_LogicWatcher", [&](BaseObject& o) { o.setProperty(QStringLiteral("variables"), list(3000, "int")); },
            "variables:", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto object = catalogue.create(QLatin1String(c.type));
        c.fill(*object);
        QStringList messages;
        // Connected after the properties are filled and before the model is built, so the messages
        // counted are those that come from building the pins.
        QObject::connect(object->getSignals(), &BaseObjectSignals::log,
            [&](QWeakPointer<BaseObject>, ErrorType type, const QString& message) {
                EXPECT_EQ(type, ErrorTypeWarning);
                messages << message;
            });
        QStringList listed;
        for (const InterfaceInfo& pin : built(object).getInterfaces()) {
            if (pin.name.startsWith(QLatin1String(c.prefix)))
                listed << pin.name;
        }
        ASSERT_EQ(listed.size(), limit);
        // Names count from zero, so the last one ends in 1023. This also shows that the pins kept
        // are the first ones of the list.
        EXPECT_EQ(listed.last(), QLatin1String(c.prefix) + QString::number(limit - 1));
        // Must hold before messages.first() is read, which needs at least one entry.
        ASSERT_EQ(messages.size(), c.warnings);
        if (c.warnings) {
            EXPECT_TRUE(messages.first().contains(QStringLiteral("above the limit of 1024")))
                << messages.first().toStdString();
        }
    }
}

TEST_F(PinBuilderTest, CompactAndOrdinaryHeights)
{
    // Registers a type with two slots, one signal and three plain inputs, six pins in all, and
    // returns its built model. The name must differ between calls, as the type is created again by
    // that name.
    auto makeType = [this](const QString& name, bool compact) {
        auto meta = QSharedPointer<MetaLogicObject>::create();
        meta->compact = meta->compactSlots = compact;
        meta->slotCallbacks[QStringLiteral("a")].displayName = QStringLiteral("A");
        meta->slotCallbacks[QStringLiteral("b")].displayName = QStringLiteral("B");
        meta->signalCallbacks[QStringLiteral("s")].displayName = QStringLiteral("S");
        for (const char* input : {"i", "j", "k"}) {
            MetaProperty p;
            p.type = QStringLiteral("int");
            meta->properties[QString::fromLatin1(input)] = p;
        }
        catalogue.library()->add(QStringLiteral("test"), name, meta);
        return built(catalogue.create(name));
    };
    const ObjectNodeModel compact = makeType(QStringLiteral("TestC"), true);
    // In a compact node the two sides share rows, so the longer side sets the height: two slots
    // and three inputs make 5 rows on the left against 1 signal on the right. With rows of 16
    // starting at 22, that is 22 + 5 * 16 = 102, and 6 more below them give 108.
    EXPECT_EQ(compact.getRect(), QRectF(0, 0, 200, 108));
    EXPECT_EQ(compact.getLeftRows(), 5);
    EXPECT_EQ(compact.getRightRows(), 1);
    const ObjectNodeModel ordinary = makeType(QStringLiteral("TestO"), false);
    // Here each of the six pins has a row of its own: 22 + 6 * 16 + 6 = 124.
    EXPECT_EQ(ordinary.getRect(), QRectF(0, 0, 200, 124));

    InterfaceInfo pin;
    ASSERT_TRUE(ordinary.findInterface(QStringLiteral("b"), pin));
    // Pin b is in the second row, which starts at 22 + 16 = 38, and the dot sits half a row lower
    // at 46. The dots are 12 in from either edge of the 200 wide node, hence 12 and 188.
    EXPECT_EQ(pin.geometry.dotCenter(false), QPointF(12, 22 + 16 + 8));
    EXPECT_EQ(pin.geometry.dotCenter(true), QPointF(188, 22 + 16 + 8));
    // The two text areas mirror each other about the middle at 100: the left one ends at 98.5, the
    // right one starts at 101.5 and ends at 177, which is 23 from the edge.
    EXPECT_EQ(pin.geometry.textRect(false), QRectF(23, 38, 75.5, 16));
    EXPECT_EQ(pin.geometry.textRect(true), QRectF(101.5, 38, 75.5, 16));
    bool onLeft = true, onRight = true;
    // The point is inside the row, which spans 38 to 54, but far from both dots. The return value
    // is still true, so a caller has to read the two flags to learn whether a dot was hit; they
    // start as true to prove that the call writes them.
    EXPECT_TRUE(pin.geometry.hitDots(QPointF(100, 45), onLeft, onRight));
    EXPECT_FALSE(onLeft);
    EXPECT_FALSE(onRight);
}

TEST_F(PinBuilderTest, TypeColourTable)
{
    // No pins are prepared, because a colour is looked up by type name alone and the name need not
    // belong to this object.
    ObjectNodeModel model(catalogue.create(QStringLiteral("TestAllKinds")));
    const struct
    {
        const char* type;
        QColor color;
    } cases[] = {
        {"TestAlign", QColor(224, 195, 32)},
        {"vx_fixed16_t", QColor(96, 168, 24)},
        {"_Bool", QColor(33, 185, 223)},
        {"int", QColor(23, 169, 116)},
        {"double", QColor(224, 32, 140)},
        {"char *", QColor(162, 88, 232)},
        {"vx_argb32_t", QColor(87, 113, 233)},
        {"void *", QColor(224, 41, 36)},
        {"TestPoint", QColor(224, 128, 36)},
        {"vx_bitmap_t", QColor(96, 96, 96)},
        {"NoSuchType", QColor(96, 96, 96)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.colorForType(QString::fromLatin1(c.type)), c.color) << c.type;

    // The colour of an unknown name stays cached until the cache is cleared.
    auto later = QSharedPointer<MetaType>::create();
    // The edit type decides the colour, so after this the name should get the same one as int.
    later->editType = MetaVariable::EditInteger;
    catalogue.library()->add(QStringLiteral("test"), QStringLiteral("NoSuchType"), later);
    // The table loop above has already asked for this name and cached the grey of an unknown type,
    // so registering the type changes nothing yet.
    EXPECT_EQ(model.colorForType(QStringLiteral("NoSuchType")), QColor(96, 96, 96));
    logicEditor::objectNode::clearTypeColors();
    EXPECT_EQ(model.colorForType(QStringLiteral("NoSuchType")), QColor(23, 169, 116));
}

TEST_F(PinBuilderTest, MissingTypeGetsOneUnwirablePin)
{
    // Gives an object even though the library has no such type, which is what lets a node with a
    // missing type be shown at all.
    auto object = catalogue.library()->createObjectEx(QStringLiteral("GoneType"), QString());
    ASSERT_TRUE(object);
    const ObjectNodeModel model = built(object);
    ASSERT_EQ(model.getInterfaces().size(), 1);
    const InterfaceInfo pin = model.getInterfaces().first();
    EXPECT_EQ(pin.label, "Missing Type");
    // Style 0 on both sides leaves the pin without a dot to wire.
    EXPECT_EQ(pin.geometry.leftStyle, 0);
    EXPECT_EQ(pin.geometry.rightStyle, 0);
    EXPECT_EQ(model.connectorTypeText(QString()), "unknown");
}

TEST_F(PinBuilderTest, ADotStaysConnectedUntilItsLastWireGoes)
{
    // Wires on a dot are counted. Adding returns true only for the first wire, and removing
    // returns true as long as there was one to remove: the count goes 1, 2, 1, 0, and the last
    // removal finds nothing and returns false.
    ObjectNodeModel model(catalogue.create(QStringLiteral("TestAllKinds")));
    const QPoint dot(12, 30);
    EXPECT_TRUE(model.addConnectedPoint(dot));
    EXPECT_FALSE(model.addConnectedPoint(dot));
    EXPECT_TRUE(model.removeConnectedPoint(dot));
    EXPECT_TRUE(model.isConnectedPoint(dot));
    EXPECT_TRUE(model.removeConnectedPoint(dot));
    EXPECT_FALSE(model.isConnectedPoint(dot));
    EXPECT_FALSE(model.removeConnectedPoint(dot));
}

} // namespace
