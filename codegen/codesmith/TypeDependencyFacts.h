#pragma once

#include "NodeRecord.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>
#include <unordered_map>
#include <vector>

class MetaLibrary;
struct MetaObject;

// What the dependency walk learns of the catalogue: what it needs of each
// node type and type name it met, standardized type texts, and the include
// file of each name. Generating a document asks the same questions as the
// generation before, so the answers are kept from one walk to the next while
// the catalogue answers every name as before (its stamp is the same). The
// codesmith owns one, which every walk it runs adds to; one walk runs at a
// time.
//
// Beyond the answers, it keeps what the first node of a type with a value
// type adds to the sets of names, ready to be added again: each generation
// runs down that list instead of asking for the answers again and hashing
// every name into its sets.
class TypeDependencyFacts
{
public:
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

    // What the walk needs of one node type.
    struct NodeType
    {
        bool known = false;
        bool function = false;
        QString returnType;
        // The node property holding the value type, or null.
        QString const* valueTypeProperty = nullptr;
        // That property is `_type`, whose text the run may have read.
        bool valueTypeIsTypeProperty = false;
        QVector<Property> properties;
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

    // A name a walk may add to its sets, held once: a walk that keeps its
    // sets here marks the names it added instead of hashing them.
    struct Name
    {
        QString text;
        // The walk that last added the name to its header's and its
        // source's set.
        quint64 inHeader = 0;
        quint64 inSource = 0;
        bool includeKnown = false;
        QString include;
    };

    // One addition to a set: `name`, unless `unlessPresent` is in the set
    // already.
    struct Step
    {
        Name* name;
        Name const* unlessPresent;
    };

    // Nodes of one type met with one value type.
    struct Use
    {
        QString valueType;
        // The value type, and an enumeration's value type.
        std::vector<Step> valueTypeSteps;
        // What the type itself needs, added for the first node of the type
        // in a walk unless the type's name is in a set already: its return
        // type, its properties' types (a property that follows the value
        // type taking this one) and its name.
        std::vector<Step> typeSteps;
        // The properties (indices) that may name library functions.
        std::vector<int> references;
        // The walk that last met nodes of the type with this value type.
        quint64 walk = 0;
    };

    // A node type as the walks meet it.
    struct NodeKind
    {
        Name* name = nullptr;
        NodeType type;
        // The value types its nodes were met with; held where they are.
        std::vector<std::unique_ptr<Use>> uses;
        // The one asked for last: nodes of a type mostly share a value
        // type.
        Use* lastUse = nullptr;
        // The walk that last met a node of the type.
        quint64 walk = 0;
    };

    explicit TypeDependencyFacts(MetaLibrary const* catalogue)
        : m_Catalogue(catalogue)
    { }

    // Forgets everything learnt when the catalogue changed since. Asked
    // before a walk, never during one: the answers a walk holds would go.
    void checkCatalogue();
    // Checks the catalogue and returns the number of the walk that starts.
    quint64 beginWalk();

    // Answers stay where they are while entries are only added.
    NodeKind& nodeKind(QString const& name);
    // The nodes of `kind` with `valueType`.
    Use& use(NodeKind& kind, QString const& valueType)
    {
        if (kind.lastUse && NodeRecord::same(kind.lastUse->valueType, valueType))
            return *kind.lastUse;
        return findUse(kind, valueType);
    }
    Name& name(QString const& text);
    TypeName const& typeName(QString const& name);
    QString const& standardized(QString const& type);
    QString const& include(Name& name);

    // The node types met lately, by their catalogue entries: a document's
    // few types are told apart by the entry's address and one comparison
    // of the name, not by hashing the name at every change of type. Types
    // the catalogue does not know are hashed.
    struct EntryKind
    {
        MetaObject const* entry;
        NodeKind* kind;
    };
    std::vector<EntryKind> const& entryKinds() const { return m_EntryKinds; }
    void addEntryKind(MetaObject const* entry, NodeKind& kind);

private:
    Use& findUse(NodeKind& kind, QString const& valueType);
    NodeType makeNodeType(QString const& name);
    // Adds the steps that add `type` and an enumeration's value type.
    void addTypeSteps(std::vector<Step>& steps, QString const& type, bool unlessPresent);

    MetaLibrary const* m_Catalogue;
    quint64 m_Stamp = 0;
    quint64 m_Walks = 0;
    struct TextHash
    {
        size_t operator()(QString const& text) const { return qHash(text); }
    };
    std::unordered_map<QString, NodeKind, TextHash> m_NodeKinds;
    QHash<QString, TypeName> m_TypeNames;
    QHash<QString, Name> m_Names;
    std::vector<EntryKind> m_EntryKinds;
    // Standardizing does not ask the catalogue: kept through its changes.
    QHash<QString, QString> m_Standardized;
};
