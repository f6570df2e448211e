#include "DataInputs.h"

#include "NodeRecord.h"
#include "ResolvedConnection.h"

void DataInputs::add(ResolvedConnection const& connection)
{
    auto& inputs = m_Inputs[connection.targetNode().data()];
    for (ResolvedConnection const*& known : inputs) {
        if (known->targetConnector == connection.targetConnector) {
            known = &connection;
            return;
        }
    }
    inputs.append(&connection);
}

ResolvedConnection const* DataInputs::find(BaseObject const* node, QString const& connector) const
{
    auto const inputs = m_Inputs.constFind(node);
    if (inputs == m_Inputs.constEnd())
        return nullptr;
    for (ResolvedConnection const* connection : inputs.value()) {
        if (NodeRecord::same(connection->targetConnector, connector))
            return connection;
    }
    return nullptr;
}
