#pragma once

#include "TextKeyedCache.h"

#include <QHash>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <array>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class BaseObject;
class MetaLibrary;
struct MetaObject;
struct MetaProperty;

// The C type an object's value type property names: the property's text,
// standardized (MetaVariable::standardizeType). A reader that keeps such
// texts returns its own, which must live as long as the call that asked; one
// that makes the text puts it in `made` and returns that.
using ValueTypeOf = std::function<QString const&(BaseObject const& object, QString const& typeProperty, QString& made)>;

// Literals already rendered, by C type and value: documents hold many nodes
// whose properties have the same values, and a document is generated again
// and again with mostly the same ones. Only values of plain kinds (numbers,
// truth values, texts) that rendered without a complaint are kept. What is
// kept holds while the catalogue answers every name as before, so the
// cache is checked against it before each generation (checkCatalogue); the
// catalogue must not change while a generation uses the cache.
class LiteralCache
{
public:
    // Forgets everything kept when the catalogue is another one or has
    // changed since (its stamp differs), and when a great many renderings
    // were kept, so that a long session does not collect them without end.
    // Asked before a generation, never during one: its answers would go.
    void checkCatalogue(MetaLibrary const* library);

    // The rendering of the value as the type, or null.
    QPair<QString, QString> const* find(QString const& type, QVariant const& value) const;
    void insert(QString const& type, QVariant const& value, QString const& literalType, QString const& literal);
    // Whether values of this kind are kept.
    static bool keeps(QVariant const& value);
    // The catalogue entry of a type name (MetaLibrary::get), asked once.
    QSharedPointer<MetaObject const> const& entry(MetaLibrary const* library, QString const& type);

    // What a catalogue type says of a property name, as literals need it:
    // its description (the default description for a name the type does not
    // declare), whether it is declared, and the property whose value is its
    // type (valueTypeSource). Asked once per type and name.
    struct Declared
    {
        MetaProperty const* description = nullptr;
        bool declared = false;
        QString const* typeProperty = nullptr;
    };
    Declared const& declared(MetaObject const& meta, QString const& name);

private:
    // A rendering kept, with its type and value and their hash.
    struct Rendering
    {
        QString type;
        QVariant value;
        uint hash = 0;
        QPair<QString, QString> literal;
    };
    // The rendering of the value as the type, or null: found by reference,
    // without a copy of either.
    Rendering const* lookUp(QString const& type, QVariant const& value, uint hash) const;
    static uint hashOf(QString const& type, QVariant const& value);

    // The renderings, which stay where they are as more are added, and an
    // open-addressed table of their places by hash (-1 for a free slot),
    // at most half full.
    std::deque<Rendering> m_Renderings;
    std::vector<int> m_Places;
    // Renderings of numbers and truth values found lately, by where the
    // kept text of the type lies (keptType), the kind and the bits of the
    // value: a document's nodes ask for a few types over and over, so most
    // questions are answered without hashing the type's text and copying
    // the key. Each entry holds a copy of its type's text, so the characters
    // stay where they are while it refers to them; the renderings stay
    // where the table put them.
    struct Recent
    {
        QString type;
        int kind = QMetaType::UnknownType;
        quint64 bits = 0;
        QPair<QString, QString> const* rendering = nullptr;
    };
    static constexpr size_t kRecent = 64;
    mutable std::array<Recent, kRecent> m_Recent;
    static size_t recentSlot(QString const& type, int kind, quint64 bits);
    // The text of a type as the cache first met it. A generation shares its
    // texts of a type, but each generation has texts of its own: the kept
    // one stands for them all, so that renderings found in one generation
    // are found quickly in the next.
    QString const& keptType(QString const& type) const;
    mutable TextKeyedCache<QString> m_KeptTypes;
    TextKeyedCache<QSharedPointer<MetaObject const>> m_Entries;
    // Per type, its names asked about; a type is asked about a few. Kept
    // for one generation only (see checkCatalogue).
    QHash<MetaObject const*, std::vector<std::pair<QString, Declared>>> m_Declared;
    // The answer given last: a type's nodes are asked about one property
    // after another. The name is held, so that its characters stay where
    // they are while they identify it.
    MetaObject const* m_LastMeta = nullptr;
    QString m_LastName;
    std::vector<std::pair<QString, Declared>> const* m_LastNames = nullptr;
    size_t m_LastIndex = 0;

    // The catalogue and its stamp what is kept was learnt under.
    MetaLibrary const* m_Catalogue = nullptr;
    quint64 m_Stamp = 0;
};

// LogicCodesmith::makeLiteral of an object's current value of a property,
// for a caller that holds the object's catalogue type (getSafeType) already
// and reads value types through its own cache: the same text, with less
// asked of the object and the catalogue. With a cache, renderings are taken
// from it and kept in it.
void makePropertyLiteral(MetaLibrary const* library, MetaObject const& meta, QSharedPointer<BaseObject> const& object,
    QString const& property, ValueTypeOf const& valueTypeOf, QString& type, QString& literal,
    LiteralCache* cache = nullptr);
