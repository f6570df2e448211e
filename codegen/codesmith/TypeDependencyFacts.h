#pragma once

#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class MetaLibrary;
struct MetaObject;

// What the dependency walk learns of the catalogue: what it needs of each
// node type and type name it met, standardized type texts, and the include
// file of each name. Generating a document asks the same questions as the
// generation before, so the answers are kept from one walk to the next while
// the catalogue answers every name as before (its stamp is the same). The
// codesmith owns one, which every walk it runs adds to.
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

    explicit TypeDependencyFacts(MetaLibrary const* catalogue)
        : m_Catalogue(catalogue)
    { }

    // Forgets everything learnt when the catalogue changed since. Asked
    // before a walk, never during one: the answers a walk holds would go.
    void checkCatalogue();

    // Answers stay where they are while entries are only added.
    NodeType const& nodeType(QString const& name);
    TypeName const& typeName(QString const& name);
    QString const& standardized(QString const& type);
    QString const& include(QString const& name);

private:
    MetaLibrary const* m_Catalogue;
    quint64 m_Stamp = 0;
    QHash<QString, NodeType> m_NodeTypes;
    QHash<QString, TypeName> m_TypeNames;
    // Standardizing does not ask the catalogue: kept through its changes.
    QHash<QString, QString> m_Standardized;
    QHash<QString, QString> m_Includes;
};
