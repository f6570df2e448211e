#pragma once

#include "NodeRecord.h"

#include <EntryIterator.h>

#include <QSharedPointer>

#include <cstdint>
#include <utility>
#include <vector>

class BaseObject;

// The records of one generation, in the order their nodes were first met,
// found by node. A generation knows how many nodes it records before it
// starts (reserve), so the records are laid out once and never move: the
// emitters hold on to them by reference. A record is found through a small
// open-addressed table of node addresses.
//
// The map refers to each node where the caller keeps it (the document, which
// is not changed while it is generated, or the generation's own list) and
// takes no reference of its own: taking one and giving it back again would
// be two more visits to every node's shared count, the last of them at the
// end of the generation, when a large document's nodes have left the cache
// long ago. The node must therefore stay where it is while the map is used.
class NodeRecordMap
{
    struct Entry
    {
        // The node, for the search; and where it is kept.
        BaseObject const* object = nullptr;
        QSharedPointer<BaseObject> const* held = nullptr;
        NodeRecord value;
    };
    using Storage = std::vector<Entry>;

    // A place among the entries, the index of one or a place in a list of
    // indices, that shows its entry's node as the shared pointer it is kept
    // by.
    template <class Place, class E, class V>
    struct Position
    {
        E* entries = nullptr;
        Place at{};

        static int indexAt(int place) { return place; }
        static int indexAt(std::vector<int>::const_iterator place) { return *place; }
        QSharedPointer<BaseObject> const& key() const { return *entries[indexAt(at)].held; }
        V& value() const { return entries[indexAt(at)].value; }
        Position& operator++()
        {
            ++at;
            return *this;
        }
        Position& operator--()
        {
            --at;
            return *this;
        }
        bool operator==(Position const& other) const { return at == other.at; }
        Position() = default;
        Position(E* first, Place place)
            : entries(first)
            , at(place)
        { }
        // The mutable place converts to the constant one.
        template <class OtherE, class OtherV>
        Position(Position<Place, OtherE, OtherV> const& other)
            : entries(other.entries)
            , at(other.at)
        { }
    };

public:
    using iterator = EntryIterator<Position<int, Entry, NodeRecord>, QSharedPointer<BaseObject>, NodeRecord>;
    using const_iterator
        = EntryIterator<Position<int, Entry const, NodeRecord const>, QSharedPointer<BaseObject>, NodeRecord const>;

    // Room for `count` records; records are only added within it.
    void reserve(int count)
    {
        m_Entries.reserve(static_cast<size_t>(count));
        size_t buckets = 16;
        while (buckets < 2 * static_cast<size_t>(count))
            buckets *= 2;
        m_Slots.assign(buckets, -1);
    }

    int size() const { return static_cast<int>(m_Entries.size()); }

    // The records of some of the nodes, in record order, walked as the map
    // itself is.
    using part_iterator = EntryIterator<Position<std::vector<int>::const_iterator, Entry const, NodeRecord const>,
        QSharedPointer<BaseObject>, NodeRecord const>;
    class Part
    {
    public:
        part_iterator begin() const { return part_iterator({m_Entries, m_Indices.cbegin()}); }
        part_iterator end() const { return part_iterator({m_Entries, m_Indices.cend()}); }

    private:
        friend class NodeRecordMap;
        Part(Entry const* entries, std::vector<int> const& indices)
            : m_Entries(entries)
            , m_Indices(indices)
        { }
        Entry const* m_Entries;
        std::vector<int> const& m_Indices;
    };
    // The records of the instance and function nodes, which the record
    // pass notes (noteInstanceOrFunction): the few records that several
    // walks look for alone. A walk over every record for each would go back
    // to all the records of a large document again and again.
    Part instancesAndFunctions() const { return Part(m_Entries.data(), m_InstancesAndFunctions); }
    void noteInstanceOrFunction(NodeRecord const& record) { m_InstancesAndFunctions.push_back(indexOfRecord(record)); }
    bool contains(QSharedPointer<BaseObject> const& node) const { return indexOf(node.data()) >= 0; }

