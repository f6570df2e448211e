/*
 * Fills a library with the built-in node types and enumerations of the logic graphs.
 * registerBuiltins passes a type name and a fill function to add, which builds a description and
 * stores it unless the name is taken; the small helpers write one connector or property each into
 * the description being filled. Connectors and properties are held in maps, so the name texts used
 * here are keys. A description's constructor has run before its fill function starts, so what the
 * function sets lies on top of the constructor's defaults.
 */
#include "LogicNodeCatalogue.h"

#include "MetaLogicBuiltin.h"
#include "MetaLogicProperty.h"

#include <MetaEnum.h>
#include <MetaLibrary.h>
#include <MetaProperty.h>

#include <QIcon>

#include <functional>

namespace {

const QString kInterfaceGroup = QStringLiteral("_GroupLogicInterface");
const QString kFlowGroup = QStringLiteral("_GroupLogicFlow");
// Declared type of text and value properties. On nodes described by MetaLogicProperty the value
// properties take their C type from `_type`, so this is not their final type there.
const QString kText = QStringLiteral("char *");
const QString kInt = QStringLiteral("int");
const QString kBool = QStringLiteral("_Bool");

// How far a node type may be drawn compact. describe turns NoLayout into both flags off,
// CompactOnly into compact alone and BothCompact into compact and compactSlots, so compactSlots is
// not set there without compact.
enum Layout {
    NoLayout,
    CompactOnly,
    BothCompact
};

// Shared settings of one node type.
template <class Meta>
void describe(
    Meta& meta, const char* displayName, const char* icon, const QString& group, Layout layout, const char* description)
{
    meta.displayName = QString::fromUtf8(displayName);
    meta.icon = QIcon(QString::fromUtf8(icon));
    meta.group = group;
    meta.description = QString::fromUtf8(description);
    meta.compact = layout != NoLayout;
    meta.compactSlots = layout == BothCompact;
}

// Returns a reference into the description's own map, so callers can go on to set fields such as
// array or defaultValue. An entry that already exists under the name is updated in place, and the
// fields not assigned here keep their values.
MetaProperty& property(
    MetaObject& meta, const char* name, const char* displayName, const QString& type, MetaProperty::PropertyRole role)
{
    MetaProperty& p = meta.properties[QString::fromUtf8(name)];
    p.displayName = QString::fromUtf8(displayName);
    p.type = type;
    p.role = role;
    return p;
}

// Settings such as operators, access and case lists go through here, while operands such as
// `left`, `right` and `if` use property and leave isStatic alone.
MetaProperty& staticProperty(
    MetaObject& meta, const char* name, const char* displayName, const QString& type, MetaProperty::PropertyRole role)
{
    MetaProperty& p = property(meta, name, displayName, type, role);
    p.isStatic = true;
    return p;
}

void slot(MetaLogicObject& meta, const char* name, const char* displayName, const char* description = "")
{
    MetaCallback& c = meta.slotCallbacks[QString::fromUtf8(name)];
    c.displayName = QString::fromUtf8(displayName);
    c.description = QString::fromUtf8(description);
}

void signal(MetaLogicObject& meta, const char* name, const char* displayName)
{
    meta.signalCallbacks[QString::fromUtf8(name)].displayName = QString::fromUtf8(displayName);
}

// Outputs have a map apart from the properties, so an output and a property of one node can share
// a name without overwriting each other.
void output(MetaLogicObject& meta, const char* name, const char* displayName)
{
    meta.outputVariables[QString::fromUtf8(name)].displayName = QString::fromUtf8(displayName);
}

void writer(MetaLogicObject& meta, const char* name, const char* displayName)
{
    meta.writerVariables[QString::fromUtf8(name)].displayName = QString::fromUtf8(displayName);
}

// Gives a plain MetaLogicBuiltin the `_displayName` entry that MetaLogicProperty already creates
// in its constructor.
void displayNameProperty(MetaObject& meta)
{
    staticProperty(meta, "_displayName", "Display Name", kText, MetaProperty::RoleNone).attribute = true;
}

// The enumeration's name doubles as the property's type. enumName must therefore match a name
// given to addEnum, and defaultValue must be one of that enumeration's values, such as `+` in
// `_LogicOperatorsBinary`.
void operatorProperty(MetaObject& meta, const char* enumName, const char* defaultValue)
{
    staticProperty(meta, "operator", "Operator", QString::fromUtf8(enumName), MetaProperty::RoleNone).defaultValue
        = QString::fromUtf8(defaultValue);
}

// Callers must spell out Meta, because it cannot be deduced from a lambda through std::function.
// The fill function has finished before the library receives the description, so a half-filled one
// is not registered. On a second call of registerBuiltins the names are found and the first
// descriptions stay.
template <class Meta>
void add(MetaLibrary* library, const char* name, const std::function<void(Meta&)>& fill)
{
    const QString typeName = QString::fromUtf8(name);
    // A header or an earlier registration wins.
    if (library->get(typeName))
        return;
    auto meta = QSharedPointer<Meta>::create();
    fill(*meta);
    library->add(typeName, typeName, meta);
}

// The lambda may capture by reference because add runs it before returning and does not keep it.
// The type is the enumeration's own name, the text by which properties refer to it.
void addEnum(
    MetaLibrary* library, const char* name, const char* displayName, const QString& group, const QStringList& values)
{
    add<MetaEnum>(library, name, [&](MetaEnum& meta) {
        meta.displayName = QString::fromUtf8(displayName);
        meta.group = group;
        meta.values = values;
        meta.type = QString::fromUtf8(name);
    });
}

} // namespace

