/*
 * Checks what meta descriptions contain right after construction, without a library or document.
 * The helpers names and flagged reduce a property map to a list of keys, so one comparison covers
 * both content and order. The tests cover the node builtins, the typing properties of value nodes,
 * the order of connector maps, and the defaults of actors, update functions and methods.
 */
#include <MetaActorObject.h>
#include <MetaLogicProperty.h>
#include <MetaMethod.h>
#include <MetaUpdateFunction.h>

#include <QColor>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList names(const MetaObject& meta)
{
    return meta.properties.keys();
}

// Takes a pointer to a bool member, so the same loop serves whichever flag the caller names. Keys
// come back in property order, and the list is empty when no property has the flag.
QStringList flagged(const MetaObject& meta, bool MetaProperty::*flag)
{
    QStringList result;
    for (auto it = meta.properties.begin(); it != meta.properties.end(); ++it) {
        if ((*it).*flag)
            result.append(it.key());
    }
    return result;
}

} // namespace

TEST(MetaLogicDescription, LogicObjectStartsWithTheNodeBuiltins)
{
    const MetaLogicObject meta;
    EXPECT_EQ(names(meta),
        QStringList({"_uuid", "_name", "_locked", "_lockedRecursive", "_x", "_y", "_color", "_background"}));
    EXPECT_FALSE(meta.properties.value("_name").readOnly);
    EXPECT_EQ(meta.properties.value("_color").defaultValue.value<QColor>(), QColor(33, 109, 175));
    EXPECT_TRUE(meta.callback);
    EXPECT_FALSE(meta.compact);
    EXPECT_FALSE(meta.compactSlots);
}

TEST(MetaLogicDescription, ValueNodesCarryTheirTypingProperties)
{
    MetaLogicProperty meta;
    // Kept for the last check, which shows that flagging neither adds, removes nor reorders
    // properties.
    const QStringList all = names(meta);
    EXPECT_EQ(
        all.mid(8), QStringList({"_displayName", "_comment", "_type", "_editRole", "_min", "_max", "_singleStep"}));
    EXPECT_EQ(meta.properties.value("_type").defaultValue, QVariant("int"));
    EXPECT_EQ(meta.properties.value("_type").role, int(MetaProperty::RoleType));
    EXPECT_EQ(meta.properties.value("_singleStep").role, int(MetaProperty::RoleSingleStep));
    // Without the explicit call below, no property counts as advanced.
    EXPECT_TRUE(flagged(meta, &MetaProperty::advanced).isEmpty());

    meta.flagAdvancedProperties();
    EXPECT_EQ(flagged(meta, &MetaProperty::advanced), QStringList({"_editRole", "_min", "_max", "_singleStep"}));

    meta.noDisplayName();
    EXPECT_TRUE(meta.properties.value("_displayName").hidden);
    EXPECT_TRUE(meta.properties.value("_displayName").internal);
    EXPECT_EQ(names(meta), all);
}

// The keys are inserted against alphabetical order, so a map that sorts its keys would fail here.
TEST(MetaLogicDescription, ConnectorMapsKeepTheirOrderThroughCopies)
{
    MetaLogicObject meta;
    meta.slotCallbacks["b"].displayName = "B";
    meta.slotCallbacks["a"].displayName = "A";
    // Writing to "b" a second time changes the existing entry, which keeps its first place ahead
    // of "a".
    meta.slotCallbacks["b"].description = "again";
    meta.outputVariables["z"].displayName = "Z";
    meta.outputVariables["y"].displayName = "Y";
    meta.compact = true;

    // All checks below read the copy, so order, contents and flags have to survive copy
    // construction.
    const MetaLogicObject copy(meta);
    EXPECT_EQ(copy.slotCallbacks.keys(), QStringList({"b", "a"}));
    EXPECT_EQ(copy.slotCallbacks.value("b").description, "again");
    EXPECT_EQ(copy.outputVariables.keys(), QStringList({"z", "y"}));
    EXPECT_TRUE(copy.compact);
}

TEST(MetaLogicDescription, ActorsAndUpdateFunctionsCanBeSwitchedActive)
{
    const MetaActorObject actor;
    const MetaUpdateFunction update;
    // The casts give both list elements one common type, which the braced list needs for
    // deduction.
    for (const MetaObject* meta : {static_cast<const MetaObject*>(&actor), static_cast<const MetaObject*>(&update)}) {
        const MetaProperty active = meta->properties.value("_active");
        EXPECT_EQ(active.role, int(MetaProperty::RoleActive));
        EXPECT_EQ(active.defaultValue, QVariant(true));
        EXPECT_EQ(active.type, "_Bool");
        EXPECT_TRUE(active.isStatic);
    }
    // The two descriptions agree on role, type and default, and differ in the label shown for
    // _active.
    EXPECT_EQ(actor.properties.value("_active").displayName, "Actor");
    EXPECT_EQ(update.properties.value("_active").displayName, "Active");
    EXPECT_EQ(update.properties.value("_color").defaultValue.value<QColor>(), QColor(222, 195, 46));
}

// A method has the same eight builtins as a logic object and no _active property. Its _name must
// stay writable for renaming to work.
TEST(MetaLogicDescription, FunctionsAreRenamableNodes)
{
    const MetaMethod method;
    EXPECT_EQ(names(method),
        QStringList({"_uuid", "_name", "_locked", "_lockedRecursive", "_x", "_y", "_color", "_background"}));
    EXPECT_FALSE(method.properties.value("_name").readOnly);
    EXPECT_TRUE(method.returnType.isEmpty());
    EXPECT_TRUE(method.context.isEmpty());
    EXPECT_FALSE(method.buffered);
    EXPECT_FALSE(method.isInline);
}
