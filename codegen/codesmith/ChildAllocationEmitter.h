#pragma once

#include "NodeRecord.h"
#include "codesmith_export.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class BaseObject;
class GenerationState;

// How child objects of a document are stored and when they exist, chosen per
// child widget by its `_allocation`: "Static" children are embedded in the
// parent's struct, "Lazy" ones are allocated when they become active and
// freed when they stop being active, "Lazy Persistent" ones stay once
// allocated, and "Instanced" ones get no allocation code.
//
// A lazily allocated child is allocated zeroed and checked: when memory runs
// out it stays absent, and every access to it is guarded as for an
// instanced child.
class ChildAllocationEmitter
{
public:
    explicit ChildAllocationEmitter(GenerationState& state);

    // Sets the record's dynamic, instanced and persistent flags from the
    // node's `_allocation`; only widgets (record.widget, already set) have
    // one. Returns the allocation text, empty for other nodes.
    static QString readAllocation(BaseObject const& node, NodeRecord& record);

    // The initializer, validate and destroy functions of one child.
    void writeChildFunctions(QSharedPointer<BaseObject> const& node);
    // The statements that initialise one child object, at the current level.
    void writeInitializationBlock(QSharedPointer<BaseObject> const& node);
    // In the document's initializer: the call of the child's initializer
    // when writeChildFunctions wrote one, else its statements in a block.
    void initStaticChild(QSharedPointer<BaseObject> const& node);
    // The members of the static child widgets inserted so far, in order:
    // the document's End slot detaches them.
    QStringList const& insertedStaticChildren() const { return m_InsertedStaticChildren; }
    // One line each; nothing for an instanced child, which has neither.
    void writeValidateCall(QSharedPointer<BaseObject> const& node);
    void writeDestroyCall(QSharedPointer<BaseObject> const& node);
    // Whether the document's slot must call the child's slot.
    bool childNeedsSlot(QSharedPointer<BaseObject> const& node, QString const& slot) const;
    // The same for a node whose record the caller holds.
    bool childNeedsSlot(QSharedPointer<BaseObject> const& node, NodeRecord const& record, QString const& slot) const;

    // "if (context->m)" and its block around an access to a dynamic child;
    // nothing for a static one. Returns whether a block was opened.
    bool openPresenceGuard(QSharedPointer<BaseObject> const& node);

private:
    GenerationState& s;
    // The initializer function of each child that has one.
    QHash<BaseObject const*, QString> m_Initializers;
    QStringList m_InsertedStaticChildren;
};
