/*
 * Creates the properties that describe a node's value, such as its type and limits, and lets a
 * node type tone some of them down afterwards. The two adjusting methods find the entries by the
 * names used in the constructor, so a renamed key must change in both places.
 */
#include "MetaLogicProperty.h"

namespace {

// Declares the entries as `char *`, the limits included; the role tells what an entry is for.
MetaProperty& append(ListMap<QString, MetaProperty>& properties, const QString& name, const QString& displayName,
    MetaProperty::PropertyRole role)
{
    MetaProperty& p = properties[name];
    p.displayName = displayName;
    p.type = QStringLiteral("char *");
    p.role = role;
    p.isStatic = true;
    return p;
}

} // namespace

MetaLogicProperty::MetaLogicProperty()
{
    append(properties, QStringLiteral("_displayName"), QStringLiteral("Display Name"), MetaProperty::RoleNone).attribute
        = true;
    append(properties, QStringLiteral("_comment"), QStringLiteral("Comment"), MetaProperty::RoleNone).attribute = true;
    MetaProperty& type = append(properties, QStringLiteral("_type"), QStringLiteral("Type"), MetaProperty::RoleType);
    type.defaultValue = QStringLiteral("int");
    type.attribute = true;
    append(properties, QStringLiteral("_editRole"), QStringLiteral("Edit Role"), MetaProperty::RoleEditRole).attribute
        = true;
    append(properties, QStringLiteral("_min"), QStringLiteral("Min"), MetaProperty::RoleMin);
    append(properties, QStringLiteral("_max"), QStringLiteral("Max"), MetaProperty::RoleMax);
    append(properties, QStringLiteral("_singleStep"), QStringLiteral("Single Step"), MetaProperty::RoleSingleStep);
}

MetaLogicProperty::MetaLogicProperty(const MetaLogicProperty& other) = default;

MetaLogicProperty::~MetaLogicProperty() = default;

void MetaLogicProperty::flagAdvancedProperties()
{
    properties["_editRole"].advanced = true;
    properties["_min"].advanced = true;
    properties["_max"].advanced = true;
    properties["_singleStep"].advanced = true;
}

// The entry is flagged and not removed, so a lookup of `_displayName` still finds it.
void MetaLogicProperty::noDisplayName()
{
    MetaProperty& displayName = properties["_displayName"];
    displayName.hidden = true;
    displayName.internal = true;
}
