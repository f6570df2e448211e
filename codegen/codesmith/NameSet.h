#pragma once

#include <QString>
#include <QStringView>

#include <cstring>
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
        m_Characters.reserve(14 * static_cast<size_t>(count));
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
                slot.offset = static_cast<int>(m_Characters.size());
                // The length first, in two units, then the characters.
                int const size = static_cast<int>(name.size());
                ushort const* const units = reinterpret_cast<ushort const*>(name.data());
                m_Characters.push_back(static_cast<ushort>(size & 0xffff));
                m_Characters.push_back(static_cast<ushort>(size >> 16));
                m_Characters.insert(m_Characters.end(), units, units + size);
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
        ushort const* stored = m_Characters.data() + slot.offset;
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

    // Plain vectors: a lookup asks them nothing about sharing.
    std::vector<Slot> m_Slots;
    // The UTF-16 units of every name, one name after another.
    std::vector<ushort> m_Characters;
    int m_Count = 0;
};
