#pragma once

#include <QHash>
#include <QString>
#include <QVarLengthArray>

class BaseObject;
struct ResolvedConnection;

// The wire feeding each data input of a generation's nodes, one per input:
// what the declarations find in the ordered wires and the expressions read.
// It refers to the wires by address, so they must outlive it.
class DataInputs
{
public:
    // Room for the inputs of about `nodes` targets.
    void reserve(int nodes) { m_Inputs.reserve(nodes); }
    // Records the wire feeding a data input of its target; a later wire to
    // the same input takes the place of an earlier one.
    void add(ResolvedConnection const& connection);
    // The wire feeding one data input of a node, or null.
    ResolvedConnection const* find(BaseObject const* node, QString const& connector) const;

private:
    // Most nodes have a few inputs.
    QHash<BaseObject const*, QVarLengthArray<ResolvedConnection const*, 2>> m_Inputs;
};
