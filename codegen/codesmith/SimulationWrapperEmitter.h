#pragma once

#include <ListMap.h>

#include <QPair>
#include <QString>

class QTextStream;

// The simulation runner's handle on a generated type: a wrapper struct
// holding the instance and one field per input, the field accessors, and a
// create and a destroy function. The instance's inputs read the wrapper's
// fields, so whatever the runner stores with a setter is what the instance
// reads. The wrapper is allocated zeroed; when memory runs out the create
// function returns null.
class SimulationWrapperEmitter
{
public:
    // Field name to (C type, C literal of the initial value).
    using FieldMap = ListMap<QString, QPair<QString, QString>>;

    static void write(QString const& name, FieldMap const& fields, QTextStream& out);
};
