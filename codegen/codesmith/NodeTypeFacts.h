#pragma once

#include "NodeRecord.h"
#include "PropertyDefaultTexts.h"
#include "RecentTexts.h"
#include "TextKeyedCache.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <array>
#include <typeinfo>

class BaseObject;
class MetaLibrary;
struct MetaFunction;
struct MetaLogicObject;
struct MetaObject;

// What generations learn of the catalogue's node types and of the type texts
// nodes carry: what kind of node a type makes, its built-in tag, which of
// its properties may render as words, what the properties its nodes do not
// store read as, whether a text is a type text and how it reads
// standardized. Generating a document asks the same of the same few
// types as the generation before, so the answers are kept while the
// catalogue answers every name as before (its stamp is the same). The
// codesmith owns one and lends it to every generation it runs; a generation
// without one makes its own. One generation uses it at a time.
class NodeTypeFacts
{
public:
    // A property of a type that may render as a word (an enumeration value,
    // a library function name).
    struct Candidate
    {
        QString name;
        // The node property whose text is the property's type, or null
        // where the declared type holds.
        QString const* typeProperty = nullptr;
        // Whether the declared type may render as a word.
        bool word = false;
    };

    // What a node type is.
    struct Type
    {
        // The type, kept here for the records that refer to it.
        QSharedPointer<MetaObject const> meta;
        NodeRecord::Kind kind = NodeRecord::OtherNode;
        MetaLogicObject const* logic = nullptr;
        MetaFunction const* function = nullptr;
        bool actorType = false;
        bool updateFunction = false;
        bool renderFunction = false;
        bool hasValueType = false;
        // The built-in tag of the type name last seen with this type.
        bool tagKnown = false;
        QString tagTypeName;
        NodeRecord::TypeTag tag = NodeRecord::OtherType;
        // Whether nodes of the class last seen with this type are widgets
        // (GenerationState works it out): a type's nodes are of one class.
        std::type_info const* nodeClass = nullptr;
        bool widget = false;
        // candidatesOf, once worked out.
        bool candidatesKnown = false;
        QVector<Candidate> candidates;
    };

    // `catalogue` may be null: no type is a word type then.
    explicit NodeTypeFacts(MetaLibrary const* catalogue);

    // Readies the facts for a generation: what was learnt of the catalogue
    // goes if it changed since, and so do the types of the generation
    // before that are no catalogue entries (the stand-in types of nodes
    // whose type the catalogue does not know, made anew for each). Asked
    // before a generation, never during one: its records refer to the types.
    void startGeneration();

    // The type of a node, learnt when first asked; it stays where it is at
    // least until the next generation starts.
    Type& typeOf(BaseObject const& node);
    // The type learnt for a type a record refers to, or null.
    Type* find(MetaObject const* meta);
    // The properties of a type that may render as words.
    QVector<Candidate> const& candidatesOf(Type& type)
    {
        return type.candidatesKnown ? type.candidates : learnCandidates(type);
    }
    // Whether values of a value type text as a node holds it may render as
    // words: the text standardized names an enumeration with a value that
    // reads like an identifier, or a type edited as a library function
    // reference.
    bool isWordTypeText(QString const& text);
    // isTypeText, worked out once per text.
    bool isTypeText(QString const& text);
    // MetaVariable::standardizeType, worked out once per text.
    QString const& standardized(QString const& type);
    // What node properties read as where nodes do not store them.
    PropertyDefaultTexts& defaultTexts() { return m_DefaultTexts; }
    // Whether a text begins as an identifier does: with a letter or '_'.
    static bool startsLikeIdentifier(QString const& text);

private:
    Type learn(QSharedPointer<MetaObject const> const& meta) const;
    QVector<Candidate> const& learnCandidates(Type& type);
    // Whether values of a standardized type may render as words, where the
    // answer is kept.
    bool const& wordTypeAnswer(QString const& type);

    MetaLibrary const* m_Catalogue;
    quint64 m_Stamp = 0;
    // The catalogue's entries, kept while its stamp is the same; the hash
    // keeps each value where it is as it grows.
    QHash<MetaObject const*, Type> m_Types;
    // The other types of the current generation.
    QHash<MetaObject const*, Type> m_StandIns;
    // The catalogue entries asked about lately, by where they lie: a table
    // of a few places in front of the hash, most nodes being of a few types.
    struct RecentType
    {
        MetaObject const* entry = nullptr;
        Type* type = nullptr;
    };
    std::array<RecentType, 16> m_RecentTypes;
    static size_t placeOf(MetaObject const* entry);
    TextKeyedCache<bool> m_WordTypes;
    // Neither asks the catalogue: kept through its changes. None of the
    // three text caches is kept without end (`m_TextsKept` counts their
    // texts).
    TextKeyedCache<bool> m_TypeTexts;
    TextKeyedCache<QString> m_Standardized;
    int m_TextsKept = 0;
    // Emptied when the catalogue changed.
    PropertyDefaultTexts m_DefaultTexts;
    // The texts asked about lately, in front of the caches above.
    RecentTexts<bool> m_RecentTypeTexts;
    RecentTexts<bool> m_RecentWordTypeTexts;
    RecentTexts<QString> m_RecentStandardized;
};