// Each enumeration is added before the first node type that has a property of it; keep to that
// when adding new ones.
void LogicNodeCatalogue::registerBuiltins(MetaLibrary* library)
{
    using R = MetaProperty;

    // Seen from inside the page, the value handed in from outside leaves this node, so `value` is
    // an output here. In `_LogicBlockOutput` it is a property, since there the page supplies it.
    add<MetaLogicProperty>(library, "_LogicBlockInput", [](MetaLogicProperty& m) {
        describe(m, "Input", ":/icons/property-import.png", kInterfaceGroup, BothCompact,
            "Define a variable as input interface");
        staticProperty(m, "default", "Default", kText, R::RoleValue);
        output(m, "value", "Value");
    });

    add<MetaLogicProperty>(library, "_LogicBlockOutput", [](MetaLogicProperty& m) {
        describe(m, "Output", ":/icons/script-export.png", kInterfaceGroup, BothCompact,
            "Define a variable as output interface");
        m.flagAdvancedProperties();
        property(m, "value", "Value", kText, R::RoleValue);
    });

    // The direction is mirrored as well: a slot of the page appears inside it as a signal to start
    // from, and `_LogicBlockSignal` in turn has a slot to call.
    add<MetaLogicBuiltin>(library, "_LogicBlockSlot", [](MetaLogicBuiltin& m) {
        describe(m, "Slot", ":/icons/asterisk.png", kInterfaceGroup, BothCompact,
            "Define a function to be invokded by other pages");
        // Has to equal a key of signalCallbacks. It is only a text, so it may be set before the
        // signal itself is added.
        m.defaultSignal = QStringLiteral("signal");
        displayNameProperty(m);
        signal(m, "signal", "Signaled");
    });

    add<MetaLogicBuiltin>(library, "_LogicBlockSignal", [](MetaLogicBuiltin& m) {
        describe(m, "Signal", ":/icons/lightning.png", kInterfaceGroup, BothCompact,
            "Define a function to emit a a signal to other pages if it is invoked");
        displayNameProperty(m);
        slot(m, "slot", "Emit");
    });

    addEnum(library, "_LogicPropertyAccess", "Property Access", kInterfaceGroup,
        {QStringLiteral("Public"), QStringLiteral("ReadOnly"), QStringLiteral("Private")});

    add<MetaLogicProperty>(library, "_LogicBlockVariable", [](MetaLogicProperty& m) {
        describe(m, "Variable", ":/icons/ticket.png", kInterfaceGroup, NoLayout, "Define a private or public variable");
        property(m, "value", "Value", kText, R::RoleValue).variable = true;
        staticProperty(m, "access", "Access", QStringLiteral("_LogicPropertyAccess"), R::RoleNone).defaultValue
            = QStringLiteral("Private");
    });

    add<MetaLogicProperty>(library, "_LogicBlockWriter", [](MetaLogicProperty& m) {
        describe(m, "Writer", ":/icons/pencil--arrow.png", kInterfaceGroup, CompactOnly,
            "Define a function to write a variable of another page when it is called");
        m.flagAdvancedProperties();
        // The property stays in the description with its type and variable flag, but unlike the
        // one of `_LogicBlockVariable` it is hidden.
        MetaProperty& value = property(m, "value", "Set", kText, R::RoleValue);
        value.variable = true;
        value.hidden = true;
    });

    add<MetaLogicProperty>(library, "_LogicVariableWriter", [](MetaLogicProperty& m) {
        describe(m, "Set Variable", ":/icons/ticket--pencil.png", kFlowGroup, CompactOnly,
            "Write the value of an input variable to a target variable");
        m.flagAdvancedProperties();
        m.noDisplayName();
        // The target is a connector in writerVariables and not a property, as it is written to;
        // only `value` is read.
        writer(m, "target", "Target");
        property(m, "value", "Value", kText, R::RoleValue);
        slot(m, "write", "Set");
    });

    add<MetaLogicBuiltin>(library, "_LogicIncludeHeader", [](MetaLogicBuiltin& m) {
        describe(m, "Include Header", ":/icons/document-attribute-h.png", kFlowGroup, BothCompact,
            "Add a header file into project");
        // The node's name is the header file to include.
        m.properties["_name"].displayName = QStringLiteral("Header File");
    });

    // `!!` is an entry of its own beside `!`, so code that reads the operator must compare the
    // whole text and not just its first character.
    addEnum(library, "_LogicOperatorsUnary", "Unary Operators", kFlowGroup,
        {QStringLiteral("!"), QStringLiteral("&"), QStringLiteral("*"), QStringLiteral("+"), QStringLiteral("-"),
            QStringLiteral("~"), QStringLiteral("!!")});

    add<MetaLogicProperty>(library, "_LogicOperatorUnary", [](MetaLogicProperty& m) {
        describe(m, "Unary Operator", ":/icons/receipt.png", kFlowGroup, BothCompact,
            "Define a unary operator,excluding self-modifying operators like ++");
        m.flagAdvancedProperties();
        m.noDisplayName();
        operatorProperty(m, "_LogicOperatorsUnary", "!");
        property(m, "value", "Value", kText, R::RoleValue);
        output(m, "result", "Result");
    });

    // Shared by `_LogicOperatorBinary`, which defaults to `+`, and `_LogicConditionBinary`, which
    // defaults to `==`, so adding or removing an entry changes both. Several entries begin alike,
    // such as `<`, `<=` and `<<`.
    addEnum(library, "_LogicOperatorsBinary", "Binary Operators", kFlowGroup,
        {QStringLiteral("=="), QStringLiteral("!="), QStringLiteral("&&"), QStringLiteral("&"), QStringLiteral("||"),
            QStringLiteral("|"), QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("%"), QStringLiteral("^"),
            QStringLiteral("+"), QStringLiteral("-"), QStringLiteral(","), QStringLiteral(">"), QStringLiteral("<"),
            QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<<"), QStringLiteral(">>")});

    add<MetaLogicProperty>(library, "_LogicOperatorBinary", [](MetaLogicProperty& m) {
        describe(m, "Binary Operator", ":/icons/receipt.png", kFlowGroup, BothCompact,
            "Define a binary operator excluding self-modifying operators like +=");
        m.flagAdvancedProperties();
        m.noDisplayName();
        operatorProperty(m, "_LogicOperatorsBinary", "+");
        property(m, "left", "Left Value", kText, R::RoleValue);
        property(m, "right", "Right Value", kText, R::RoleValue);
        output(m, "result", "Result");
    });

    add<MetaLogicProperty>(library, "_LogicOperatorTernary", [](MetaLogicProperty& m) {
        describe(m, "Ternary Operator", ":/icons/receipt.png", kFlowGroup, BothCompact,
            "Define a ternary operator like ' ? :' in C");
        m.flagAdvancedProperties();
        m.noDisplayName();
        // The condition has no value role and so stays a `_Bool` whatever the node's type is. With
        // `_type` set to `float`, only the two values below become floats.
        property(m, "if", "Condition", kBool, R::RoleNone);
        property(m, "true", "Value If True", kText, R::RoleValue);
        property(m, "false", "Value If False", kText, R::RoleValue);
        output(m, "result", "Result");
    });

    // A plain builtin is enough here: the one operand is a `_Bool`, so the node needs no `_type`
    // or limits. The binary form below compares operands of a chosen type and therefore uses
    // MetaLogicProperty.
    add<MetaLogicBuiltin>(library, "_LogicCondition", [](MetaLogicBuiltin& m) {
        describe(m, "Condition", ":/icons/arrow-branch.png", kFlowGroup, BothCompact,
            "Call different branches based on the condition of input variable");
        slot(m, "call", "Do");
        property(m, "if", "If", kBool, R::RoleNone);
        signal(m, "then", "Then");
        signal(m, "else", "Else");
    });

    add<MetaLogicProperty>(library, "_LogicConditionBinary", [](MetaLogicProperty& m) {
        describe(m, "Binary Condition", ":/icons/arrow-branch.png", kFlowGroup, BothCompact,
            "Call different branches based on the condition of two input variables");
        m.flagAdvancedProperties();
        m.noDisplayName();
        m.defaultSignal = QStringLiteral("then");
        slot(m, "call", "Do");
        operatorProperty(m, "_LogicOperatorsBinary", "==");
        property(m, "left", "Left Value", kText, R::RoleValue);
        property(m, "right", "Right Value", kText, R::RoleValue);
        signal(m, "then", "Then");
        signal(m, "else", "Else");
    });

    add<MetaLogicProperty>(library, "_LogicSwitch", [](MetaLogicProperty& m) {
        describe(m, "Switch", ":/icons/arrow-branch.png", kFlowGroup, BothCompact,
            "Call the branches based on the multiple input values, like 'switch case' statement in C");
        m.flagAdvancedProperties();
        m.noDisplayName();
        slot(m, "call", "Do");
        property(m, "value", "Value", kText, R::RoleValue);
        // The cases have the value role like `value` itself, so both follow the node's `_type`.
        staticProperty(m, "cases", "Cases", kText, R::RoleValue).array = true;
        // Only the default branch is a fixed signal. The number of cases differs from node to
        // node, so no signals for them can be declared in the type's description.
        signal(m, "default", "Default");
    });

    add<MetaLogicProperty>(library, "_LogicSwitchSelect", [](MetaLogicProperty& m) {
        describe(m, "Switch Value", ":/icons/receipt.png", kFlowGroup, BothCompact,
            "Select a value from predefined mulitiple values as output, based on an input value");
        m.flagAdvancedProperties();
        m.noDisplayName();
        // The selector and its cases are fixed to `int`, while the results and the default follow
        // `_type`. A node of type `float` thus still selects by whole numbers.
        property(m, "value", "Value", kInt, R::RoleNone);
        MetaProperty& cases = staticProperty(m, "cases", "Cases", kInt, R::RoleNone);
        cases.array = true;
        // The two lists name each other, so renaming either key means changing the pairedArray of
        // the other. `cases` is finished before `results` is added, so the code does not rely on a
        // reference outliving an insertion.
        cases.pairedArray = QStringLiteral("results");
        MetaProperty& results = staticProperty(m, "results", "Results", kText, R::RoleValue);
        results.array = true;
        results.pairedArray = QStringLiteral("cases");
        property(m, "default", "Default", kText, R::RoleValue);
        output(m, "result", "Result");
    });

    add<MetaLogicBuiltin>(library, "_LogicSequence", [](MetaLogicBuiltin& m) {
        describe(m, "Sequence", ":/icons/arrow-270.png", kFlowGroup, BothCompact,
            "Call multiple branches sequentially when it is invoked");
        slot(m, "call", "Do");
        // No signals are declared, since their number depends on this count. The count is a plain
        // number and not an array, so its limit is set on the property: 1024 is the highest value
        // within it.
        MetaProperty& count = staticProperty(m, "count", "Count", kInt, R::RoleValue);
        count.attribute = true;
        count.maximum = LogicNodeCatalogue::MaxListSize;
    });

    add<MetaLogicBuiltin>(library, "_LogicWatcher", [](MetaLogicBuiltin& m) {
        describe(m, "Watch Variables", ":/icons/receipt.png", kFlowGroup, BothCompact,
            "Watch multiple variables for change");
        slot(m, "check", "Check",
            "Check if any variables changed since last check, and call the Changed slot if so. Automatically calls "
            "reset as well after calling Changed");
        slot(m, "reset", "Reset", "Update the reference value without checking for change");
        signal(m, "changed", "Changed");
        // The elements are C type names and not values, hence the type role.
        MetaProperty& variables = staticProperty(m, "variables", "Variables", kText, R::RoleType);
        variables.description = QStringLiteral("Number and types of variables");
        variables.array = true;
        // The default is a list with one element, so a new watcher starts with a single `int`
        // variable.
        variables.defaultValue = QVariantList{QStringLiteral("int")};
    });
}
