#include "TypeDependencyFacts.h"

#include "TypeText.h"

#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <MetaType.h>
#include <MetaVariable.h>

void TypeDependencyFacts::checkCatalogue()
{
    if (m_Stamp == m_Catalogue->stamp())
        return;
    m_NodeTypes.clear();
    m_TypeNames.clear();
    m_Includes.clear();
    m_Stamp = m_Catalogue->stamp();
}

TypeDependencyFacts::NodeType const& TypeDependencyFacts::nodeType(QString const& name)
{
    auto found = m_NodeTypes.constFind(name);
    if (found != m_NodeTypes.constEnd())
        return found.value();

    NodeType type;
    type.meta = m_Catalogue->get(name);
    if (type.meta) {
        type.known = true;
        if (auto const* function = dynamic_cast<MetaFunction const*>(type.meta.data())) {
            type.function = true;
            type.returnType = function->returnType;
        }
        type.valueTypeProperty = type.meta->findEditRole(MetaProperty::RoleType);
        for (auto it = type.meta->properties.cbegin(); it != type.meta->properties.cend(); ++it) {
            Property property;
            property.name = it.key();
            property.type = it.value().type;
            property.followsValueType = valueTypeSource(*type.meta, it.value()) != nullptr;
            property.libraryReference = !property.followsValueType && typeName(property.type).libraryReference;
            type.properties.append(property);
        }
    }
    return m_NodeTypes.insert(name, type).value();
}

TypeDependencyFacts::TypeName const& TypeDependencyFacts::typeName(QString const& name)
{
    auto found = m_TypeNames.constFind(name);
    if (found != m_TypeNames.constEnd())
        return found.value();

    TypeName info;
    QSharedPointer<MetaObject const> const entry = m_Catalogue->get(name);
    if (auto const* enumeration = dynamic_cast<MetaEnum const*>(entry.data())) {
        info.enumeration = true;
        info.enumerationType = enumeration->type;
    } else if (auto const* type = dynamic_cast<MetaType const*>(entry.data())) {
        info.libraryReference = type->editType == MetaVariable::EditLibrary;
    }
    return m_TypeNames.insert(name, info).value();
}

QString const& TypeDependencyFacts::standardized(QString const& type)
{
    auto found = m_Standardized.constFind(type);
    if (found == m_Standardized.constEnd())
        found = m_Standardized.insert(type, MetaVariable::standardizeType(type));
    return found.value();
}

QString const& TypeDependencyFacts::include(QString const& name)
{
    auto found = m_Includes.constFind(name);
    if (found != m_Includes.constEnd())
        return found.value();
    QSharedPointer<MetaObject const> const entry = m_Catalogue->get(name);
    QString include;
    if (auto logic = entry.dynamicCast<MetaLogicObject const>())
        include = logic->include;
    else if (auto function = entry.dynamicCast<MetaFunction const>())
        include = function->include;
    else if (auto type = entry.dynamicCast<MetaType const>())
        include = type->include;
    else if (auto enumeration = entry.dynamicCast<MetaEnum const>())
        include = enumeration->include;
    return m_Includes.insert(name, include).value();
}
