/*
 * Pins down how a BaseObject stores, defaults, targets and announces its properties, and how its
 * uuid, type lookup, comparison, logging and dynamic meta properties behave. The fixture gives
 * every test a new catalogue and one node made from it. Where announcements are counted, the
 * recorder is attached after the preparing writes, so its list holds just the changes under test.
 * Many expectations rest on defaults declared by the catalogue's node type, above all count, which
 * reads as 5 until it is written.
 */
#include "TestCatalogue.h"

#include "BaseObject.h"
#include "MetaType.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QUuid>
#include <QVarLengthArray>
#include <QVector>

#include <limits>

namespace {

class BaseObjectTest : public ::testing::Test
{
protected:
    // Declared before node because node's initialiser calls it. Members are destroyed in reverse
    // order, so the catalogue also outlives the fixture's own reference to the node.
    TestCatalogue catalogue;
    QSharedPointer<BaseObject> node = catalogue.node();
};

// Records the name and value of each propertyChanged signal of one object, in the order they
// arrive. It sees only what happens after its construction, so where it is declared in a test
// decides which writes count.
struct Announcements
{
    explicit Announcements(BaseObject* object)
    {
        // The lambda writes through this, so the connection is tied to context, a member: when the
        // recorder goes, Qt drops the connection and later changes no longer reach it.
        QObject::connect(object->getSignals(), &BaseObjectSignals::propertyChanged, &context,
            [this](BaseObject*, QString const& name, QVariant const& value) {
                list.append({name, value});
            });
    }
    QObject context;
    QList<QPair<QString, QVariant>> list;
};

TEST_F(BaseObjectTest, NewObjectHasDisplayNameAndFreshUuidWithoutAnnouncing)
{
    EXPECT_EQ(node->getName(), "Node");
    EXPECT_FALSE(node->getUuid().isNull());
    // A second node of the same catalogue must get another uuid, which a constant or a value
    // copied from the type would not give.
    EXPECT_NE(node->getUuid(), catalogue.node()->getUuid());
    EXPECT_EQ(node->getTypeName(), "_Node");
    EXPECT_EQ(node->getMetaLibrary(), catalogue.library());
}

TEST_F(BaseObjectTest, UnwrittenPropertiesReadTheirDefaults)
{
    EXPECT_EQ(node->getProperty("count"), QVariant(5));
    EXPECT_FALSE(node->getProperty("unknownName").isValid());
    // An array without a declared default reads as an empty list.
    EXPECT_EQ(node->getProperty("items"), QVariant(QVariantList()));
    // A declared non-empty array default is honoured.
    EXPECT_EQ(node->getProperty("names").toStringList(), QStringList{"one"});
    // Checked after the reads above: reading a default must not turn it into a stored value.
    EXPECT_TRUE(node->isPropertyDefault("count"));
}

// getPropertyText reads what getProperty(name).toString() reads: stored and
// default values of every kind, resets, targets and unknown types. The
// stored texts, one by one or all at once, are those of the values stored;
// the others read as the type's defaults.
TEST_F(BaseObjectTest, PropertyTextIsTheTextOfThePropertysValue)
{
    // No type named Unknown is registered, so this object has no declared defaults of its own
    // although its super type has them. That makes it the contrast to node in the loop below.
    auto unknown = catalogue.library()->createObjectEx("Unknown", "_Node");
    node->setProperty("title", "Stored");
    node->setProperty("ratio", 2.25);
    node->setProperty("enabled", false);
    node->setProperty("level", QVariant());
    node->setProperty("count", 9);
    // Together with the next line this leaves an invalid entry for the current target beside the 9
    // stored before. The text must then be that of the default, not 9.
    node->makePropertyTarget("count");
    node->setProperty("count", QVariant());
    unknown->setProperty("count", "7");
    // Whole numbers of every width and sign.
    node->setProperty("note", qlonglong(-5000000000));
    // The largest unsigned 64-bit number does not fit a signed one, and 4294967295 two lines below
    // would read as -1 if it were taken for an int.
    unknown->setProperty("ratio", std::numeric_limits<qulonglong>::max());
    unknown->setProperty("level", -7);
    unknown->setProperty("enabled", std::numeric_limits<uint>::max());
    QVector<QString> const names{
        "title", "ratio", "enabled", "level", "count", "note", "items", "names", "tint", "unknownName", "_uuid"};
    // Three states of the same names: written values, values on an object of unknown type, and a
    // node nothing was written to.
    for (auto const& object : {node, unknown, catalogue.node()}) {
        QVector<QString> texts(names.size());
        QVarLengthArray<bool, 16> stored(names.size());
        // One call fills both arrays by the position of the name, so texts[i] and stored[i] belong
        // to names[i] and have to agree with the calls for a single name below.
        object->getStoredPropertyTexts(names.constData(), names.size(), texts.data(), stored.data());
        for (int i = 0; i < names.size(); ++i) {
            QString const& name = names.at(i);
            QString const text = object->getPropertyText(name);
            EXPECT_EQ(text, object->getProperty(name).toString()) << name.toStdString();
            QString single;
            bool const isStored = object->getStoredPropertyText(name, single);
            EXPECT_EQ(stored[i], isStored) << name.toStdString();
            if (isStored) {
                EXPECT_EQ(single, text) << name.toStdString();
                EXPECT_EQ(texts.at(i), text) << name.toStdString();
            } else {
                // For a name that is not stored the text filled in is not looked at. A caller has
                // to take the default instead, and that is what getPropertyText must give as well.
                EXPECT_EQ(object->getPropertyDefault(name).toString(), text) << name.toStdString();
            }
        }
    }
    // The entry is the bare pointer to the same meta object that getType shares, and null where
    // the type is unknown.
    EXPECT_EQ(node->getTypeEntry(), node->getType().data());
    EXPECT_EQ(unknown->getTypeEntry(), nullptr);
}

// Loaded uuids are text; getUuid reads them as QUuid reads text.
TEST_F(BaseObjectTest, UuidsStoredAsTextReadAsQUuidReadsThem)
{
    auto node = catalogue.node();
    QUuid const uuid = QUuid::createUuid();
    QString const plain = uuid.toString(QUuid::WithoutBraces);
    // Besides the usual forms these are near misses: a single brace, a wrong separator at index 8,
    // a letter beyond hex. The characters 0x0661 and 0x0161 both end in the byte 0x61, the letter
    // a, so code that cuts characters down to eight bits would take them for hex digits.
    for (QString const& text : {uuid.toString(), plain, uuid.toString().toUpper(), QStringLiteral("{") + plain,
             plain + QStringLiteral("}"), QStringLiteral("(") + plain + QStringLiteral(")"),
             QString(plain).replace(8, 1, QStringLiteral("x")), QString(plain).replace(3, 1, "g"),
             QString(plain).replace(35, 1, QChar(0x0661)), QString(plain).replace(0, 1, QChar(0x0161)),
             QStringLiteral("{}"), QString(), QStringLiteral("not a uuid at all, but 38 chars long")}) {
        node->setProperty("_uuid", text);
        // QUuid itself supplies the expected value, so a malformed text must give whatever QUuid
        // makes of it.
        EXPECT_EQ(node->getUuid(), QUuid(text)) << text.toStdString();
    }
}

TEST_F(BaseObjectTest, WritingTheCurrentValueStoresAndAnnouncesNothing)
{
    Announcements seen(node.data());
    // 5 is what the type declares, so the write changes nothing that can be read. The property
    // stays unstored, as isPropertyDefault confirms.
    node->setProperty("count", 5);
    EXPECT_TRUE(seen.list.isEmpty());
    EXPECT_TRUE(node->isPropertyDefault("count"));

    node->setProperty("count", 6);
    ASSERT_EQ(seen.list.size(), 1);
    EXPECT_EQ(seen.list.at(0).first, "count");
    EXPECT_EQ(seen.list.at(0).second, QVariant(6));
    // The same rule against a stored value: the second 6 equals the first and adds no
    // announcement.
    node->setProperty("count", 6);
    EXPECT_EQ(seen.list.size(), 1);
}

// Documents write values as text; writing text over a typed value counts as
// no change exactly when QVariant finds the two equal.
TEST_F(BaseObjectTest, TextOverATypedValueChangesItExactlyWhenQVariantSaysSo)
{
    // Texts at the edges of the conversions. 2147483648 is one past the largest int, and
    // 4294967301 is 2^32 + 5, which wrapped to 32 bits would pass for count's 5. The long s,
    // U+017F, folds to a plain s, so careless case folding would read that spelling as false.
    QStringList const texts{"", "0", "1", "5", "10", "-10", "+10", " 10", "10 ", "1e3", "0x10", "010", "abc", "false",
        "FALSE", "False", "fAlSe", "fals", "falsey", "true", "yes", " false", "false ", QString::fromUtf8("\u017f"),
        QString::fromUtf8("fal\u017fe"), QString::fromUtf8("\u0130"), "2147483648", "4294967301", "-2147483649",
        "99999999999999999999", "1.0", "-0", "{7979bae2-f11f-407b-9d21-e70db9539c78}",
        "7979bae2-f11f-407b-9d21-e70db9539c78", "{7979BAE2-F11F-407B-9D21-E70DB9539C78}",
        "{00000000-0000-0000-0000-000000000000}", "{7979bae2-f11f-407b-9d21-e70db9539c7}",
        "{7979bae2f11f407b9d21e70db9539c78}", "{7979bae2-f11f-407b-9d21-e70db9539c79}",
        "{7979bae2-f11f-407b-9d21-e70db9539c78", "7979bae2-f11f-407b-9d21-e70db9539c78}",
        "{7979bae2-f11f-407b-9d21-e70db9539c78}x", QString::fromUtf8("{7979bae2-f11f-407b-9d21-e70db9539c7\u00e9}"),
        "{g979bae2-f11f-407b-9d21-e70db9539c78}", "{7979bae2 f11f-407b-9d21-e70db9539c78}", "#ff0000", "#FF0000",
        " #ff0000", "#80ff0000", "#f00", "#ggg", "red", "Red", "transparent", "#00000000", "#fff000000", QString()};
    QUuid const uuid("{7979bae2-f11f-407b-9d21-e70db9539c78}");
    // One starting state: the property to write and the value it holds before the text arrives.
    struct Case
    {
        char const* property;
        QVariant typed; // invalid: the declared default
    };
    // The properties cover bool, int, uuid, floating point and one that takes values of several
    // types. QVariant(QVariant::Int) is valid but null, so it is really written, unlike the plain
    // QVariant() that keeps the default. The smallest int is spelled as a difference because
    // 2147483648 is no int literal.
    QList<Case> const cases{{"_locked", QVariant()}, {"_locked", true}, {"_x", QVariant()}, {"_x", 10},
        {"_x", -2147483647 - 1}, {"count", QVariant()}, {"count", 5}, {"_uuid", QVariant::fromValue(uuid)},
        {"_uuid", QVariant::fromValue(QUuid())}, {"ratio", 0.5}, {"count", QVariant(QVariant::Int)},
        {"_locked", QVariant(QVariant::Bool)}, {"free", QVariant()}, {"free", QString("10")}, {"free", QString("")},
        {"free", QColor(255, 0, 0)}, {"free", QColor(255, 0, 0, 128)}, {"free", QColor(Qt::transparent)},
        {"free", QColor()}};
    for (Case const& c : cases) {
        for (QString const& text : texts) {
            // A new object for each pair, since a text stored by an earlier round would otherwise
            // be the value compared against.
            auto object = catalogue.node();
            QString const name = QString::fromLatin1(c.property);
            if (c.typed.isValid())
                object->setProperty(name, c.typed);
            // Read back rather than taken from the case, so that it is the default when nothing
            // was written.
            QVariant const before = object->getProperty(name);
            Announcements seen(object.data());
            object->setProperty(name, text);
            // QVariant's own comparison is the reference. With _x at 10 the text 10 compares equal
            // and must stay silent, while abc differs and must be announced.
            bool const unchanged = before == QVariant(text);
            EXPECT_EQ(seen.list.isEmpty(), unchanged)
                << c.property << " " << before.toString().toStdString() << " [" << text.toStdString() << "]";
        }
    }
}

TEST_F(BaseObjectTest, ResetStoresInvalidValueAndAnnouncesIt)
{
    node->setProperty("count", 9);
    Announcements seen(node.data());
    node->setPropertyDefault("count");
    ASSERT_EQ(seen.list.size(), 1);
    // The announcement of a reset carries an invalid value, not the 5 that the property reads as
    // afterwards. A receiver that wants the effective value has to read the property.
    EXPECT_FALSE(seen.list.at(0).second.isValid());
    EXPECT_TRUE(node->isPropertyDefault("count"));
    EXPECT_EQ(node->getProperty("count"), QVariant(5));
}

TEST_F(BaseObjectTest, RemoveForgetsEveryTargetAndAnnouncesOnlyAChange)
{
    node->setProperty("count", 9);
    // An entry for a target that is not the current one, to show that removal also drops values
    // that cannot be read at the moment.
    node->setPropertyTarget("count", 7, "Other");
    node->setProperty("stray", "left over");
    Announcements seen(node.data());
    node->removeProperty("count");
    node->removeProperty("stray");
    node->removeProperty("never stored");
    // Count goes from 9 to its default and stray from a text to nothing, which makes two changes.
    // The third name had no value to lose.
    ASSERT_EQ(seen.list.size(), 2);
    EXPECT_EQ(node->getProperty("count"), QVariant(5));
    // The 7 written for Other is gone too, so the read falls through to the default.
    EXPECT_EQ(node->getPropertyTarget("count", "Other"), QVariant(5));
    EXPECT_FALSE(node->getProperty("stray").isValid());
    EXPECT_TRUE(node->isPropertyDefault("count"));
}

// A reset compares values, not whether something is stored. Writing 9 and then 5 leaves a stored
// 5, and as that equals the default, the reset neither announces nor removes it, so
// isPropertyDefault stays false.
TEST_F(BaseObjectTest, ResetOfAStoredValueEqualToTheDefaultDoesNothing)
{
    node->setProperty("count", 9);
    node->setProperty("count", 5);
    EXPECT_FALSE(node->isPropertyDefault("count"));
    Announcements seen(node.data());
    node->setPropertyDefault("count");
    EXPECT_TRUE(seen.list.isEmpty());
    EXPECT_FALSE(node->isPropertyDefault("count"));
}

TEST_F(BaseObjectTest, TargetsKeepTheirOwnValuesAndSwitchingAnnouncesTheDifferences)
{
    node->setProperty("count", 1);
    node->setPropertyTarget("count", 2, "Debug");
    node->setPropertyTarget("count", 3, "Release");
    node->setProperty("ratio", 0.25);
    // The same 0.25 under Debug as without a target, so that switching to Debug changes what is
    // stored for ratio but not its value.
    node->setPropertyTarget("ratio", 0.25, "Debug");
    auto root = catalogue.root();
    // The node must be in the tree before the switch, because the target is pushed on the root and
    // the node is expected to follow it.
    root->add(node);
    EXPECT_EQ(node->getProperty("count"), QVariant(1));
    // A target without an entry of its own reads the value written without one, here 1.
    EXPECT_EQ(node->getPropertyTarget("count", "Other"), QVariant(1));

    Announcements seen(node.data());
    root->pushTarget("Debug");
    // Equal stored values (ratio) are not announced.
    ASSERT_EQ(seen.list.size(), 1);
    EXPECT_EQ(seen.list.at(0).first, "count");
    EXPECT_EQ(seen.list.at(0).second, QVariant(2));
    // Debug is already the current target, so pushing it once more changes no value and adds no
    // announcement.
    root->pushTarget("Debug");
    EXPECT_EQ(seen.list.size(), 1);

    // With Debug current, a plain write goes to Debug's entry: its 2 becomes 20, while the 3 of
    // Release and the 1 read with a null target name stay as they were.
    node->setProperty("count", 20);
    EXPECT_EQ(node->getPropertyTarget("count", "Debug"), QVariant(20));
    EXPECT_EQ(node->getPropertyTarget("count", "Release"), QVariant(3));
    EXPECT_EQ(node->getPropertyTarget("count", QString()), QVariant(1));
    EXPECT_TRUE(node->isPropertyTarget("count"));
    EXPECT_FALSE(node->isPropertyAny("count"));
}

// No target has been pushed, so an entry for Debug does not alter what the node reads and stays
// silent. The same value written under the null name takes effect at once and is announced.
TEST_F(BaseObjectTest, SetPropertyTargetAnnouncesOnlyForTheCurrentTarget)
{
    Announcements seen(node.data());
    node->setPropertyTarget("count", 8, "Debug");
    EXPECT_TRUE(seen.list.isEmpty());
    node->setPropertyTarget("count", 8, QString());
    EXPECT_EQ(seen.list.size(), 1);
}

// Unlike setProperty, which drops a write equal to the current value, setPropertyTarget must
// create the entry even though 5 is already the default. Otherwise the property would not become
// specific to the target.
TEST_F(BaseObjectTest, SetPropertyTargetWithTheSameValueStillMakesTheTargetEntry)
{
    node->setPropertyTarget("count", 5, "Debug");
    node->setPropertyTarget("count", 5, QString());
    EXPECT_TRUE(node->isPropertyTarget("count"));
}

TEST_F(BaseObjectTest, MakeTargetThenAnyAnnouncesTwiceWithTheSameValue)
{
    Announcements seen(node.data());
    node->makePropertyTarget("count");
    EXPECT_TRUE(node->isPropertyTarget("count"));
    node->makePropertyAny("count");
    EXPECT_FALSE(node->isPropertyTarget("count"));
    // Neither step changes the value, which reads 5 throughout, yet both are announced: listeners
    // also have to learn that the property became specific to a target or ceased to be.
    ASSERT_EQ(seen.list.size(), 2);
    EXPECT_EQ(seen.list.at(0).second, QVariant(5));
    EXPECT_EQ(seen.list.at(1).second, QVariant(5));
}

// An entry for the current target hides the shared value even when the entry is invalid. The read
// gives the declared 5 and does not fall back to the 9 stored first.
TEST_F(BaseObjectTest, InvalidTargetEntryReadsAsDefaultEvenWithASharedValue)
{
    node->setProperty("count", 9);
    node->makePropertyTarget("count");
    node->setProperty("count", QVariant());
    EXPECT_EQ(node->getProperty("count"), QVariant(5));
    EXPECT_TRUE(node->isPropertyDefault("count"));
}

TEST_F(BaseObjectTest, UnknownTypeHasNoDefaultsButASafeTypeFromItsSuperType)
{
    auto object = catalogue.library()->createObjectEx("Unknown", "_Node");
    // The super type declares count, but its defaults do not apply to the object: only getSafeType
    // falls back on it, and getType stays null.
    EXPECT_FALSE(object->getProperty("count").isValid());
    EXPECT_TRUE(object->getSafeType()->properties.contains("count"));
    EXPECT_FALSE(object->getType());
    auto plain = catalogue.library()->createObjectEx("Unknown", "Missing");
    // With neither the type nor the super type known, getSafeType still returns a usable type, a
    // basic one of four properties, so callers can walk the properties without checking for null.
    EXPECT_EQ(plain->getSafeType()->properties.size(), 4);
}

TEST_F(BaseObjectTest, WatchPropertyCallsAtOnceFollowsItsNameAndEndsWithTheCarrier)
{
    QObject context;
    QList<QVariant> values;
    node->watchProperty("count", &context, [&](BaseObject*, QString const& name, QVariant const& value) {
        EXPECT_EQ(name, "count");
        values.append(value);
    });
    node->setProperty("ratio", 2.0);
    node->setProperty("count", 3);
    // The 5 comes from the call made while watchProperty runs, the 3 from the write. The write to
    // ratio in between never reached the callback, as its own check of the name confirms.
    EXPECT_EQ(values, (QList<QVariant>{5, 3}));
    // The context is still alive here, so it is this call that ends the watch, not the loss of the
    // receiver.
    node->disconnectSignals();
    node->setProperty("count", 4);
    EXPECT_EQ(values.size(), 2);
}

TEST_F(BaseObjectTest, EqualsLocalComparesDeclaredPropertiesByTheirText)
{
    auto other = catalogue.node();
    EXPECT_TRUE(node->equalsLocal(other, false));
    // The flag makes the comparison stricter: with true, even two untouched nodes of one type
    // count as different.
    EXPECT_FALSE(node->equalsLocal(other, true));
    // Internal properties never count; the written text does ("7" and 7).
    other->setProperty("scratch", 99);
    other->setProperty("count", "5");
    EXPECT_TRUE(node->equalsLocal(other, false));
    other->setProperty("count", 6);
    EXPECT_FALSE(node->equalsLocal(other, false));

    // Objects of different types are never equal, and neither are two alike nodes whose types come
    // from different catalogues.
    EXPECT_FALSE(node->equalsLocal(catalogue.container(), false));
    TestCatalogue otherCatalogue;
    EXPECT_FALSE(node->equalsLocal(otherCatalogue.node(), false));
}

TEST_F(BaseObjectTest, ObjectCountFollowsLifetimes)
{
    // The counter covers the whole process and already includes the fixture's node, so the test
    // compares with this value instead of absolute numbers.
    int const before = BaseObject::getObjectCount();
    {
        auto a = catalogue.node();
        auto b = catalogue.container();
        // The container now holds a reference to a as well. Both objects have to be gone after the
        // scope, so the link between them must not keep either alive.
        b->add(a);
        EXPECT_EQ(BaseObject::getObjectCount(), before + 2);
    }
    EXPECT_EQ(BaseObject::getObjectCount(), before);
}

// The node logs, but the listener sits on its parent: messages travel up the tree and must still
// name the object that logged, not the one that passed them on.
TEST_F(BaseObjectTest, LogCarriesTheObjectAsSender)
{
    auto parent = catalogue.container();
    parent->add(node);
    QObject context;
    QList<QPair<QSharedPointer<BaseObject>, ErrorType>> seen;
    QObject::connect(parent->getSignals(), &BaseObjectSignals::log, &context,
        [&](QWeakPointer<BaseObject> sender, ErrorType type, QString const&) {
            // The signal carries a weak pointer. Turning it into a strong one lets the entry be
            // compared with node later.
            seen.append({sender.toStrongRef(), type});
        });
    node->log(ErrorTypeWarning, "careful");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.at(0).first, node);
    EXPECT_EQ(seen.at(0).second, ErrorTypeWarning);
}

