#pragma once

#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <vector>

class BaseObject;
struct ResolvedConnection;

// The wire feeding each data input of a generation's nodes, one per input:
// what the declarations find in the ordered wires and the expressions read.
// It refers to the wires by address, so they must outlive it. The inputs of
// a node lie together, found through a small open-addressed table of node
// addresses: the expressions ask for an input at every step.
class DataInputs
{
public:
    // Room for the inputs of about `nodes` targets.
    void reserve(int nodes);
    // Records the wire feeding a data input of its target; a later wire to
    // the same input takes the place of an earlier one.
    void add(ResolvedConnection const& connection);
    // The wire feeding one data input of a node, or null.
    ResolvedConnection const* find(BaseObject const* node, QString const& connector) const;

private:
    // An input and the wire feeding it. The connector's characters and
    // length are kept here: the name is compared where the wire keeps it
    // only when the lengths agree, and is not reached through the wire.
    struct Input
    {
        QChar const* connector;
        int length;
        ResolvedConnection const* wire;
    };
    struct Target
    {
        BaseObject const* node;
        // Most nodes have a few inputs.
        QVarLengthArray<Input, 2> inputs;
    };

    static size_t slotOf(BaseObject const* node)
    {
        auto const address = reinterpret_cast<std::uintptr_t>(node);
        return static_cast<size_t>(address >> 4 ^ address >> 13);
    }
    // The index of the node's entry in m_Targets, or -1.
    int indexOf(BaseObject const* node) const;
    void rehash(size_t buckets);

    std::vector<Target> m_Targets;
    // Indices into m_Targets, -1 for a free slot; at most half full.
    std::vector<int> m_Slots;
};
