#pragma once

#include <QHash>
#include <QSharedPointer>
#include <QString>

class BaseObject;

// What the record, name and connection passes learn about a document's
// nodes as a whole, handed to the declarations and bodies that depend on it.
struct NodeSummary
{
    // An active update function, or a wire that updates a variable: the
    // Update slot refreshes values every frame.
    bool needsUpdate = false;
    bool hasStaticChildWidget = false;
    // Children allocated at run time, and those of them freed again when
    // they stop being active.
    bool hasLazyChild = false;
    bool hasTransientLazyChild = false;
    // The nodes whose C identifier is the name of a built-in slot, by that
    // name: the declarations and bodies of the slots ask for these only.
    QHash<QString, QSharedPointer<BaseObject>> slotNamedNodes;
};
