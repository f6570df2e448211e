#pragma once

#include "EntryIterator.h"
#include "PropertyValue.h"

#include <QString>
#include <QtEndian>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

// The stored properties of one object, by name. An object stores a handful
// of properties, and objects are made by the hundred thousand when a document
// loads: one sorted array per object costs one allocation where a hash costs
// one per property and more as it grows, and a binary search over a few names
// is as quick as hashing one. Iteration runs in the map's own order (names by
// length, then by their characters), which means nothing to callers.
//
// The interface is the part of QHash that the object model uses.
class PropertyMap
{
    struct Entry
    {
        QString key;
        // The key's place in the order (orderOf), kept beside it so that a
        // search mostly decides without reading the key's characters.
        quint64 order;
        PropertyValue value;
    };
    using Storage = std::vector<Entry>;

public:
    using iterator = EntryIterator<Storage::iterator, QString, PropertyValue>;
    using const_iterator = EntryIterator<Storage::const_iterator, QString, PropertyValue const>;

    iterator begin() { return iterator(m_Entries.begin()); }
    iterator end() { return iterator(m_Entries.end()); }
    const_iterator begin() const { return const_iterator(m_Entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_Entries.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    int size() const { return static_cast<int>(m_Entries.size()); }
    int count() const { return size(); }
    bool isEmpty() const { return m_Entries.empty(); }
    void clear() { m_Entries.clear(); }

    iterator find(QString const& key)
    {
        quint64 const order = orderOf(key);
        auto it = lowerBound(key, order);
        return iterator(it != m_Entries.end() && same(*it, key, order) ? it : m_Entries.end());
    }
    const_iterator find(QString const& key) const { return constFind(key); }
    const_iterator constFind(QString const& key) const
    {
        quint64 const order = orderOf(key);
        auto it = const_cast<PropertyMap*>(this)->lowerBound(key, order);
        return const_iterator(it != m_Entries.end() && same(*it, key, order) ? it : m_Entries.cend());
    }
    bool contains(QString const& key) const { return constFind(key) != constEnd(); }

    // Stores the value under the key, replacing what was stored.
    iterator insert(QString const& key, PropertyValue const& value)
    {
        quint64 const order = orderOf(key);
        auto it = lowerBound(key, order);
        if (it != m_Entries.end() && same(*it, key, order)) {
            it->value = value;
            return iterator(it);
        }
        if (m_Entries.capacity() == 0) {
            m_Entries.reserve(kInitialCapacity);
            it = m_Entries.begin();
        }
        return iterator(m_Entries.insert(it, Entry{key, order, value}));
    }

    // The value of a key; a missing key is entered with an empty value.
    PropertyValue& operator[](QString const& key)
    {
        auto it = find(key);
        return (it != end() ? it : insert(key, PropertyValue())).value();
    }

    int remove(QString const& key)
    {
        auto it = find(key);
        if (it == end())
            return 0;
        m_Entries.erase(it.base());
        return 1;
    }

    QStringList keys() const
    {
        QStringList result;
        result.reserve(size());
        for (Entry const& entry : m_Entries)
            result.append(entry.key);
        return result;
    }

private:
    // Room for the built-in properties and a few more, so that most objects
    // never grow their array.
    static constexpr size_t kInitialCapacity = 8;

    // Names order by length first, most comparisons end there, then by the
    // bytes of their characters: any strict order will do. The length and
    // the first four bytes, as one number, give that order up to names that
    // share those; only then are the characters compared.
    static quint64 orderOf(QString const& key)
    {
        // The first bytes read as a big-endian number order as memcmp does.
        quint32 head = 0;
        if (key.size() >= 2) {
            std::memcpy(&head, key.constData(), sizeof head);
            head = qFromBigEndian(head);
        } else if (key.size() == 1) {
            quint16 first = 0;
            std::memcpy(&first, key.constData(), sizeof first);
            head = static_cast<quint32>(qFromBigEndian(first)) << 16;
        }
        return static_cast<quint64>(static_cast<quint32>(key.size())) << 32 | head;
    }

    static int compareCharacters(QString const& a, QString const& b)
    {
        if (a.constData() == b.constData())
            return 0;
        return std::memcmp(a.constData(), b.constData(), sizeof(QChar) * static_cast<size_t>(a.size()));
    }

    // Equality of names, given the key's order: names of at most two
    // characters are whole in their order.
    static bool same(Entry const& entry, QString const& key, quint64 order)
    {
        return entry.order == order && (key.size() <= 2 || compareCharacters(entry.key, key) == 0);
    }

    Storage::iterator lowerBound(QString const& key, quint64 order)
    {
        return std::lower_bound(m_Entries.begin(), m_Entries.end(), key, [order](Entry const& entry, QString const& k) {
            if (entry.order != order)
                return entry.order < order;
            return k.size() > 2 && compareCharacters(entry.key, k) < 0;
        });
    }

    Storage m_Entries;
};
