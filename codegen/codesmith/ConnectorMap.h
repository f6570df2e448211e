#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// A node's connectors, each to what is wired to it. A node has few wired
// connectors, so they are kept in a plain list, in the order first wired,
// and searched in order: no allocation per entry, as a map would make.
template <typename V>
class ConnectorMap
{
public:
    bool contains(QString const& connector) const { return indexOf(connector) >= 0; }

    // The value of a connector; an empty value for one that is not wired.
    V const& value(QString const& connector) const
    {
        int const index = indexOf(connector);
        return index >= 0 ? m_Entries.at(index).second : empty();
    }

    // The value of a connector, added empty when missing. The reference
    // holds until the next connector is added.
    V& operator[](QString const& connector)
    {
        int index = indexOf(connector);
        if (index < 0) {
            index = m_Entries.size();
            m_Entries.append(qMakePair(connector, V()));
        }
        return m_Entries[index].second;
    }

    void insert(QString const& connector, V const& value) { (*this)[connector] = value; }

private:
    int indexOf(QString const& connector) const
    {
        for (int i = 0; i < m_Entries.size(); ++i) {
            if (m_Entries.at(i).first == connector)
                return i;
        }
        return -1;
    }

    static V const& empty()
    {
        static V const value;
        return value;
    }

    QVector<QPair<QString, V>> m_Entries;
};
