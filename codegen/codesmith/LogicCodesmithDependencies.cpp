// Which catalogue entries a document depends on, and which header files
// declare them.
#include "LogicCodesmith.h"

#include "LiteralChecks.h"

#include <BaseObject.h>
#include <LogicDocument.h>
#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <MetaType.h>

void LogicCodesmith::listTypeDependencies(QSharedPointer<LogicDocument> document, QSet<QString>& headerNames,
                                          QSet<QString>& sourceNames) const
{
    QList<QSharedPointer<BaseObject>> nodes;
    document->iterateNodes([&nodes](QSharedPointer<BaseObject> node) { nodes.append(node); });
    collectTypeDependencies(nodes, headerNames, sourceNames);
}

void LogicCodesmith::collectTypeDependencies(QList<QSharedPointer<BaseObject>> const& nodes,
                                             QSet<QString>& headerNames, QSet<QString>& sourceNames) const
{
    MetaLibrary const* const catalogue = library;
    for (QSharedPointer<BaseObject> const& node : nodes) {
        QString const typeName = node->getTypeName();
        QSharedPointer<MetaObject const> const meta = catalogue->get(typeName);
        auto known = [&](QString const& name) { return headerNames.contains(name) || sourceNames.contains(name); };
        if (!meta) {
            if (!known(typeName)) {
                headerNames.insert(typeName);
                sourceNames.insert(typeName);
            }
            continue;
        }

        auto const function = meta.dynamicCast<MetaFunction const>();
        QSet<QString>& names = function ? sourceNames : headerNames;
        // A type, and the value type of an enumeration.
        auto insertType = [&](QString const& name) {
            if (auto enumeration = catalogue->get(name).dynamicCast<MetaEnum const>())
                names.insert(enumeration->type);
            names.insert(name);
        };

        // The value type a node was given.
        if (QString const* typeProperty = meta->findEditRole(MetaProperty::RoleType)) {
            QString const valueType = node->getProperty(*typeProperty).toString();
            if (!valueType.isEmpty())
                insertType(valueType);
        }

        QList<MetaProperty> properties;
        for (MetaProperty property : meta->properties) {
            node->transformDynamicMetaProperty(property);
            properties.append(property);
        }

        // Everything the type itself needs, once per type.
        if (!known(typeName)) {
            if (function)
                insertType(function->returnType);
            for (MetaProperty const& property : properties) {
                if (!names.contains(property.type))
                    insertType(property.type);
            }
            names.insert(typeName);
        }

        // The library functions this node's properties refer to.
        int index = 0;
        QList<QString> const keys = meta->properties.keys();
        for (MetaProperty const& property : properties) {
            QString const& name = keys.at(index++);
            auto const type = catalogue->get(property.type).dynamicCast<MetaType const>();
            if (!type || type->editType != MetaVariable::EditLibrary)
                continue;
            // A text that is no C identifier never reaches the code as a call,
            // so it is no dependency either.
            QString reference;
            if (LiteralChecks::libraryFunction(catalogue, node->getProperty(name), reference) != LiteralChecks::Empty
                && LiteralChecks::isCIdentifier(reference))
                names.insert(reference);
        }
    }
}

void LogicCodesmith::includeFiles(QSet<QString> const& names, QSet<QString>& files) const
{
    for (QString const& name : names) {
        QSharedPointer<MetaObject const> const entry = library->get(name);
        QString include;
        if (auto logic = entry.dynamicCast<MetaLogicObject const>())
            include = logic->include;
        else if (auto function = entry.dynamicCast<MetaFunction const>())
            include = function->include;
        else if (auto type = entry.dynamicCast<MetaType const>())
            include = type->include;
        else if (auto enumeration = entry.dynamicCast<MetaEnum const>())
            include = enumeration->include;
        if (!include.isEmpty())
            files.insert(include);
    }
}
