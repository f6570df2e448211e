/*
 * Builds the property set that each object description starts with and answers which property
 * carries a given role. The constructor registers the identity and locking properties and sets the
 * default factory; the builtinProperty methods add position and colour entries on request.
 * cacheEditRoles condenses the role of each property into a lookup map, which findEditRole
 * consults before it falls back to scanning the list. MetaLibrary refreshes that map when it
 * registers an object, so role changes made afterwards need another cacheEditRoles call to be
 * seen.
 */
#include "MetaObject.h"

#include "BaseObject.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QUuid>

namespace {

MetaProperty builtin(char const* displayName, char const* type, int role, QVariant const& defaultValue)
{
    MetaProperty property;
    property.displayName = QString::fromLatin1(displayName);
    property.type = QString::fromLatin1(type);
    property.role = role;
    property.defaultValue = defaultValue;
    return property;
}

// The window colour of the application palette, or Qt's own default window
// colour when no GUI application runs.
QColor paletteWindowColor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Window);
    return QColor(0xef, 0xef, 0xef);
}

} // namespace

MetaObject::MetaObject()
    : factory(&MetaObject::defaultFactory)
{
    MetaProperty uuid = builtin("Unique Identifier", "char *", MetaProperty::RoleUuid, QVariant::fromValue(QUuid()));
    uuid.hidden = uuid.readOnly = uuid.isStatic = uuid.attribute = true;
    properties[QStringLiteral("_uuid")] = uuid;

    MetaProperty name = builtin("Name", "char *", MetaProperty::RoleNone, QVariant());
    name.readOnly = name.isStatic = name.attribute = name.waitFinished = true;
    properties[QStringLiteral("_name")] = name;

    MetaProperty locked = builtin("Locked", "_Bool", MetaProperty::RoleNone, false);
    locked.hidden = locked.isStatic = locked.attribute = true;
    properties[QStringLiteral("_locked")] = locked;

    // Marked internal as well, so unlike `_locked` this state stays out of documents.
    MetaProperty lockedRecursive = builtin("Locked Recursively", "_Bool", MetaProperty::RoleNone, false);
    lockedRecursive.hidden = lockedRecursive.internal = lockedRecursive.isStatic = lockedRecursive.attribute = true;
    properties[QStringLiteral("_lockedRecursive")] = lockedRecursive;
}

MetaObject::~MetaObject() = default;

void MetaObject::builtinPropertyX()
{
    MetaProperty x = builtin("X Position", "int", MetaProperty::RoleNone, 0);
    x.hidden = x.isStatic = x.attribute = true;
    properties[QStringLiteral("_x")] = x;
}

void MetaObject::builtinPropertyY()
{
    MetaProperty y = builtin("Y Position", "int", MetaProperty::RoleNone, 0);
    y.hidden = y.isStatic = y.attribute = true;
    properties[QStringLiteral("_y")] = y;
}

void MetaObject::builtinPropertyColor()
{
    // darker(200) halves the brightness and lighter(150) then raises it by half, giving about
    // three quarters of the window colour: the fallback grey 239 ends near 179. The palette is
    // read at this call, so a later palette change leaves the default as it was.
    MetaProperty color
        = builtin("Node Color", "vx_rgb32_t", MetaProperty::RoleNone, paletteWindowColor().darker(200).lighter(150));
    color.hidden = color.isStatic = color.attribute = true;
    properties[QStringLiteral("_color")] = color;
}

void MetaObject::builtinPropertyBackground()
{
    MetaProperty background
        = builtin("Node Background", "vx_rgb32_t", MetaProperty::RoleNone, paletteWindowColor().lighter(150));
    background.hidden = background.isStatic = background.attribute = true;
    properties[QStringLiteral("_background")] = background;
}

void MetaObject::cacheEditRoles()
{
    // Copies of one description carry its cache along; it is kept (and stays
    // shared) when it still says what the properties say.
    constexpr int kRoles = 64;
    // Indexed by role, each slot points at the key of the last property seen with it. The pointers
    // stay valid because nothing here modifies the list.
    QString const* last[kRoles] = {};
    int roles = 0;
    bool fits = true;
    for (auto it = properties.cbegin(); it != properties.cend() && fits; ++it) {
        int const role = it.value().role;
        if (role == MetaProperty::RoleNone)
            continue;
        // A role outside 0 to 63 has no slot, so the comparison is given up and the map rebuilt.
        if (role < 0 || role >= kRoles) {
            fits = false;
        } else {
            if (!last[role])
                ++roles;
            last[role] = &it.key();
        }
    }
    // Equal sizes plus a match for every cached entry prove both sides identical. With `_uuid` in
    // role 1 and two properties in role 2, roles is 2 and the cache must name the later of the
    // two.
    if (fits && roles == editRoleCache.size()) {
        for (auto it = editRoleCache.cbegin(); it != editRoleCache.cend() && fits; ++it)
            fits = it.key() >= 0 && it.key() < kRoles && last[it.key()] && *last[it.key()] == it.value();
        if (fits)
            return;
    }
    editRoleCache.clear();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Inserting under an existing key overwrites it, so the last property of a role wins.
        if (it.value().role != MetaProperty::RoleNone)
            editRoleCache.insert(it.value().role, it.key());
    }
}

// The returned pointer refers to a string inside this object and must not outlive a change to the
// cache or the properties. It is null when no property has the role.
QString const* MetaObject::findEditRole(MetaProperty::PropertyRole role) const
{
    // A cache with any entry is taken as complete, so a role missing from it is not searched for
    // in the properties.
    if (!editRoleCache.isEmpty()) {
        auto it = editRoleCache.constFind(role);
        return it != editRoleCache.constEnd() ? &it.value() : nullptr;
    }
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.value().role == role)
            return &it.key();
    }
    return nullptr;
}

// Needs no MetaObject instance, which lets MetaLibrary::createObjectEx use it as a last resort for
// unregistered types.
QSharedPointer<BaseObject> MetaObject::defaultFactory(
    MetaLibrary const* library, QString const& typeName, QString const& superTypeName)
{
    return (new BaseObject(library, typeName, superTypeName))->getSharedPointer();
}
