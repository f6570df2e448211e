// Which rows the property browser builds, by the rules for each kind of
// property, and how it chooses and releases the object it shows.
#include "PropertyBrowserFixture.h"

#include "LogicDocument.h"
#include "ProjectFileLink.h"
#include "ProjectFolder.h"

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QSplitter>

namespace {

using PropertyBrowserRows = PropertyBrowserFixture;

int enumId()
{
    return QtVariantPropertyManager::enumTypeId();
}

int flagId()
{
    return QtVariantPropertyManager::flagTypeId();
}

struct RowCase
{
    const char* name;
    int type; // -1: no row
    QString text; // what the row shows
    QStringList names; // enumeration or flag names (when checked)
};

TEST_F(PropertyBrowserRows, EveryKindOfPropertyGetsItsRow)
{
    QSharedPointer<BaseObject> object = rowsObject();
    object->setProperty(QStringLiteral("align"), QStringLiteral("Bogus"));
    browser->setCurrentObject(object);

    const QStringList flags{"TestFlagNone", "TestFlagBold", "TestFlagItalic", "TestFlagUnderline", "0"};
    const QList<RowCase> cases = {
        {"_name", QVariant::String, "Rows", {}},
        // Unknown type: logged, shown as text.
        {"mystery", QVariant::String, "x", {}},
        // Unlisted enumeration value: logged, offered as a choice of its own.
        {"align", enumId(), "Bogus", {"TestAlignLeft", "TestAlignCenter", "TestAlignRight", "Bogus"}},
        // Flags joined by a bar without spaces come back joined by " | ".
        {"style", flagId(), "TestFlagBold | TestFlagItalic", flags},
        // An empty flag value of an enumeration with "0" shows "0".
        {"plain", flagId(), "0", flags},
        {"secret", -1, {}, {}},
        {"expert", -1, {}, {}},
        {"fixed", QVariant::Int, "7", {}},
        {"list", QVariant::Int, "3", {}},
        // Three entries with a pair list of two: a count of 2.
        {"pairs", QVariant::Int, "2", {}},
        {"limited", QVariant::Double, "0.5", {}},
        // A build-target row needs a proxy whose object lists the targets.
        {"target", -1, {}, {}},
        // C types: a library reference offers only the empty entry here;
        // types without an edit kind get no row.
        {"bitmap", enumId(), "", {""}},
        {"pointer", -1, {}, {}},
        {"shape", -1, {}, {}},
        {"tint", QVariant::Color, "[255, 0, 0] (128)", {}},
        {"level", QVariant::Double, "1.5", {}},
        {"on", QVariant::Bool, "True", {}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        QtVariantProperty* row = browser->propertyRow(QString::fromLatin1(c.name));
        if (c.type < 0) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->propertyType(), c.type);
        EXPECT_EQ(row->valueText(), c.text);
        if (!c.names.isEmpty()) {
            EXPECT_EQ(row->attributeValue(c.type == flagId() ? "flagNames" : "enumNames").toStringList(), c.names);
        }
    }

    EXPECT_EQ(browser->propertyRow("style")->value().toInt(), 6);
    EXPECT_EQ(topLabels().first(), QString("(Rows)"));
    EXPECT_FALSE(topLabels().contains("pairvals")) << "shown beside pairs only";
    EXPECT_EQ(subLabels(browser->propertyRow("list")), (QStringList{"[0]", "[1]", "[2]"}));
    EXPECT_EQ(subLabels(browser->propertyRow("pairs")), (QStringList{"[0]", "[0]", "[1]", "[1]"}));
    EXPECT_EQ(browser->propertyRow("pairvals"), browser->propertyRow("pairs"));
    EXPECT_TRUE(browser->propertyRow("fixed")->attributeValue("readOnly").toBool());
    QtVariantProperty* limited = browser->propertyRow("limited");
    EXPECT_EQ(limited->attributeValue("maximum").toDouble(), 1.0);
    EXPECT_EQ(limited->toolTip(), QString("double limited\nBetween nought and one."));
    EXPECT_EQ(browser->propertyRow("list")->attributeValue("minimum").toInt(), 0);
    EXPECT_TRUE(browser->propertyRow("limited")->isPropertyDefault());
    EXPECT_FALSE(browser->propertyRow("align")->isPropertyDefault());

    // The type list offers every C type and enumeration not beginning with "_".
    const QStringList kinds = browser->propertyRow("kind")->attributeValue("enumNames").toStringList();
    EXPECT_TRUE(kinds.contains("int") && kinds.contains("TestAlign") && kinds.contains("TestFlags"));
    EXPECT_FALSE(kinds.contains("TestAllKinds"));
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));

    EXPECT_TRUE(log.contains("0: Missing property type 'NoSuchType' in object 'Rows' property 'mystery'"))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("0: Invalid enum value 'Bogus' in object 'Rows' property 'align'"));
}

