/*
 * Maps a node and a connector name to the wire feeding that input. One vector holds an entry per
 * target in the order first added; the slot table holds indices into it and is probed linearly
 * from a hash of the node's address. Entries are not removed one by one, so probing needs no
 * markers for deleted slots.
 */
#include "DataInputs.h"

#include "ResolvedConnection.h"

#include <cstring>

void DataInputs::reserve(int nodes)
{
    m_Targets.reserve(static_cast<size_t>(nodes));
    // The slot count is a power of two, so a mask can replace the modulo; 20 nodes give 64 slots.
    size_t buckets = 16;
    while (buckets < 2 * static_cast<size_t>(nodes))
        buckets *= 2;
    if (buckets > m_Slots.size())
        rehash(buckets);
}

void DataInputs::add(ResolvedConnection const& connection)
{
    BaseObject const* node = connection.targetNode().data();
    int index = indexOf(node);
    if (index < 0) {
        // Growing comes before the entry is appended, as rehash would otherwise place it and the
        // loop below would place it again. With 16 slots the ninth target makes 18 > 16 and
        // doubles the table.
        if (2 * (m_Targets.size() + 1) > m_Slots.size())
            rehash(m_Slots.empty() ? 16 : 2 * m_Slots.size());
        index = static_cast<int>(m_Targets.size());
        m_Targets.push_back(Target{node, {}});
        size_t const mask = m_Slots.size() - 1;
        size_t i = slotOf(node) & mask;
        while (m_Slots[i] >= 0)
            i = (i + 1) & mask;
        m_Slots[i] = index;
    }
    auto& inputs = m_Targets[static_cast<size_t>(index)].inputs;
    QString const& connector = connection.targetConnector();
    for (Input& known : inputs) {
        if (known.wire->targetConnector() == connector) {
            // The kept characters still belong to the earlier wire, so that one must stay alive
            // too.
            known.wire = &connection;
            return;
        }
    }
    inputs.append(Input{connector.constData(), connector.size(), &connection});
}

ResolvedConnection const* DataInputs::find(BaseObject const* node, QString const& connector) const
{
    int const index = indexOf(node);
    if (index < 0)
        return nullptr;
    int const length = connector.size();
    QChar const* const characters = connector.constData();
    for (Input const& input : m_Targets[static_cast<size_t>(index)].inputs) {
        if (input.length == length
            && (input.connector == characters
                || std::memcmp(input.connector, characters, sizeof(QChar) * static_cast<size_t>(length)) == 0))
            return input.wire;
    }
    return nullptr;
}

int DataInputs::indexOf(BaseObject const* node) const
{
    if (m_Slots.empty())
        return -1;
    size_t const mask = m_Slots.size() - 1;
    // The probe ends at a free slot, whose -1 is also the answer for an unknown node; a full table
    // would never end it.
    for (size_t i = slotOf(node) & mask;; i = (i + 1) & mask) {
        int const index = m_Slots[i];
        if (index < 0 || m_Targets[static_cast<size_t>(index)].node == node)
            return index;
    }
}

void DataInputs::rehash(size_t buckets)
{
    m_Slots.assign(buckets, -1);
    size_t const mask = buckets - 1;
    for (size_t index = 0; index < m_Targets.size(); ++index) {
        size_t i = slotOf(m_Targets[index].node) & mask;
        while (m_Slots[i] >= 0)
            i = (i + 1) & mask;
        m_Slots[i] = static_cast<int>(index);
    }
}
