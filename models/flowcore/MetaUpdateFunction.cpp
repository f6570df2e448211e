/*
 * Adds to a function node a static `_active` switch, on by default and set up like that of
 * MetaActorObject apart from its display name, and gives it a yellow default colour.
 */
#include "MetaUpdateFunction.h"

#include <MetaProperty.h>

#include <QColor>

MetaUpdateFunction::MetaUpdateFunction()
{
    MetaProperty& active = properties["_active"];
    active.displayName = QStringLiteral("Active");
    active.type = QStringLiteral("_Bool");
    active.defaultValue = true;
    active.role = MetaProperty::RoleActive;
    active.isStatic = true;
    properties["_color"].defaultValue = QColor(222, 195, 46);
}

MetaUpdateFunction::MetaUpdateFunction(const MetaUpdateFunction& other) = default;

MetaUpdateFunction::~MetaUpdateFunction() = default;