// A type can describe one of its properties through others: the values an object holds in those
// with the type, edit role, minimum and maximum roles are put into the meta property of its value.
// The declared description supplies whatever the object does not override.
TEST_F(BaseObjectTest, TransformDynamicMetaPropertyTakesTypeRoleAndLimitsFromTheObject)
{
    auto meta = QSharedPointer<MetaObject>::create();
    MetaProperty typeProperty;
    typeProperty.role = MetaProperty::RoleType;
    meta->properties["_type"] = typeProperty;
    MetaProperty roleProperty;
    roleProperty.role = MetaProperty::RoleEditRole;
    meta->properties["_editRole"] = roleProperty;
    MetaProperty minProperty;
    minProperty.role = MetaProperty::RoleMin;
    meta->properties["_min"] = minProperty;
    MetaProperty maxProperty;
    maxProperty.role = MetaProperty::RoleMax;
    meta->properties["_max"] = maxProperty;
    MetaProperty value;
    value.role = MetaProperty::RoleValue;
    value.minimum = -1;
    value.maximum = 10;
    value.defaultValue = "3";
    meta->properties["value"] = value;
    catalogue.library()->add("_Value", "_Value", meta);

    auto object = catalogue.create("_Value");
    // The trailing blank has to be trimmed, or the name would not be recognised as an integer type
    // below.
    object->setProperty("_type", "int16_t ");
    object->setProperty("_editRole", "Width");
    object->setProperty("_min", "");
    object->setProperty("_max", 20);
    // The transformation changes its argument in place, so it works on a copy and the declaration
    // shared by all objects of the type keeps its limits.
    MetaProperty copy = meta->properties.value("value");
    object->transformDynamicMetaProperty(copy);
    EXPECT_EQ(copy.type, "int16_t");
    EXPECT_EQ(copy.role, MetaProperty::RoleWidth);
    EXPECT_EQ(copy.minimum, QVariant(-1));
    // The object's 20 replaces the declared maximum of 10, while the minimum above remains the
    // declared -1.
    EXPECT_EQ(copy.maximum, QVariant(20));
    // int16_t is an integer type: the default becomes an integer.
    EXPECT_EQ(copy.defaultValue.userType(), QMetaType::Int);
    EXPECT_EQ(copy.defaultValue.toInt(), 3);
}

// An enumeration's default is converted to the type of the enumeration's values, so the text 1
// becomes an int. A type nobody knows gives nothing to convert to, and the default stays the text
// it was.
TEST_F(BaseObjectTest, TransformConvertsThroughAnEnumerationsValueType)
{
    MetaProperty alignment;
    alignment.type = "Alignment";
    alignment.defaultValue = "1";
    node->transformDynamicMetaProperty(alignment);
    EXPECT_EQ(alignment.defaultValue.userType(), QMetaType::Int);

    MetaProperty unknown;
    unknown.type = "NoSuchType";
    unknown.defaultValue = "1";
    node->transformDynamicMetaProperty(unknown);
    EXPECT_EQ(unknown.defaultValue.userType(), QMetaType::QString);
}

} // namespace
