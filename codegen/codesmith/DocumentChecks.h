#pragma once

#include "TextKeyedCache.h"

#include <QSharedPointer>
#include <QVector>

class BaseObject;
class GenerationState;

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

    // A node as the generation's records hold it.
    void check(QSharedPointer<BaseObject> const& node);

private:
    void checkValueType(QSharedPointer<BaseObject> const& node);
    void checkWatchedTypes(QSharedPointer<BaseObject> const& node);
    void checkOperator(QSharedPointer<BaseObject> const& node, bool unary);
    void checkSequence(QSharedPointer<BaseObject> const& node);

    GenerationState& s;
    // Whether a text is a type text (isTypeText), by text.
    TextKeyedCache<bool> m_TypeTexts;
    // The text checked last and its answer.
    QString m_LastText;
    bool m_LastKnown = false;
    bool m_LastIsType = false;
};