// A stored value the row cannot read is shown as it is stored, and logged.
TEST_F(PropertyBrowserRows, UnreadableValuesShowTheirTextAndAreLogged)
{
    struct Case
    {
        const char* name;
        QString stored;
        QString logged;
    };
    const Case cases[] = {
        {"tint", "notacolour", "0: Invalid colour value 'notacolour' in object 'Rows' property 'tint'"},
        {"align", "TestAlignLeft|TestAlignRight",
            "0: Invalid enum value 'TestAlignLeft|TestAlignRight' in object 'Rows' property 'align'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        QSharedPointer<BaseObject> object = rowsObject();
        object->setProperty(QString::fromLatin1(c.name), c.stored);
        browser->setCurrentObject(object);
        QtVariantProperty* row = browser->propertyRow(QString::fromLatin1(c.name));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->valueText(), c.stored);
        EXPECT_TRUE(log.contains(c.logged)) << log.join('\n').toStdString();
        EXPECT_EQ(object->getProperty(QString::fromLatin1(c.name)).toString(), c.stored) << "nothing is written";
    }
}

// Colours stored as numbers or hexadecimal text, as headers give defaults,
// are read by the row's C type: RGB ones are opaque.
TEST_F(PropertyBrowserRows, ColoursStoredAsNumbersAreRead)
{
    PanelDocuments docs(catalogue.library());
    QSharedPointer<BaseObject> node = PanelDocuments::addNode(docs.logic(), "TestAllKinds", "Node");
    struct Case
    {
        const char* name; // "paper" is RGB, "tint" ARGB
        QVariant stored;
        QColor shown;
    };
    const Case cases[] = {
        {"paper", QStringLiteral("0xFFFFFF"), QColor(255, 255, 255)},
        {"paper", 0x2070D0, QColor(0x20, 0x70, 0xD0)},
        {"paper", QStringLiteral("#102030"), QColor(0x10, 0x20, 0x30)},
        {"paper", QColor(1, 2, 3), QColor(1, 2, 3)},
        {"tint", QStringLiteral("0x80FF0000"), QColor(255, 0, 0, 128)},
        {"tint", qlonglong(0xFF00FF00), QColor(0, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        node->setProperty(QString::fromLatin1(c.name), c.stored);
        browser->setCurrentObject(QSharedPointer<BaseObject>());
        browser->setCurrentObject(node);
        QtVariantProperty* row = browser->propertyRow(QString::fromLatin1(c.name));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->value().value<QColor>(), c.shown);
        // A change from the model is read the same way.
        node->setProperty(QString::fromLatin1(c.name), QColor(9, 9, 9));
        node->setProperty(QString::fromLatin1(c.name), c.stored);
        EXPECT_EQ(row->value().value<QColor>(), c.shown);
    }
}

TEST_F(PropertyBrowserRows, SelectionsMessagesAndTheSameObjectAgain)
{
    browser->setCurrentObjects({});
    EXPECT_EQ(topLabels(), QStringList{"No Item Selected"});
    QSharedPointer<BaseObject> a = rowsObject();
    QSharedPointer<BaseObject> b = rowsObject();
    browser->setCurrentObjects({a, b});
    EXPECT_EQ(topLabels(), QStringList{"Multiple Items Selected"});
    browser->setCurrentObjects({a});
    QtVariantProperty* row = browser->propertyRow("_name");
    ASSERT_NE(row, nullptr);
    browser->setCurrentObject(a);
    EXPECT_EQ(browser->propertyRow("_name"), row) << "the shown object is not rebuilt";

    browser->suppressSet(true);
    EXPECT_TRUE(browser->topLevelItems().isEmpty());
    browser->setCurrentObjects({b});
    EXPECT_TRUE(browser->topLevelItems().isEmpty());
    browser->suppressSet(false);
    browser->setCurrentObjects({b});
    EXPECT_EQ(browser->getCurrentObject(), b);
}

TEST_F(PropertyBrowserRows, ExtrasAndTheExtraWidget)
{
    QSharedPointer<BaseObject> object = rowsObject();
    ListMap<QString, QVariant> extras;
    extras[QStringLiteral("Size")] = 42;
    extras[QStringLiteral("Area")] = QRect(0, 0, 2, 2); // a type the grid cannot show
    QPointer<QLabel> extra = new QLabel(QStringLiteral("extra"));
    browser->setCurrentObject(object, extras, extra);
    EXPECT_EQ(topLabels().last(), QString("Size"));
    EXPECT_FALSE(topLabels().contains("Area"));
    EXPECT_TRUE(extra && extra->parentWidget());

    // A reload (here: the type changes in the library) drops the widget.
    catalogue.library()->add(
        QStringLiteral("test"), QStringLiteral("TestRows"), catalogue.library()->clone(QStringLiteral("TestRows")));
    settle();
    EXPECT_FALSE(extra);
    EXPECT_TRUE(topLabels().contains("Size")) << "the extra rows stay";

    // The same widget handed in again with the next object stays: the
    // owner reuses one preview for every object it shows.
    QPointer<QLabel> preview = new QLabel(QStringLiteral("preview"));
    browser->setCurrentObject(rowsObject(), extras, preview);
    browser->setCurrentObject(rowsObject(), extras, preview);
    settle();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->parentWidget(), browser->findChild<QSplitter*>());
    EXPECT_FALSE(preview->isHidden());
    // Another widget in its place takes over; the one before goes.
    QPointer<QLabel> next = new QLabel(QStringLiteral("next"));
    browser->setCurrentObject(rowsObject(), extras, next);
    settle();
    EXPECT_FALSE(preview);
    EXPECT_TRUE(next && next->parentWidget());
}

TEST_F(PropertyBrowserRows, LockingDisablesTheBrowser)
{
    PanelDocuments docs(catalogue.library());
    auto logic = docs.logic();
    QSharedPointer<BaseObject> node = PanelDocuments::addNode(logic, "TestAllKinds", "Node");
    browser->setCurrentObject(node);
    EXPECT_TRUE(browser->isEnabled());
    logic->setLocked(true);
    EXPECT_FALSE(browser->isEnabled());
    logic->setLocked(false);
    EXPECT_TRUE(browser->isEnabled());
}

TEST_F(PropertyBrowserRows, BuildTargetsOfTheProjectLink)
{
    PanelDocuments docs(catalogue.library());
    docs.projectRoot()->setProperty("_targets", QVariantList{"Default", "Board"});
    browser->setCurrentObject(docs.projectLink());
    QtVariantProperty* target = browser->propertyRow("_target");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->attributeValue("enumNames").toStringList(), (QStringList{"Default", "Board"}));
    // The project behind the link has rows of its own.
    EXPECT_NE(browser->propertyRow("_name", true), nullptr);
    EXPECT_NE(browser->propertyRow("_name", true), browser->propertyRow("_name", false));
}

} // namespace
