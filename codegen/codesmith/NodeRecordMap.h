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
class NodeRecordMap
{
    struct Entry
    {
        QSharedPointer<BaseObject> key;
        NodeRecord value;
    };
    using Storage = std::vector<Entry>;

public:
    using iterator = EntryIterator<Storage::iterator, QSharedPointer<BaseObject>, NodeRecord>;
    using const_iterator = EntryIterator<Storage::const_iterator, QSharedPointer<BaseObject>, NodeRecord const>;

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
    bool contains(QSharedPointer<BaseObject> const& node) const { return indexOf(node.data()) >= 0; }

    iterator begin() { return iterator(m_Entries.begin()); }
    iterator end() { return iterator(m_Entries.end()); }
    const_iterator begin() const { return const_iterator(m_Entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_Entries.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    iterator find(QSharedPointer<BaseObject> const& node)
    {
        int const index = indexOf(node.data());
        return index < 0 ? end() : iterator(m_Entries.begin() + index);
    }
    const_iterator find(QSharedPointer<BaseObject> const& node) const
    {
        int const index = indexOf(node.data());
        return index < 0 ? end() : const_iterator(m_Entries.cbegin() + index);
    }
    // The record of a node, or null.
    NodeRecord const* recordOf(BaseObject const* node) const
    {
        int const index = indexOf(node);
        return index < 0 ? nullptr : &m_Entries[static_cast<size_t>(index)].value;
    }
    // The record of the node held at `place` when `place` is one of this
    // map's own keys, else null. The emitters mostly hand on the map's keys
    // and the wires' ends, which refer to them, so most records are found
    // from where their node is held, without a search.
    NodeRecord const* recordAtKey(QSharedPointer<BaseObject> const* place) const
    {
        auto const address = reinterpret_cast<std::uintptr_t>(place);
        auto const first = reinterpret_cast<std::uintptr_t>(m_Entries.data());
        if (address < first || address >= first + m_Entries.size() * sizeof(Entry))
            return nullptr;
        Entry const& entry = m_Entries[(address - first) / sizeof(Entry)];
        return &entry.key == place ? &entry.value : nullptr;
    }
    // The node of a record of this map, as the map holds it.
    QSharedPointer<BaseObject> const& keyOf(NodeRecord const& record) const
    {
        auto const address = reinterpret_cast<std::uintptr_t>(&record);
        auto const first = reinterpret_cast<std::uintptr_t>(m_Entries.data());
        Q_ASSERT(address >= first && address < first + m_Entries.size() * sizeof(Entry));
        return m_Entries[(address - first) / sizeof(Entry)].key;
    }
    // The node's own shared pointer, as the map holds it, and its record;
    // both null when the node has none.
    std::pair<QSharedPointer<BaseObject> const*, NodeRecord*> locate(BaseObject const* node)
    {
        int const index = indexOf(node);
        if (index < 0)
            return {nullptr, nullptr};
        Entry& entry = m_Entries[static_cast<size_t>(index)];
        return {&entry.key, &entry.value};
    }

    // The record of a node, added empty when missing. Adding beyond the
    // reserved room is a programming error: records would move.
    NodeRecord& operator[](QSharedPointer<BaseObject> const& node)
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
                m_Entries.back().key = node;
                if (2 * m_Entries.size() > m_Slots.size())
                    grow();
                return m_Entries.back().value;
            }
            if (m_Entries[static_cast<size_t>(index)].key.data() == node.data())
                return m_Entries[static_cast<size_t>(index)].value;
        }
    }

private:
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
            if (index < 0 || m_Entries[static_cast<size_t>(index)].key.data() == node)
                return index;
        }
    }

    void grow()
    {
        std::vector<int> buckets(2 * m_Slots.size(), -1);
        size_t const mask = buckets.size() - 1;
        for (size_t index = 0; index < m_Entries.size(); ++index) {
            size_t i = slotOf(m_Entries[index].key.data()) & mask;
            while (buckets[i] >= 0)
                i = (i + 1) & mask;
            buckets[i] = static_cast<int>(index);
        }
        m_Slots.swap(buckets);
    }

    Storage m_Entries;
    std::vector<int> m_Slots;
};
