/*
 * Pins down the property descriptions that a MetaObject holds and the ordered map that stores
 * them. A new MetaObject starts with four entries; builtinPropertyX and its siblings append more,
 * and findEditRole looks them up by role, with a different winner once cacheEditRoles has run.
 * ListMap is tested directly for order, lookup and independent copies at sizes from empty to 1000,
 * and through MetaObject for sharing descriptions until one side writes. The rest covers the
 * reading of role keywords and of edit and native type text.
 */
#include "TestCatalogue.h"

#include "ListMap.h"
#include "MetaType.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QUuid>

namespace {

TEST(MetaDescriptionTest, NewMetaObjectListsTheFourBuiltIns)
{
    MetaObject meta;
    // The keys are compared as a list, so their order counts as well as their presence.
    EXPECT_EQ(meta.properties.keys(), (QStringList{"_uuid", "_name", "_locked", "_lockedRecursive"}));

    MetaProperty const& uuid = meta.properties.value("_uuid");
    EXPECT_EQ(uuid.displayName, "Unique Identifier");
    EXPECT_EQ(uuid.type, "char *");
    EXPECT_EQ(uuid.role, MetaProperty::RoleUuid);
    EXPECT_EQ(uuid.defaultValue, QVariant::fromValue(QUuid()));
    EXPECT_TRUE(uuid.hidden && uuid.readOnly && uuid.isStatic && uuid.attribute);
    EXPECT_FALSE(uuid.internal || uuid.waitFinished);

    MetaProperty const& name = meta.properties.value("_name");
    EXPECT_EQ(name.displayName, "Name");
    // The name has no default at all, an invalid QVariant, whereas _locked below defaults to a
    // valid false.
    EXPECT_FALSE(name.defaultValue.isValid());
    EXPECT_TRUE(name.readOnly && name.isStatic && name.attribute && name.waitFinished);
    EXPECT_FALSE(name.hidden);

    MetaProperty const& locked = meta.properties.value("_locked");
    EXPECT_EQ(locked.type, "_Bool");
    EXPECT_EQ(locked.defaultValue, QVariant(false));
    EXPECT_TRUE(locked.hidden && locked.isStatic && locked.attribute);
    EXPECT_FALSE(locked.internal);

    MetaProperty const& recursive = meta.properties.value("_lockedRecursive");
    EXPECT_EQ(recursive.displayName, "Locked Recursively");
    EXPECT_TRUE(recursive.hidden && recursive.internal && recursive.isStatic && recursive.attribute);

    // Unknown names read as a default property.
    MetaProperty const& unknown = meta.properties.value("nothing");
    EXPECT_EQ(unknown.role, 0);
    EXPECT_FALSE(unknown.defaultValue.isValid());
    EXPECT_FALSE(unknown.array || unknown.hidden || unknown.internal);
    EXPECT_TRUE(unknown.pairedArray.isEmpty());
}

TEST(MetaDescriptionTest, NodeBuiltInsAppendOnceAndKeepTheirPlace)
{
    MetaObject meta;
    meta.builtinPropertyX();
    meta.builtinPropertyColor();
    // The second call finds _x already present and adds nothing, so _x stays ahead of _color.
    meta.builtinPropertyX();
    EXPECT_EQ(meta.properties.keys(), (QStringList{"_uuid", "_name", "_locked", "_lockedRecursive", "_x", "_color"}));
    EXPECT_EQ(meta.properties.value("_x").defaultValue, QVariant(0));
    EXPECT_EQ(meta.properties.value("_color").type, "vx_rgb32_t");
    EXPECT_EQ(meta.properties.value("_color").defaultValue.userType(), QMetaType::QColor);
    meta.builtinPropertyBackground();
    meta.builtinPropertyY();
    // Six keys stand before these, the four built-ins, _x and _color, so mid(6) leaves just the
    // two added last, in call order.
    EXPECT_EQ(meta.properties.keys().mid(6), (QStringList{"_background", "_y"}));
}

TEST(MetaDescriptionTest, EditRoleLookupUsesTheFirstThenTheCachedLast)
{
    MetaObject meta;
    MetaProperty first;
    first.role = MetaProperty::RoleX;
    // Both properties carry RoleX, so the result of a lookup shows which of the two it picks.
    MetaProperty second = first;
    meta.properties["first"] = first;
    meta.properties["second"] = second;
    ASSERT_TRUE(meta.findEditRole(MetaProperty::RoleX));
    EXPECT_EQ(*meta.findEditRole(MetaProperty::RoleX), "first");
    EXPECT_FALSE(meta.findEditRole(MetaProperty::RoleWidth));
    // Once cached, a role is answered by the last property that has it, so the same call changes
    // from "first" to "second".
    meta.cacheEditRoles();
    EXPECT_EQ(*meta.findEditRole(MetaProperty::RoleX), "second");
    EXPECT_EQ(*meta.findEditRole(MetaProperty::RoleUuid), "_uuid");
    // A role that no property has gives a null result before and after caching, so callers must
    // test the pointer before reading it.
    EXPECT_FALSE(meta.findEditRole(MetaProperty::RoleWidth));
}

TEST(MetaDescriptionTest, RoleKeywords)
{
    EXPECT_EQ(MetaProperty::getPropertyRoleFromString("Width"), MetaProperty::RoleWidth);
    // X0 is read as another spelling of X.
    EXPECT_EQ(MetaProperty::getPropertyRoleFromString("X0"), MetaProperty::RoleX);
    EXPECT_EQ(MetaProperty::getPropertyRoleFromString("library"), MetaProperty::RoleLibrary);
    // Text that is no role keyword gives RoleNone instead of failing, and so does empty text.
    EXPECT_EQ(MetaProperty::getPropertyRoleFromString("depth"), MetaProperty::RoleNone);
    EXPECT_EQ(MetaProperty::getPropertyRoleFromString(""), MetaProperty::RoleNone);
    EXPECT_EQ(MetaProperty::getPropertyRoleAsString(MetaProperty::RoleHeight), "Height");
    // The way back is narrower than the way in: RoleLibrary can be read from "library" but has no
    // text of its own, so a role does not always survive a round trip.
    EXPECT_TRUE(MetaProperty::getPropertyRoleAsString(MetaProperty::RoleX1).isNull());
    EXPECT_TRUE(MetaProperty::getPropertyRoleAsString(MetaProperty::RoleLibrary).isNull());
}

TEST(MetaDescriptionTest, ListMapKeepsInsertionOrderAndCopiesAreIndependent)
{
    ListMap<QString, int> map;
    map["z"] = 1;
    map["a"] = 2;
    map["m"] = 3;
    // Writing to a key that exists replaces its value in place, so z stays first and holds 4
    // instead of 1.
    map["z"] = 4;
    ListMap<QString, int> copy = map;
    copy["b"] = 5;
    // The reference is taken before a hundred insertions make the map grow. The write through it
    // afterwards must still reach the entry, so growing must not move the values.
    int& kept = copy["a"];
    for (int i = 0; i < 100; ++i)
        copy[QString::number(i)] = i;
    kept = 20;

    EXPECT_EQ(map.keys(), (QStringList{"z", "a", "m"}));
    // The 20 written into the copy must not show here.
    EXPECT_EQ(map.value("a"), 2);
    EXPECT_EQ(map.value("z"), 4);
    EXPECT_EQ(map.value("missing"), 0);
    EXPECT_EQ(copy.keys().mid(0, 4), (QStringList{"z", "a", "m", "b"}));
    EXPECT_EQ(copy.value("a"), 20);
    QList<int> values;
    for (int value : map)
        values.append(value);
    EXPECT_EQ(values, (QList<int>{4, 2, 3}));

    ListMap<QSharedPointer<BaseObject>, int> byObject;
    TestCatalogue catalogue;
    auto a = catalogue.node();
    byObject[a] = 1;
    EXPECT_EQ(byObject.value(a), 1);
}

TEST(MetaDescriptionTest, ListMapOfManyKeysFindsIteratesAndCopiesInOrder)
{
    // Small maps, maps just past the size that brings an index, and copies
    // that grow beyond the block they were made with.
    for (int size : {0, 1, 8, 9, 40, 1000}) {
        SCOPED_TRACE(size);
        ListMap<QString, int> map;
        for (int i = 0; i < size; ++i)
            map[QStringLiteral("k%1").arg(i)] = i;
        ListMap<QString, int> copy = map;
        // The copy gets keys that its source never sees, for example k8 to k20 when the size is 8.
        for (int i = size; i < size + 13; ++i)
            copy[QStringLiteral("k%1").arg(i)] = i;
        ListMap<QString, int> moved = std::move(copy);
        // Assigning to the moved-from map must make it usable again. Writing -1 to its k0 then
        // shows that the two maps are separate, as moved still gives 0.
        copy = moved;
        copy[QStringLiteral("k0")] = -1;

        EXPECT_EQ(map.size(), size);
        EXPECT_EQ(moved.size(), size + 13);
        EXPECT_EQ(moved.value(QStringLiteral("k0")), 0);
        for (int i = 0; i < size + 13; ++i) {
            QString const key = QStringLiteral("k%1").arg(i);
            EXPECT_EQ(moved.indexOf(key), i);
            // Keys from size onwards went into the copy alone, so the source must not know them.
            EXPECT_EQ(map.contains(key), i < size);
            ASSERT_NE(moved.find(key), moved.end());
            EXPECT_EQ(moved.find(key).key(), key);
        }
        EXPECT_EQ(moved.indexOf(QStringLiteral("missing")), -1);
        EXPECT_EQ(moved.find(QStringLiteral("missing")), moved.end());

        int expected = size + 13;
        // Walking back from the end gives the highest value first: with size 8 the values run from
        // 20 down to 0. A step too many or too few leaves expected off zero.
        for (auto it = moved.end(); it != moved.begin();) {
            --it;
            EXPECT_EQ(*it, --expected);
        }
        EXPECT_EQ(expected, 0);
        ListMap<QString, int> const& constant = moved;
        int forward = 0;
        for (auto it = constant.cbegin(); it != constant.cend(); ++it)
            EXPECT_EQ(it.value(), forward++);
        EXPECT_EQ(forward, size + 13);

        moved.clear();
        EXPECT_TRUE(moved.isEmpty());
        EXPECT_EQ(moved.begin(), moved.end());
        // The cleared map has to take keys from position 0 again, so an index built for the larger
        // sizes must have been emptied along with the entries.
        moved[QStringLiteral("again")] = 7;
        EXPECT_EQ(moved.keys(), QStringList{QStringLiteral("again")});
    }
}

TEST(MetaDescriptionTest, CopiedMetaObjectsShareTheirPropertyDescriptionsUntilOneChanges)
{
    MetaObject original;
    original.builtinPropertyX();
    MetaObject copy = original;
    // The copy holds the original's descriptions, not copies of them.
    for (QString const& name : original.properties.keys())
        EXPECT_EQ(&copy.properties.value(name), &original.properties.value(name)) << name.toStdString();

    // Each change, by key or through an iterator, is the changing object's
    // own, and leaves the other descriptions shared.
    MetaProperty& name = copy.properties["_name"];
    name.defaultValue = QStringLiteral("Copy");
    // Walking with non-const iterators does not by itself separate the descriptions. Only _x is
    // written here, and _uuid, merely passed over, still has the same address in both objects at
    // the end.
    for (auto it = copy.properties.begin(); it != copy.properties.end(); ++it) {
        if (it.key() == QLatin1String("_x"))
            it.value().hidden = false;
    }
    copy.properties["extra"].displayName = QStringLiteral("Extra");
    // This reference was taken before the walk and before "extra" was added; it must still lead to
    // the copy's own description.
    name.readOnly = false;

    EXPECT_FALSE(original.properties.value("_name").defaultValue.isValid());
    EXPECT_TRUE(original.properties.value("_name").readOnly);
    EXPECT_TRUE(original.properties.value("_x").hidden);
    EXPECT_FALSE(original.properties.contains("extra"));
    EXPECT_EQ(copy.properties.value("_name").defaultValue, QStringLiteral("Copy"));
    EXPECT_FALSE(copy.properties.value("_name").readOnly);
    EXPECT_FALSE(copy.properties.value("_x").hidden);
    EXPECT_EQ(&copy.properties.value("_uuid"), &original.properties.value("_uuid"));
    EXPECT_NE(&copy.properties.value("_name"), &original.properties.value("_name"));

    // The original changes on its own as well, once it is copied again.
    MetaObject second = copy;
    // Copying made _x shared again, so this write has to separate it anew; otherwise second would
    // turn hidden too.
    copy.properties["_x"].hidden = true;
    EXPECT_FALSE(second.properties.value("_x").hidden);
    EXPECT_EQ(second.properties.value("_name").defaultValue, QStringLiteral("Copy"));
    EXPECT_EQ(second.properties.keys(), copy.properties.keys());
}

TEST(MetaDescriptionTest, MetaTypeEditText)
{
    MetaType type;
    type.setEditFromString("Fixed8");
    EXPECT_EQ(type.editType, MetaVariable::EditFixed);
    EXPECT_EQ(type.fixedBits, 8);
    // Without a number the bits return to 0, so the 8 read before must not linger.
    type.setEditFromString("fixed");
    EXPECT_EQ(type.editType, MetaVariable::EditFixed);
    EXPECT_EQ(type.fixedBits, 0);
    // A tail that is not a number counts as 0 bits.
    type.setEditFromString("fixedabc");
    EXPECT_EQ(type.fixedBits, 0);
    // Letter case does not matter, neither here nor for the native type below.
    type.setEditFromString("cOlOrRgB");
    EXPECT_EQ(type.editType, MetaVariable::EditColorRgb);
    EXPECT_EQ(type.fixedBits, 0);
    type.setNativeFromString("UINT16");
    EXPECT_EQ(type.nativeType, MetaVariable::NativeUInt16);
}

} // namespace
