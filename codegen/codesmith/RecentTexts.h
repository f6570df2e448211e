#pragma once

#include "NodeRecord.h"

#include <QString>

#include <array>
#include <cstddef>

// The answers for the last few texts asked about, found by comparing the
// texts: for questions asked of the texts nodes hold, such as their value
// types. Nodes mostly hold copies of a few texts each with characters of
// its own (as read from a file or set one by one), which a cache keyed by
// where the characters lie (TextKeyedCache) meets as new texts every time;
// a few short comparisons find them. The answers are referred to where
// their owner keeps them.
template <typename V, size_t N = 4>
class RecentTexts
{
public:
    V const* find(QString const& text) const
    {
        for (Entry const& entry : m_Entries) {
            if (entry.value && NodeRecord::same(entry.text, text))
                return entry.value;
        }
        return nullptr;
    }

    // Takes the place of the entry remembered longest ago.
    void remember(QString const& text, V const& value)
    {
        Entry& entry = m_Entries[m_Next];
        m_Next = (m_Next + 1) % N;
        entry.text = text;
        entry.value = &value;
    }

    void clear() { *this = RecentTexts(); }

private:
    struct Entry
    {
        QString text;
        V const* value = nullptr;
    };
    std::array<Entry, N> m_Entries;
    size_t m_Next = 0;
};
