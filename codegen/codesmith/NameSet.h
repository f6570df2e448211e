#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// The set of names a generation has taken. Names are only ever added and
// asked for, thousands per generation, so their characters are kept one
// after another in one buffer and an open-addressed table of positions finds
// them: no string, and no node, per name.
class NameSet
{
public:
    NameSet() { m_Slots.assign(64, Slot()); }

    void reserve(int count)
    {
        size_t capacity = m_Slots.size();
        while (capacity < 2 * static_cast<size_t>(count))
            capacity *= 2;
        if (capacity != m_Slots.size())
            rehash(capacity);
        // Identifiers are short: a dozen characters each is plenty, and two
        // for the length.
        size_t const room = 14 * static_cast<size_t>(count);
        if (room > m_Room)
            growCharacters(room - m_Used);
    }

    bool contains(QString const& name) const { return contains(QStringView(name)); }
    bool contains(QStringView name) const
    {
        uint const hash = hashOf(name);
        size_t const mask = m_Slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot const& slot = m_Slots[i];
            if (slot.offset < 0)
                return false;
            if (slot.hash == hash && holds(slot, name))
                return true;
        }
    }

    void insert(QString const& name) { tryInsert(QStringView(name)); }

    // Inserts the name unless it is there already; true when it was added.
    bool tryInsert(QStringView name)
    {
        if (2 * (static_cast<size_t>(m_Count) + 1) > m_Slots.size())
            rehash(2 * m_Slots.size());
        uint const hash = hashOf(name);
        size_t const mask = m_Slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_Slots[i];
            if (slot.offset < 0) {
                slot.hash = hash;
                slot.offset = static_cast<int>(m_Used);
                // The length first, in two units, then the characters.
                size_t const size = static_cast<size_t>(name.size());
                if (m_Room - m_Used < size + 2)
                    growCharacters(size + 2);
                ushort* const out = m_Characters.get() + m_Used;
                out[0] = static_cast<ushort>(size & 0xffff);
                out[1] = static_cast<ushort>(size >> 16);
                if (size > 0)
                    std::memcpy(out + 2, name.data(), sizeof(ushort) * size);
                m_Used += size + 2;
                ++m_Count;
                return true;
            }
            if (slot.hash == hash && holds(slot, name))
                return false;
        }
    }

    int size() const { return m_Count; }

private:
    // FNV-1a over the UTF-16 units, its bits mixed at the end: names are
    // short, and the table takes the low bits.
    static uint hashOf(QStringView name)
    {
        uint hash = 2166136261u;
        for (QChar const c : name)
            hash = (hash ^ c.unicode()) * 16777619u;
        hash ^= hash >> 16;
        hash *= 0x7feb352du;
        return hash ^ hash >> 15;
    }

    // Eight bytes, so that the table of a large document stays small.
    struct Slot
    {
        uint hash = 0;
        // Where the name's length and characters begin; -1 for a free slot.
        int offset = -1;
    };

    bool holds(Slot const& slot, QStringView name) const
    {
        ushort const* stored = m_Characters.get() + slot.offset;
        int const size = stored[0] | stored[1] << 16;
        return size == name.size()
            && std::memcmp(stored + 2, name.data(), sizeof(ushort) * static_cast<size_t>(size)) == 0;
    }

    void rehash(size_t capacity)
    {
        std::vector<Slot> old;
        old.swap(m_Slots);
        m_Slots.assign(capacity, Slot());
        size_t const mask = capacity - 1;
        for (Slot const& slot : old) {
            if (slot.offset < 0)
                continue;
            size_t i = slot.hash & mask;
            while (m_Slots[i].offset >= 0)
                i = (i + 1) & mask;
            m_Slots[i] = slot;
        }
    }

    // Room for `length` more units at least, and as many again as there are.
    void growCharacters(size_t length)
    {
        size_t const room = std::max(2 * m_Room, m_Used + std::max(length, kLeastRoom));
        std::unique_ptr<ushort[]> grown(new ushort[room]);
        if (m_Used > 0)
            std::memcpy(grown.get(), m_Characters.get(), sizeof(ushort) * m_Used);
        m_Characters = std::move(grown);
        m_Room = room;
    }

    static constexpr size_t kLeastRoom = 256;

    // A plain vector: a lookup asks it nothing about sharing.
    std::vector<Slot> m_Slots;
    // The UTF-16 units of every name, one name after another: `m_Used` of
    // `m_Room`, written in place, as names are added one at a time.
    std::unique_ptr<ushort[]> m_Characters;
    size_t m_Used = 0;
    size_t m_Room = 0;
    int m_Count = 0;
};
