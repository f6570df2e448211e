/*
 * Compares the registered logic node types with a hand-written table and pins the details that
 * other code depends on. The first test walks the rows and checks flags, property order and
 * connector names as whole lists, so an extra, missing or reordered key fails. The other tests
 * look at single properties and enumerations, at values read from untouched nodes, and at
 * registration into a library that already has an entry. Each test builds its own catalogue or
 * library, so only the constant tables are shared.
 */
#include "FlowcoreTestSupport.h"

#include <LogicNodeCatalogue.h>
#include <MetaEnum.h>
#include <MetaLogicProperty.h>

#include <gtest/gtest.h>

namespace {

// Rows fill this struct by position, so a field added or moved here must be added or moved in each
// row too.
struct Entry
{
    const char* name;
    char kind; // P: MetaLogicProperty, B: MetaLogicBuiltin
    const char* displayName;
    const char* group;
    bool compactSlots;
    bool compact;
    bool advanced; // flagAdvancedProperties called
    bool noDisplayName; // noDisplayName called
    // Empty for rows without a default signal. Where it is set, it names one of the row's own
    // signalNames, such as "then" for _LogicConditionBinary.
    const char* defaultSignal;
    // Order matters, because the test compares complete key lists and not sets.
    QStringList ownProperties; // appended after the kind's own
    // Expected keys of slotCallbacks, signalCallbacks, outputVariables and writerVariables, each
    // in order. An empty list demands that the node has no connector of that kind.
    QStringList slotNames, signalNames, outputs, writers;
};

const char* const I = "_GroupLogicInterface";
const char* const F = "_GroupLogicFlow";

// The function-local static is built on the first call and then shared by reference, so callers
// must not expect a fresh copy.
const QList<Entry>& entries()
{
    static const QList<Entry> list = {
        {"_LogicBlockInput", 'P', "Input", I, true, true, false, false, "", {"default"}, {}, {}, {"value"}, {}},
        {"_LogicBlockOutput", 'P', "Output", I, true, true, true, false, "", {"value"}, {}, {}, {}, {}},
        {"_LogicBlockSlot", 'B', "Slot", I, true, true, false, false, "signal", {"_displayName"}, {}, {"signal"}, {},
            {}},
        {"_LogicBlockSignal", 'B', "Signal", I, true, true, false, false, "", {"_displayName"}, {"slot"}, {}, {}, {}},
        {"_LogicBlockVariable", 'P', "Variable", I, false, false, false, false, "", {"value", "access"}, {}, {}, {},
            {}},
        {"_LogicBlockWriter", 'P', "Writer", I, false, true, true, false, "", {"value"}, {}, {}, {}, {}},
        {"_LogicVariableWriter", 'P', "Set Variable", F, false, true, true, true, "", {"value"}, {"write"}, {}, {},
            {"target"}},
        {"_LogicIncludeHeader", 'B', "Include Header", F, true, true, false, false, "", {}, {}, {}, {}, {}},
        {"_LogicOperatorUnary", 'P', "Unary Operator", F, true, true, true, true, "", {"operator", "value"}, {}, {},
            {"result"}, {}},
        {"_LogicOperatorBinary", 'P', "Binary Operator", F, true, true, true, true, "", {"operator", "left", "right"},
            {}, {}, {"result"}, {}},
        {"_LogicOperatorTernary", 'P', "Ternary Operator", F, true, true, true, true, "", {"if", "true", "false"}, {},
            {}, {"result"}, {}},
        {"_LogicCondition", 'B', "Condition", F, true, true, false, false, "", {"if"}, {"call"}, {"then", "else"}, {},
            {}},
        {"_LogicConditionBinary", 'P', "Binary Condition", F, true, true, true, true, "then",
            {"operator", "left", "right"}, {"call"}, {"then", "else"}, {}, {}},
        {"_LogicSwitch", 'P', "Switch", F, true, true, true, true, "", {"value", "cases"}, {"call"}, {"default"}, {},
            {}},
        {"_LogicSwitchSelect", 'P', "Switch Value", F, true, true, true, true, "",
            {"value", "cases", "results", "default"}, {}, {}, {"result"}, {}},
        {"_LogicSequence", 'B', "Sequence", F, true, true, false, false, "", {"count"}, {"call"}, {}, {}, {}},
        {"_LogicWatcher", 'B', "Watch Variables", F, true, true, false, false, "", {"variables"}, {"check", "reset"},
            {"changed"}, {}, {}},
    };
    return list;
}

// These eight keys open the property list of each node type, whatever its kind.
const QStringList kNodeBuiltins
    = {"_uuid", "_name", "_locked", "_lockedRecursive", "_x", "_y", "_color", "_background"};
// Follows the builtins for 'P' rows only and comes before the row's own properties.
const QStringList kTyping = {"_displayName", "_comment", "_type", "_editRole", "_min", "_max", "_singleStep"};

// The type must be registered already, because the result of get() is dereferenced directly.
// Callers get a copy of the property.
MetaProperty prop(MetaLibrary* library, const char* type, const char* name)
{
    return library->get(type)->properties.value(name);
}

} // namespace

