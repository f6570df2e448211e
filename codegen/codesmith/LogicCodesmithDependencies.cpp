// Which catalogue entries a document depends on, and which header files
// declare them.
#include "LogicCodesmith.h"

#include "GenerationRun.h"
#include "LiteralChecks.h"
#include "NodeRecord.h"
#include "TypeDependencyFacts.h"

#include <BaseObject.h>
#include <LogicDocument.h>

#include <QHash>
#include <QVector>

#include <vector>

namespace {

using Facts = TypeDependencyFacts;

QString const kTypeProperty = QStringLiteral("_type");

// The walk over one document's nodes. What it asks the catalogue comes from
// the facts, asked once per name; what the walk keeps itself is what the two
// sets hold already.
class DependencyWalk
{
public:
    DependencyWalk(Facts& facts, QSet<QString>& headerNames, QSet<QString>& sourceNames)
        : m_Facts(facts)
        , m_HeaderNames(headerNames)
        , m_SourceNames(sourceNames)
    {
        m_Facts.checkCatalogue();
    }

    // `typeText`, when given, is the node's text of `_type`, read already.
    void visit(BaseObject& node, QString const* typeText = nullptr);

private:
    // What nodes of one type with one value type need beyond their type:
    // their value type was entered, and these of the type's properties
    // (indices) may name library functions.
    struct ValueTypeUse
    {
        QString valueType;
        QVector<int> references;
    };

    // The nodes of one type this walk visited.
    struct NodeType
    {
        Facts::NodeType const* facts = nullptr;
        // A node of this type was visited: its type name is in a set since.
        bool visited = false;
        // The value types nodes of this type were met with so far.
        QVector<ValueTypeUse> uses;
    };

    // The walk's entry for the type of `node`, whose type name is `typeName`.
    NodeType& nodeType(BaseObject const& node, QString const& typeName);

    bool known(QString const& name) const { return m_HeaderNames.contains(name) || m_SourceNames.contains(name); }
    // A type and, for an enumeration, its value type.
    void insertType(QSet<QString>& names, QString const& name);

    Facts& m_Facts;
    QSet<QString>& m_HeaderNames;
    QSet<QString>& m_SourceNames;
    QHash<QString, NodeType> m_NodeTypes;
    // The type asked for last, its name as the hash keeps it (hash keys
    // and values stay where they are while entries are only added): no
    // copy of the name is taken and given back at every change of type.
    QString const* m_LastTypeName = nullptr;
    NodeType* m_LastType = nullptr;
    // The first types met, by their catalogue entries: a document's few
    // types are told apart by the entry's address and one comparison of the
    // name, not by hashing the name at every change of type. The names are
    // the hash's keys; types the catalogue does not know are hashed.
    struct EntryType
    {
        MetaObject const* entry;
        QString const* name;
        NodeType* type;
    };
    static constexpr size_t kMostEntryTypes = 32;
    std::vector<EntryType> m_EntryTypes;
};

DependencyWalk::NodeType& DependencyWalk::nodeType(BaseObject const& node, QString const& name)
{
    // Runs of nodes of one type are common: the type asked for last is
    // compared first.
    if (m_LastType && m_LastTypeName->size() == name.size()
        && (m_LastTypeName->isSharedWith(name) || NodeRecord::same(*m_LastTypeName, name)))
        return *m_LastType;
    MetaObject const* const entry = node.getTypeEntry();
    if (entry) {
        for (EntryType const& known : m_EntryTypes) {
            if (known.entry == entry && NodeRecord::same(*known.name, name)) {
                m_LastTypeName = known.name;
                m_LastType = known.type;
                return *known.type;
            }
        }
    }
    auto found = m_NodeTypes.find(name);
    if (found == m_NodeTypes.end()) {
        NodeType type;
        type.facts = &m_Facts.nodeType(name);
        found = m_NodeTypes.insert(name, type);
    }
    m_LastTypeName = &found.key();
    m_LastType = &found.value();
    if (entry && m_EntryTypes.size() < kMostEntryTypes)
        m_EntryTypes.push_back(EntryType{entry, m_LastTypeName, m_LastType});
    return found.value();
}

void DependencyWalk::insertType(QSet<QString>& names, QString const& name)
{
    Facts::TypeName const& info = m_Facts.typeName(name);
    if (info.enumeration)
        names.insert(info.enumerationType);
    names.insert(name);
}

void DependencyWalk::visit(BaseObject& node, QString const* typeText)
{
    QString const& nodeTypeName = node.getTypeName();
    NodeType& walked = nodeType(node, nodeTypeName);
    Facts::NodeType const& type = *walked.facts;
    // Once a node of a type has been visited, the type's name is in a set,
    // so the sets need not be asked again.
    bool const wasVisited = walked.visited;
    walked.visited = true;
    if (!type.known) {
        if (!wasVisited && !known(nodeTypeName)) {
            m_HeaderNames.insert(nodeTypeName);
            m_SourceNames.insert(nodeTypeName);
        }
        return;
    }
    QSet<QString>& names = type.function ? m_SourceNames : m_HeaderNames;

    // The value type a node was given: the run's text where it read it
    // already, referred to, not copied.
    QString read;
    QString const* given = &read;
    if (type.valueTypeProperty) {
        if (typeText && NodeRecord::same(*type.valueTypeProperty, kTypeProperty))
            given = typeText;
        else
            read = node.getPropertyText(*type.valueTypeProperty);
    }
    QString const& valueType = *given;
    auto typeOf = [&](Facts::Property const& property) -> QString const& {
        return property.followsValueType ? m_Facts.standardized(valueType) : property.type;
    };

    // The sets only grow: what a node of this type with this value type
    // adds beyond its library references, an earlier one added already.
    ValueTypeUse const* use = nullptr;
    for (ValueTypeUse const& seen : qAsConst(walked.uses)) {
        if (NodeRecord::same(seen.valueType, valueType)) {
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
            for (Facts::Property const& property : qAsConst(type.properties)) {
                QString const& propertyType = typeOf(property);
                if (!names.contains(propertyType))
                    insertType(names, propertyType);
            }
            names.insert(nodeTypeName);
        }

        ValueTypeUse added;
        added.valueType = valueType;
        for (int i = 0; i < type.properties.size(); ++i) {
            Facts::Property const& property = type.properties.at(i);
            bool const reference = property.followsValueType ? m_Facts.typeName(typeOf(property)).libraryReference
                                                             : property.libraryReference;
            if (reference)
                added.references.append(i);
        }
        walked.uses.append(added);
        use = &walked.uses.constLast();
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
    DependencyWalk walk(*m_DependencyFacts, headerNames, sourceNames);
    document->iterateNodes([&walk](QSharedPointer<BaseObject> node) { walk.visit(*node); });
}

class LogicCodesmith::IncludeWalk : public GenerationRun::IncludeCollector
{
public:
    explicit IncludeWalk(LogicCodesmith const& codesmith)
        : m_Codesmith(codesmith)
        , m_Walk(*codesmith.m_DependencyFacts, m_HeaderNames, m_SourceNames)
    { }

    void visit(BaseObject& node, QString const* typeText) override { m_Walk.visit(node, typeText); }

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
    m_DependencyFacts->checkCatalogue();
    for (QString const& name : names) {
        QString const& include = m_DependencyFacts->include(name);
        if (!include.isEmpty())
            files.insert(include);
    }
}
