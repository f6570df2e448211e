#pragma once

#include <QUuid>
#include <QtGlobal>

#include <cstring>
#include <utility>
#include <vector>

// A table from uuid to value for the hundreds of thousands of objects of a
// large document, which are entered in bulk as the document is attached.
// Open addressing with linear probing over small slots (a key and the place
// of its value), the values kept densely in the order they were entered: an
// insertion touches one slot and appends a value, where a QHash allocates a
// node per entry and reads, through its chains, nodes made long before.
//
// A reference to a value stays valid until the next insertion or removal.
template <class V>
class UuidHashTable
{
public:
    int size() const { return static_cast<int>(m_Values.size()); }
    // Entries the table holds without growing.
    int capacity() const { return static_cast<int>(m_Slots.size() * kMaxLoadPercent / 100); }
    // Makes room for `count` entries in all.
    void reserve(int count)
    {
        if (count <= capacity())
            return;
        m_Values.reserve(static_cast<size_t>(count));
        size_t slotCount = kFirstSlots;
        while (slotCount * kMaxLoadPercent / 100 < static_cast<size_t>(count))
            slotCount *= 2;
        rehash(slotCount);
    }

    V* find(QUuid const& key)
    {
        size_t const slot = findSlot(key);
        return slot == kNone ? nullptr : &m_Values[m_Slots[slot].value - 1].second;
    }
    V const* find(QUuid const& key) const { return const_cast<UuidHashTable*>(this)->find(key); }

    // Asks for the memory where the key would stand, ahead of a look-up or
    // an insertion that will want it soon.
    void prefetch(QUuid const& key) const
    {
        if (!m_Slots.empty())
            __builtin_prefetch(&m_Slots[home(key)]);
    }

    // The value of the key, entered default-made when it is missing.
    V& operator[](QUuid const& key)
    {
        if (m_Values.size() + 1 > static_cast<size_t>(capacity()))
            reserve(static_cast<int>(2 * m_Values.size() + 1));
        size_t slot = home(key);
        while (m_Slots[slot].value != 0) {
            if (m_Slots[slot].key == key)
                return m_Values[m_Slots[slot].value - 1].second;
            slot = (slot + 1) & m_Mask;
        }
        m_Values.emplace_back(key, V());
        m_Slots[slot] = Slot{key, static_cast<quint32>(m_Values.size())};
        return m_Values.back().second;
    }

    void erase(QUuid const& key)
    {
        size_t hole = findSlot(key);
        if (hole == kNone)
            return;
        // The last value takes the place of the removed one.
        size_t const place = m_Slots[hole].value - 1;
        if (place + 1 != m_Values.size()) {
            m_Values[place] = std::move(m_Values.back());
            m_Slots[findSlot(m_Values[place].first)].value = static_cast<quint32>(place + 1);
        }
        m_Values.pop_back();
        // Keys after the hole that could stand in it move back, so that no
        // search stops short of its key.
        m_Slots[hole].value = 0;
        for (size_t slot = (hole + 1) & m_Mask; m_Slots[slot].value != 0; slot = (slot + 1) & m_Mask) {
            size_t const wanted = home(m_Slots[slot].key);
            // Stays when its home lies cyclically in (hole, slot].
            bool const stays = hole < slot ? (wanted > hole && wanted <= slot) : (wanted > hole || wanted <= slot);
            if (stays)
                continue;
            m_Slots[hole] = m_Slots[slot];
            m_Slots[slot].value = 0;
            hole = slot;
        }
    }

private:
    struct Slot
    {
        QUuid key;
        // The place of the value in m_Values, from 1; 0 for an empty slot.
        quint32 value = 0;
    };

    static constexpr size_t kNone = ~size_t(0);
    static constexpr size_t kFirstSlots = 16;
    // Linear probing stays short up to about this load.
    static constexpr size_t kMaxLoadPercent = 70;

    size_t home(QUuid const& key) const
    {
        // Uuids are mostly random, but not always (made by hand, or in
        // sequence): every bit is mixed in.
        quint64 halves[2];
        std::memcpy(halves, &key, sizeof halves);
        quint64 mixed = halves[0] * 0x9E3779B97F4A7C15ull ^ halves[1];
        mixed ^= mixed >> 29;
        mixed *= 0xBF58476D1CE4E5B9ull;
        mixed ^= mixed >> 32;
        return static_cast<size_t>(mixed) & m_Mask;
    }

    size_t findSlot(QUuid const& key) const
    {
        if (m_Slots.empty())
            return kNone;
        for (size_t slot = home(key); m_Slots[slot].value != 0; slot = (slot + 1) & m_Mask) {
            if (m_Slots[slot].key == key)
                return slot;
        }
        return kNone;
    }

    void rehash(size_t slotCount)
    {
        m_Slots.assign(slotCount, Slot());
        m_Mask = slotCount - 1;
        for (size_t place = 0; place < m_Values.size(); ++place) {
            size_t slot = home(m_Values[place].first);
            while (m_Slots[slot].value != 0)
                slot = (slot + 1) & m_Mask;
            m_Slots[slot] = Slot{m_Values[place].first, static_cast<quint32>(place + 1)};
        }
    }

    std::vector<Slot> m_Slots;
    size_t m_Mask = 0;
    // Each value with its key, which finds its slot when it moves.
    std::vector<std::pair<QUuid, V>> m_Values;
};
