#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVector>

// The set of names a generation has taken. Names are only ever added and
// asked for, thousands per generation, so they live in one open-addressed
// table instead of a node per name.
class NameSet
{
public:
    NameSet() { m_Slots.resize(64); }

    void reserve(int count)
    {
        int capacity = m_Slots.size();
        while (capacity < 2 * count)
            capacity *= 2;
        if (capacity != m_Slots.size())
            rehash(capacity);
    }

    bool contains(QString const& name) const { return contains(QStringView(name)); }
    bool contains(QStringView name) const
    {
        uint const hash = qHash(name);
        int const mask = m_Slots.size() - 1;
        for (int i = static_cast<int>(hash) & mask;; i = (i + 1) & mask) {
            Slot const& slot = m_Slots.at(i);
            if (slot.name.isNull())
                return false;
            if (slot.hash == hash && slot.name == name)
                return true;
        }
    }

    void insert(QString const& name)
    {
        if (2 * (m_Count + 1) > m_Slots.size())
            rehash(2 * m_Slots.size());
        uint const hash = qHash(name);
        int const mask = m_Slots.size() - 1;
        for (int i = static_cast<int>(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_Slots[i];
            if (slot.name.isNull()) {
                // A null string marks a free slot; the empty name is kept
                // as a non-null empty string.
                slot.name = name.isNull() ? QString(QLatin1String("")) : name;
                slot.hash = hash;
                ++m_Count;
                return;
            }
            if (slot.hash == hash && slot.name == name)
                return;
        }
    }

    // Inserts the name unless it is there already; true when it was added.
    bool tryInsert(QStringView name)
    {
        if (2 * (m_Count + 1) > m_Slots.size())
            rehash(2 * m_Slots.size());
        uint const hash = qHash(name);
        int const mask = m_Slots.size() - 1;
        for (int i = static_cast<int>(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_Slots[i];
            if (slot.name.isNull()) {
                slot.name = name.isNull() ? QString(QLatin1String("")) : name.toString();
                slot.hash = hash;
                ++m_Count;
                return true;
            }
            if (slot.hash == hash && slot.name == name)
                return false;
        }
    }

    int size() const { return m_Count; }

private:
    struct Slot
    {
        QString name;
        uint hash = 0;
    };

    void rehash(int capacity)
    {
        QVector<Slot> old;
        old.swap(m_Slots);
        m_Slots.resize(capacity);
        int const mask = capacity - 1;
        for (Slot& slot : old) {
            if (slot.name.isNull())
                continue;
            int i = static_cast<int>(slot.hash) & mask;
            while (!m_Slots.at(i).name.isNull())
                i = (i + 1) & mask;
            m_Slots[i] = std::move(slot);
        }
    }

    QVector<Slot> m_Slots;
    int m_Count = 0;
};
