// Which catalogue entries a document depends on, and which header files
// declare them.
#include "LogicCodesmith.h"

#include "GenerationRun.h"
#include "LiteralChecks.h"
#include "TypeText.h"

#include <BaseObject.h>
#include <LogicDocument.h>
#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <MetaType.h>
#include <MetaVariable.h>

#include <QHash>
#include <QVector>

namespace {

// The walk over one document's nodes. Everything it asks the catalogue is
// asked once per name and call: documents hold many nodes of few types.
class DependencyWalk
{
public:
    DependencyWalk(MetaLibrary const* catalogue, QSet<QString>& headerNames, QSet<QString>& sourceNames)
        : m_Catalogue(catalogue)
        , m_HeaderNames(headerNames)
        , m_SourceNames(sourceNames)
    { }

    void visit(BaseObject& node);

private:
    // One property of a node type as the walk needs it.
    struct Property
    {
        QString name;
        QString type;
        // The property takes the value type the node was given (a value
        // property of a type that has a value type property), so its type
        // is the node's and not the declared one.
        bool followsValueType = false;
        // The declared type refers to a library function.
        bool libraryReference = false;
    };

    // What nodes of one type with one value type need beyond their type:
    // their value type was entered, and these of the type's properties
    // (indices) may name library functions.
    struct ValueTypeUse
    {
        QString valueType;
        QVector<int> references;
    };

    // What the walk needs of one node type.
    struct NodeType
    {
        // A node of this type was visited: its type name is in a set since.
        bool visited = false;
        bool known = false;
        bool function = false;
        QString returnType;
        // The node property holding the value type, or null.
        QString const* valueTypeProperty = nullptr;
        QVector<Property> properties;
        // The value types nodes of this type were met with so far.
        QVector<ValueTypeUse> uses;
        // Keeps the entry, and so valueTypeProperty, alive.
        QSharedPointer<MetaObject const> meta;
    };

    // What the walk needs of one type name.
    struct TypeName
    {
        bool enumeration = false;
        // The value type of an enumeration.
        QString enumerationType;
        bool libraryReference = false;
    };

    NodeType& nodeType(QString const& typeName);
    TypeName const& typeName(QString const& name);
    QString const& standardized(QString const& type);

    bool known(QString const& name) const { return m_HeaderNames.contains(name) || m_SourceNames.contains(name); }
    // A type and, for an enumeration, its value type.
    void insertType(QSet<QString>& names, QString const& name);

