#pragma once

#include <QSharedPointer>
#include <QVector>

class BaseObject;
class GenerationState;
struct NodeRecord;

// Checks, before anything is written, the node texts that would stand in the
// generated C as they are, and the sizes that decide how much is written:
// value types (`_type`) and a watcher's watched types must be type texts,
// operators must come from the operator tables, and a sequence calls at most
// GenerationState::MaxSequenceCount branches. Each problem is logged once as
// an error naming the node; a bad type is replaced by "int" for the rest of
// the generation, and the emitters write nothing of a rejected operator and
// no branch beyond the limit.
class DocumentChecks
{
public:
    explicit DocumentChecks(GenerationState& state);

    // A node as the generation's records refer to it, and its record.
    void check(QSharedPointer<BaseObject> const& node, NodeRecord const& record);

private:
    void checkValueType(QSharedPointer<BaseObject> const& node, NodeRecord const& record);
    void checkWatchedTypes(QSharedPointer<BaseObject> const& node);
    void checkOperator(QSharedPointer<BaseObject> const& node, bool unary);
    void checkSequence(QSharedPointer<BaseObject> const& node);

    GenerationState& s;
    // The text checked last, where the record that holds it keeps it (the
    // records stay while the checks run), and its answer.
    QString const* m_LastText = nullptr;
    bool m_LastIsType = false;
};