TEST(LogicNodeCatalogue, EveryNodeTypeWithItsLayoutAndConnectors)
{
    FlowcoreCatalogue catalogue;
    for (const Entry& e : entries()) {
        // The same assertion lines run for each row, so the trace is what tells which node type
        // failed.
        SCOPED_TRACE(e.name);
        // The cast must succeed for 'P' rows as well, so a value node has to be usable as a
        // MetaLogicBuiltin. The next cast then tells the two kinds apart.
        auto meta = catalogue.library()->get(e.name).dynamicCast<const MetaLogicBuiltin>();
        // A fatal assertion leaves the whole test, so rows after a missing type are not checked in
        // that run.
        ASSERT_TRUE(meta);
        const bool isProperty = meta.dynamicCast<const MetaLogicProperty>() != nullptr;
        EXPECT_EQ(isProperty, e.kind == 'P');
        EXPECT_EQ(meta->displayName, e.displayName);
        EXPECT_EQ(meta->group, e.group);
        // Only the presence of a description is required, which leaves its wording free to change.
        EXPECT_FALSE(meta->description.isEmpty());
        EXPECT_EQ(meta->compactSlots, e.compactSlots);
        EXPECT_EQ(meta->compact, e.compact);
        EXPECT_TRUE(meta->callback);
        EXPECT_EQ(meta->defaultSignal, e.defaultSignal);
        EXPECT_TRUE(meta->superTypeName.isEmpty());
        EXPECT_TRUE(meta->include.isEmpty());

        // _LogicBlockInput, for example, expects 8 builtins, 7 typing keys and "default", 16 in
        // all, while _LogicIncludeHeader expects just the 8 builtins.
        const QStringList expected = kNodeBuiltins + (isProperty ? kTyping : QStringList()) + e.ownProperties;
        EXPECT_EQ(meta->properties.keys(), expected);
        if (isProperty) {
            // _min and _editRole stand in for the whole group that flagAdvancedProperties marks.
            // _type must stay a normal property in either case.
            EXPECT_EQ(meta->properties.value("_min").advanced, e.advanced);
            EXPECT_EQ(meta->properties.value("_editRole").advanced, e.advanced);
            EXPECT_FALSE(meta->properties.value("_type").advanced);
            // noDisplayName flags the property but does not remove it, which is why the expected
            // key list above is the same with or without the call.
            EXPECT_EQ(meta->properties.value("_displayName").internal, e.noDisplayName);
            EXPECT_EQ(meta->properties.value("_displayName").hidden, e.noDisplayName);
        }
        EXPECT_EQ(meta->slotCallbacks.keys(), e.slotNames);
        EXPECT_EQ(meta->signalCallbacks.keys(), e.signalNames);
        EXPECT_EQ(meta->outputVariables.keys(), e.outputs);
        EXPECT_EQ(meta->writerVariables.keys(), e.writers);
    }
}