    MetaLibrary const* m_Catalogue;
    QSet<QString>& m_HeaderNames;
    QSet<QString>& m_SourceNames;
    QHash<QString, NodeType> m_NodeTypes;
    // The type asked for last (hash values stay where they are while
    // entries are only added).
    QString m_LastTypeName;
    NodeType* m_LastType = nullptr;
    QHash<QString, TypeName> m_TypeNames;
    QHash<QString, QString> m_Standardized;
};

DependencyWalk::NodeType& DependencyWalk::nodeType(QString const& name)
{
    // Runs of nodes of one type are common: the type asked for last is
    // compared first.
    if (m_LastType && m_LastTypeName.size() == name.size()
        && (m_LastTypeName.isSharedWith(name) || m_LastTypeName == name))
        return *m_LastType;
    auto found = m_NodeTypes.find(name);
    if (found != m_NodeTypes.end()) {
        m_LastTypeName = name;
        m_LastType = &found.value();
        return found.value();
    }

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
    NodeType& inserted = m_NodeTypes.insert(name, type).value();
    m_LastTypeName = name;
    m_LastType = &inserted;
    return inserted;
}

DependencyWalk::TypeName const& DependencyWalk::typeName(QString const& name)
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

QString const& DependencyWalk::standardized(QString const& type)
{
    auto found = m_Standardized.constFind(type);
    if (found == m_Standardized.constEnd())
        found = m_Standardized.insert(type, MetaVariable::standardizeType(type));
    return found.value();
}

void DependencyWalk::insertType(QSet<QString>& names, QString const& name)
{
    TypeName const& info = typeName(name);
    if (info.enumeration)
        names.insert(info.enumerationType);
    names.insert(name);
}

void DependencyWalk::visit(BaseObject& node)
{
    QString const& nodeTypeName = node.getTypeName();
    NodeType& type = nodeType(nodeTypeName);
    // Once a node of a type has been visited, the type's name is in a set,
    // so the sets need not be asked again.
    bool const wasVisited = type.visited;
    type.visited = true;
    if (!type.known) {
        if (!wasVisited && !known(nodeTypeName)) {
            m_HeaderNames.insert(nodeTypeName);
            m_SourceNames.insert(nodeTypeName);
        }
        return;
    }
    QSet<QString>& names = type.function ? m_SourceNames : m_HeaderNames;

    // The value type a node was given.
    QString valueType;
    if (type.valueTypeProperty)
        valueType = node.getPropertyText(*type.valueTypeProperty);
    auto typeOf = [&](Property const& property) -> QString const& {
        return property.followsValueType ? standardized(valueType) : property.type;
    };

    // The sets only grow: what a node of this type with this value type
    // adds beyond its library references, an earlier one added already.
    ValueTypeUse const* use = nullptr;
    for (ValueTypeUse const& seen : qAsConst(type.uses)) {
        if (seen.valueType == valueType) {
            use = &seen;
            break;
        }
    }
    if (!use) {
        if (!valueType.isEmpty())
            insertType(names, valueType);

        // Everything the type itself needs, once per type.
        if (!wasVisited && !known(nodeTypeName)) {
            if (type.function)
                insertType(names, type.returnType);
            for (Property const& property : qAsConst(type.properties)) {
                QString const& propertyType = typeOf(property);
                if (!names.contains(propertyType))
                    insertType(names, propertyType);
            }
            names.insert(nodeTypeName);
        }

        ValueTypeUse added;
        added.valueType = valueType;
        for (int i = 0; i < type.properties.size(); ++i) {
            Property const& property = type.properties.at(i);
            bool const reference
                = property.followsValueType ? typeName(typeOf(property)).libraryReference : property.libraryReference;
            if (reference)
                added.references.append(i);
        }
        type.uses.append(added);
        use = &type.uses.constLast();
    }

    // The library functions this node's properties refer to. A text that
    // is no C identifier never reaches the code as a call, so it is no
    // dependency either; whether the catalogue knows the function does not
    // matter here, so it is not asked.
    for (int i : use->references) {
        QString name;
        if (LiteralChecks::libraryFunction(nullptr, node.getProperty(type.properties.at(i).name), name)
                != LiteralChecks::Empty
            && LiteralChecks::isCIdentifier(name))
            names.insert(name);
    }
}

} // namespace

void LogicCodesmith::listTypeDependencies(
    QSharedPointer<LogicDocument> document, QSet<QString>& headerNames, QSet<QString>& sourceNames) const
{
    DependencyWalk walk(library, headerNames, sourceNames);
    document->iterateNodes([&walk](QSharedPointer<BaseObject> node) { walk.visit(*node); });
}

class LogicCodesmith::IncludeWalk : public GenerationRun::IncludeCollector
{
public:
    explicit IncludeWalk(LogicCodesmith const& codesmith)
        : m_Codesmith(codesmith)
        , m_Walk(codesmith.library, m_HeaderNames, m_SourceNames)
    { }

    void visit(BaseObject& node) override { m_Walk.visit(node); }

    void finish(QSet<QString>& headerFiles, QSet<QString>& sourceFiles) override
    {
        m_Codesmith.includeFiles(m_HeaderNames, headerFiles);
        m_Codesmith.includeFiles(m_SourceNames, sourceFiles);
    }

private:
    LogicCodesmith const& m_Codesmith;
    QSet<QString> m_HeaderNames;
    QSet<QString> m_SourceNames;
    DependencyWalk m_Walk;
};

std::unique_ptr<GenerationRun::IncludeCollector> LogicCodesmith::makeIncludeWalk() const
{
    return std::make_unique<IncludeWalk>(*this);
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
