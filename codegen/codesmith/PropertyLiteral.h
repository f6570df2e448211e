#pragma once

#include "TextKeyedCache.h"

#include <QHash>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class BaseObject;
class MetaLibrary;
struct MetaObject;
struct MetaProperty;

// The C type an object's value type property names: the property's text,
// standardized (MetaVariable::standardizeType); possibly cached.
using ValueTypeOf = std::function<QString(BaseObject const& object, QString const& typeProperty)>;

// Literals already rendered, by C type and value, for the objects of one
// generation: documents hold many nodes whose properties have the same
// values. Only values of plain kinds (numbers, truth values, texts) that
// rendered without a complaint are kept; the catalogue must not change
// while the cache is used.
class LiteralCache
{
public:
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
    struct Key
    {
        QString type;
        QVariant value;
        bool operator==(Key const& other) const;
    };
    friend uint qHash(Key const& key, uint seed);

    QHash<Key, QPair<QString, QString>> m_Literals;
    // Renderings of numbers and truth values found lately, by where the
    // type's text lies, the kind and the bits of the value: a document's
    // nodes ask for a few types over and over, with texts the generation
    // shares, so most questions are answered without hashing the type's
    // text and copying the key. Each entry holds a copy of its type's text,
    // so the characters stay where they are while it refers to them; the
    // renderings stay where the table put them.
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
    TextKeyedCache<QSharedPointer<MetaObject const>> m_Entries;
    // Per type, its names asked about; a type is asked about a few.
    QHash<MetaObject const*, std::vector<std::pair<QString, Declared>>> m_Declared;
    // The answer given last: a type's nodes are asked about one property
    // after another. The name is held, so that its characters stay where
    // they are while they identify it.
    MetaObject const* m_LastMeta = nullptr;
    QString m_LastName;
    std::vector<std::pair<QString, Declared>> const* m_LastNames = nullptr;
    size_t m_LastIndex = 0;
};

// LogicCodesmith::makeLiteral of an object's current value of a property,
// for a caller that holds the object's catalogue type (getSafeType) already
// and reads value types through its own cache: the same text, with less
// asked of the object and the catalogue. With a cache, renderings are taken
// from it and kept in it.
void makePropertyLiteral(MetaLibrary const* library, MetaObject const& meta, QSharedPointer<BaseObject> const& object,
    QString const& property, ValueTypeOf const& valueTypeOf, QString& type, QString& literal,
    LiteralCache* cache = nullptr);