// Pins single attributes which the table does not cover: roles, types, defaults and array pairing.
TEST(LogicNodeCatalogue, PropertiesTheGeneratorReliesOn)
{
    FlowcoreCatalogue catalogue;
    MetaLibrary* lib = catalogue.library();

    const MetaProperty inputDefault = prop(lib, "_LogicBlockInput", "default");
    // The role is compared as an int, hence the cast of the enumerator here and below.
    EXPECT_EQ(inputDefault.role, int(MetaProperty::RoleValue));
    EXPECT_TRUE(inputDefault.isStatic);
    EXPECT_TRUE(prop(lib, "_LogicBlockVariable", "value").variable);
    EXPECT_EQ(prop(lib, "_LogicBlockVariable", "access").type, "_LogicPropertyAccess");
    EXPECT_TRUE(prop(lib, "_LogicBlockWriter", "value").hidden);
    EXPECT_EQ(prop(lib, "_LogicBlockWriter", "value").displayName, "Set");
    // The three operator defaults must each appear in the matching enumeration further down: "!"
    // among the unary operators, "+" and "==" among the binary ones.
    EXPECT_EQ(prop(lib, "_LogicOperatorUnary", "operator").defaultValue, QVariant("!"));
    EXPECT_EQ(prop(lib, "_LogicOperatorBinary", "operator").defaultValue, QVariant("+"));
    EXPECT_EQ(prop(lib, "_LogicConditionBinary", "operator").defaultValue, QVariant("=="));
    EXPECT_EQ(prop(lib, "_LogicOperatorTernary", "if").type, "_Bool");
    EXPECT_TRUE(prop(lib, "_LogicSwitch", "cases").array);
    EXPECT_EQ(prop(lib, "_LogicSwitch", "cases").role, int(MetaProperty::RoleValue));
    // The pairing has to be declared from both sides: cases names results, and results names
    // cases.
    EXPECT_EQ(prop(lib, "_LogicSwitchSelect", "cases").pairedArray, "results");
    EXPECT_EQ(prop(lib, "_LogicSwitchSelect", "results").pairedArray, "cases");
    EXPECT_EQ(prop(lib, "_LogicSwitchSelect", "value").type, "int");
    EXPECT_TRUE(prop(lib, "_LogicSequence", "count").attribute);
    EXPECT_EQ(prop(lib, "_LogicWatcher", "variables").role, int(MetaProperty::RoleType));
    // The builtin _name property is relabelled for this node and keeps its key.
    EXPECT_EQ(prop(lib, "_LogicIncludeHeader", "_name").displayName, "Header File");
    EXPECT_EQ(lib->get("_LogicWatcher").dynamicCast<const MetaLogicObject>()->slotCallbacks.value("reset").description,
        "Update the reference value without checking for change");

    // Enumerations used by the value and operator nodes.
    EXPECT_EQ(lib->getEnum("_LogicPropertyAccess"), QStringList({"Public", "ReadOnly", "Private"}));
    EXPECT_EQ(lib->getEnum("_LogicOperatorsUnary"), QStringList({"!", "&", "*", "+", "-", "~", "!!"}));
    // Both the spelling and the order of the operators are fixed by this comparison.
    EXPECT_EQ(lib->getEnum("_LogicOperatorsBinary"),
        QStringList(
            {"==", "!=", "&&", "&", "||", "|", "*", "/", "%", "^", "+", "-", ",", ">", "<", ">=", "<=", "<<", ">>"}));
    // An enumeration is found through get() like a node type, and its type field repeats the name
    // it is registered under.
    auto access = lib->get("_LogicPropertyAccess").dynamicCast<const MetaEnum>();
    ASSERT_TRUE(access);
    EXPECT_EQ(access->type, "_LogicPropertyAccess");
    EXPECT_FALSE(access->flags);
}

// Nothing is set on these nodes, so getProperty has to fall back to the defaults of the node type.
TEST(LogicNodeCatalogue, FreshNodesReadTheirDefaults)
{
    FlowcoreCatalogue catalogue;
    auto document = catalogue.newDocument();
    auto nodes = document->getNodeContainer();
    // The default of this array is a list with the single entry "int", whereas the cases of a
    // switch start as an empty list.
    EXPECT_EQ(addNode(nodes, "_LogicWatcher", "w")->getProperty("variables"), QVariant(QVariantList{"int"}));
    EXPECT_EQ(addNode(nodes, "_LogicSwitch", "s")->getProperty("cases"), QVariant(QVariantList()));
    // The value is the enumerator's name as text, not its index.
    EXPECT_EQ(addNode(nodes, "_LogicBlockVariable", "v")->getProperty("access"), QVariant("Private"));
    EXPECT_EQ(addNode(nodes, "_LogicOperatorBinary", "o")->getProperty("_type"), QVariant("int"));
}

TEST(LogicNodeCatalogue, ATypeAHeaderRegisteredFirstIsKept)
{
    // A bare library is used so that the header's entry can be in place before the builtin types
    // are registered.
    MetaLibrary library;
    auto fromHeader = QSharedPointer<MetaLogicObject>::create();
    fromHeader->displayName = "Header Switch";
    library.add("switch.h", "_LogicSwitch", fromHeader);

    LogicDocument::registerMetaObjects(&library);
    // Shared pointers compare by address, so this demands the very same object and not just an
    // equal one.
    EXPECT_EQ(library.get("_LogicSwitch"), fromHeader);
    // One name that is already taken must not keep the remaining types from being registered.
    EXPECT_TRUE(library.get("_LogicSwitchSelect"));
    EXPECT_TRUE(library.get("_LogicWatcher"));

    // Registering again changes nothing.
    auto watcher = library.get("_LogicWatcher");
    LogicNodeCatalogue::registerBuiltins(&library);
    EXPECT_EQ(library.get("_LogicWatcher"), watcher);
}
