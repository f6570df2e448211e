/*
 * Converts property roles to and from their text names. Reading ignores case and accepts aliases,
 * while writing yields one capitalised name for a role.
 */
#include "MetaProperty.h"

#include <QHash>

MetaProperty::PropertyRole MetaProperty::getPropertyRoleFromString(QString const& text)
{
    // Built once on the first call and shared afterwards. Keys must be lower case because the text
    // is lowered before the lookup: "X0" becomes "x0" and gives RoleX.
    static QHash<QString, PropertyRole> const table = {
        {QString(), RoleNone},
        {QStringLiteral("none"), RoleNone},
        {QStringLiteral("x"), RoleX},
        {QStringLiteral("x0"), RoleX},
        {QStringLiteral("y"), RoleY},
        {QStringLiteral("y0"), RoleY},
        {QStringLiteral("x1"), RoleX1},
        {QStringLiteral("y1"), RoleY1},
        {QStringLiteral("width"), RoleWidth},
        {QStringLiteral("height"), RoleHeight},
        {QStringLiteral("bitmap"), RoleBitmap},
        {QStringLiteral("sort"), RoleSort},
        {QStringLiteral("library"), RoleLibrary},
    };
    // Unknown text is not reported; it reads as RoleNone, just like "none".
    return table.value(text.toLower(), RoleNone);
}

QString MetaProperty::getPropertyRoleAsString(PropertyRole role)
{
    switch (role) {
    case RoleX:
        return QStringLiteral("X");
    case RoleY:
        return QStringLiteral("Y");
    case RoleWidth:
        return QStringLiteral("Width");
    case RoleHeight:
        return QStringLiteral("Height");
    case RoleBitmap:
        return QStringLiteral("Bitmap");
    case RoleSort:
        return QStringLiteral("Sort");
    // Roles without a case of their own, RoleNone among them, give a null string.
    default:
        return QString();
    }
}
