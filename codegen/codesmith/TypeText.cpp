#include "TypeText.h"

#include <MetaEnum.h>
#include <MetaLibrary.h>
#include <MetaObject.h>

QString arrayDeclarator(QString const& type, QString const& name)
{
    int const bracket = type.lastIndexOf(QLatin1Char('['));
    return bracket < 0 ? name : name + type.mid(bracket);
}

QString arrayPointerType(QString const& type)
{
    int const bracket = type.lastIndexOf(QLatin1Char('['));
    return bracket < 0 ? type : type.left(bracket) + QStringLiteral(" *");
}

QString arrayElementType(QString const& type)
{
    int const bracket = type.lastIndexOf(QLatin1Char('['));
    return bracket < 0 ? type : type.left(bracket);
}

QString const* valueTypeSource(MetaObject const& meta, MetaProperty const& property)
{
    return property.role == MetaProperty::RoleValue ? meta.findEditRole(MetaProperty::RoleType) : nullptr;
}

QString simulationFieldType(MetaLibrary const* library, QString const& name)
{
    if (library && !name.isEmpty()) {
        if (auto enumeration = library->get(name).dynamicCast<MetaEnum const>())
            return enumeration->type;
    }
    return name;
}