    iterator begin() { return iterator({m_Entries.data(), 0}); }
    iterator end() { return iterator({m_Entries.data(), size()}); }
    const_iterator begin() const { return const_iterator({m_Entries.data(), 0}); }
    const_iterator end() const { return const_iterator({m_Entries.data(), size()}); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    iterator find(QSharedPointer<BaseObject> const& node)
    {
        int const index = indexOf(node.data());
        return index < 0 ? end() : iterator({m_Entries.data(), index});
    }
    const_iterator find(QSharedPointer<BaseObject> const& node) const
    {
        int const index = indexOf(node.data());
        return index < 0 ? end() : const_iterator({m_Entries.data(), index});
    }
    // The record of a node, or null.
    NodeRecord const* recordOf(BaseObject const* node) const
    {
        int const index = indexOf(node);
        return index < 0 ? nullptr : &m_Entries[static_cast<size_t>(index)].value;
    }
    // The node of a record of this map, where it is kept.
    QSharedPointer<BaseObject> const& keyOf(NodeRecord const& record) const
    {
        return *m_Entries[static_cast<size_t>(indexOfRecord(record))].held;
    }
    // Where the node is kept, and its record; both null when the node has
    // none.
    std::pair<QSharedPointer<BaseObject> const*, NodeRecord*> locate(BaseObject const* node)
    {
        int const index = indexOf(node);
        if (index < 0)
            return {nullptr, nullptr};
        Entry& entry = m_Entries[static_cast<size_t>(index)];
        return {entry.held, &entry.value};
    }

    // The record of a node, added empty when missing; the map refers to the
    // node where `node` keeps it from then on. Adding beyond the reserved
    // room is a programming error: records would move.
    NodeRecord& operator[](QSharedPointer<BaseObject> const& node) { return *add(node).first; }
    // The same, and whether the record was added now: one search where
    // contains and operator[] make two.
    std::pair<NodeRecord*, bool> add(QSharedPointer<BaseObject> const& node)
    {
        if (m_Slots.empty())
            reserve(0);
        size_t const mask = m_Slots.size() - 1;
        for (size_t i = slotOf(node.data()) & mask;; i = (i + 1) & mask) {
            int const index = m_Slots[i];
            if (index < 0) {
                Q_ASSERT_X(m_Entries.size() < m_Entries.capacity(), "NodeRecordMap", "more records than reserved");
                m_Slots[i] = static_cast<int>(m_Entries.size());
                // Made in place: a record is large.
                m_Entries.emplace_back();
                m_Entries.back().object = node.data();
                m_Entries.back().held = &node;
                if (2 * m_Entries.size() > m_Slots.size())
                    grow();
                return {&m_Entries.back().value, true};
            }
            if (m_Entries[static_cast<size_t>(index)].object == node.data())
                return {&m_Entries[static_cast<size_t>(index)].value, false};
        }
    }

private:
    int indexOfRecord(NodeRecord const& record) const
    {
        auto const address = reinterpret_cast<std::uintptr_t>(&record);
        auto const first = reinterpret_cast<std::uintptr_t>(m_Entries.data());
        Q_ASSERT(address >= first && address < first + m_Entries.size() * sizeof(Entry));
        return static_cast<int>((address - first) / sizeof(Entry));
    }

    static size_t slotOf(BaseObject const* node)
    {
        auto const address = reinterpret_cast<std::uintptr_t>(node);
        return static_cast<size_t>(address >> 4 ^ address >> 13);
    }

    int indexOf(BaseObject const* node) const
    {
        if (m_Slots.empty() || !node)
            return -1;
        size_t const mask = m_Slots.size() - 1;
        for (size_t i = slotOf(node) & mask;; i = (i + 1) & mask) {
            int const index = m_Slots[i];
            if (index < 0 || m_Entries[static_cast<size_t>(index)].object == node)
                return index;
        }
    }

    void grow()
    {
        std::vector<int> buckets(2 * m_Slots.size(), -1);
        size_t const mask = buckets.size() - 1;
        for (size_t index = 0; index < m_Entries.size(); ++index) {
            size_t i = slotOf(m_Entries[index].object) & mask;
            while (buckets[i] >= 0)
                i = (i + 1) & mask;
            buckets[i] = static_cast<int>(index);
        }
        m_Slots.swap(buckets);
    }

    Storage m_Entries;
    std::vector<int> m_Slots;
    std::vector<int> m_InstancesAndFunctions;
};
