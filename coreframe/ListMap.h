#pragma once

#include <QHash>
#include <QList>

#include <deque>
#include <iterator>
#include <utility>

// A map that keeps its keys in the order they were first inserted. Lookups go
// by key; iteration goes by insertion order. Entries live in a deque, so a
// reference to a value stays valid while further keys are inserted, and a
// copy owns entries of its own.
template <class K, class V>
class ListMap
{
    struct Entry
    {
        K key;
        V value;
    };
    using Storage = std::deque<Entry>;

public:
    // Returned by value() for a key the map does not hold.
    V defaultValue{};

    class const_iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = V;
        using difference_type = std::ptrdiff_t;
        using pointer = V const*;
        using reference = V const&;

        const_iterator() = default;
        explicit const_iterator(typename Storage::const_iterator it) : m_It(it) {}
        K const& key() const { return m_It->key; }
        V const& value() const { return m_It->value; }
        V const& operator*() const { return m_It->value; }
        V const* operator->() const { return &m_It->value; }
        const_iterator& operator++() { ++m_It; return *this; }
        const_iterator operator++(int) { auto copy = *this; ++m_It; return copy; }
        const_iterator& operator--() { --m_It; return *this; }
        bool operator==(const_iterator const& other) const { return m_It == other.m_It; }
        bool operator!=(const_iterator const& other) const { return m_It != other.m_It; }

    private:
        typename Storage::const_iterator m_It;
    };

    class iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = V;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        iterator() = default;
        explicit iterator(typename Storage::iterator it) : m_It(it) {}
        K const& key() const { return m_It->key; }
        V& value() const { return m_It->value; }
        V& operator*() const { return m_It->value; }
        V* operator->() const { return &m_It->value; }
        iterator& operator++() { ++m_It; return *this; }
        iterator operator++(int) { auto copy = *this; ++m_It; return copy; }
        iterator& operator--() { --m_It; return *this; }
        bool operator==(iterator const& other) const { return m_It == other.m_It; }
        bool operator!=(iterator const& other) const { return m_It != other.m_It; }
        operator const_iterator() const { return const_iterator(typename Storage::const_iterator(m_It)); }

    private:
        typename Storage::iterator m_It;
    };

    ListMap() = default;
    ListMap(ListMap const& other) = default;
    ListMap(ListMap&& other) = default;
    ListMap& operator=(ListMap const& other) = default;
    ListMap& operator=(ListMap&& other) = default;

    // The value of a key; a missing key is appended with a default value.
    V& operator[](K const& key)
    {
        auto it = m_Index.constFind(key);
        if (it != m_Index.constEnd())
            return m_Entries[static_cast<size_t>(it.value())].value;
        m_Index.insert(key, static_cast<int>(m_Entries.size()));
        m_Entries.push_back(Entry{key, V{}});
        return m_Entries.back().value;
    }

    // The value of a key, or defaultValue when the key is missing.
    V const& value(K const& key) const
    {
        auto it = m_Index.constFind(key);
        return it != m_Index.constEnd() ? m_Entries[static_cast<size_t>(it.value())].value : defaultValue;
    }

    // The insertion index of a key, or -1.
    int indexOf(K const& key) const { return m_Index.value(key, -1); }
    bool contains(K const& key) const { return m_Index.contains(key); }
    int size() const { return static_cast<int>(m_Entries.size()); }
    int count() const { return size(); }
    bool isEmpty() const { return m_Entries.empty(); }

    // The keys in insertion order.
    QList<K> keys() const
    {
        QList<K> result;
        result.reserve(size());
        for (auto const& entry : m_Entries)
            result.append(entry.key);
        return result;
    }

    void clear()
    {
        m_Entries.clear();
        m_Index.clear();
    }

    iterator begin() { return iterator(m_Entries.begin()); }
    iterator end() { return iterator(m_Entries.end()); }
    const_iterator begin() const { return const_iterator(m_Entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_Entries.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    iterator find(K const& key)
    {
        auto it = m_Index.constFind(key);
        return it == m_Index.constEnd() ? end() : iterator(m_Entries.begin() + it.value());
    }
    const_iterator find(K const& key) const
    {
        auto it = m_Index.constFind(key);
        return it == m_Index.constEnd() ? end() : const_iterator(m_Entries.cbegin() + it.value());
    }

private:
    Storage m_Entries;
    QHash<K, int> m_Index;
};
