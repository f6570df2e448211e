/*
 * Adds a static `_active` switch to what a logic type already has, on by default and marked by a
 * role of its own.
 */
#include "MetaActorObject.h"

MetaActorObject::MetaActorObject()
{
    MetaProperty& active = properties["_active"];
    active.displayName = QStringLiteral("Actor");
    active.type = QStringLiteral("_Bool");
    active.defaultValue = true;
    active.role = MetaProperty::RoleActive;
    active.isStatic = true;
}

MetaActorObject::MetaActorObject(const MetaActorObject& other) = default;

MetaActorObject::~MetaActorObject() = default;
