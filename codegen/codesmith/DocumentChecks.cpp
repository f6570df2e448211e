/*
 * Runs over one node at a time and reports texts and sizes that the generated C could not take as
 * they stand. The value type is looked at first, whatever the node's kind; the record's tag then
 * picks at most one further check. Findings go to the state's log and the run continues. A bad
 * value type is also overwritten in the state, so the checks have to come before code that reads
 * types.
 */
#include "DocumentChecks.h"

#include "GenerationState.h"
#include "OperatorEmitter.h"

#include <BaseObject.h>

namespace {

const QString kType = QStringLiteral("_type");
const QString kInt = QStringLiteral("int");

// Reports a value type that is no type text and replaces it: apart from
// the check, which every node with a value type passes through and which
// then needs little setting up.
Q_NEVER_INLINE void replaceValueType(GenerationState& s, QSharedPointer<BaseObject> const& node, QString const& text)
{
    // The message is built before the replacement because `text` can refer to the very string that
    // the replacement changes.
    s.log(ErrorTypeError,
        QStringLiteral("Type '") + text + QStringLiteral("' of '") + node->getName()
            + QStringLiteral("' is not a C type; 'int' is used"));
    s.replacePropertyText(node, kType, kInt);
}

} // namespace

DocumentChecks::DocumentChecks(GenerationState& state)
    : s(state)
{ }

void DocumentChecks::check(QSharedPointer<BaseObject> const& node, NodeRecord const& record)
{
    if (record.hasValueType)
        checkValueType(node, record);
    switch (record.tag) {
    case NodeRecord::Watcher:
        checkWatchedTypes(node);
        break;
    case NodeRecord::OperatorUnary:
        checkOperator(node, true);
        break;
    case NodeRecord::OperatorBinary:
    case NodeRecord::ConditionBinary:
        checkOperator(node, false);
        break;
    case NodeRecord::Sequence:
        checkSequence(node);
        break;
    default:
        break;
    }
}

void DocumentChecks::checkValueType(QSharedPointer<BaseObject> const& node, NodeRecord const& record)
{
    QString const& text = s.propertyText(record, *node, kType);
    // Nodes mostly share a few type texts, and copies share characters;
    // a node mostly has the text of the node before.
    if (m_LastText && m_LastIsType && NodeRecord::same(*m_LastText, text))
        return;
    // Keeping the address avoids a copy. The shortcut above needs a good last answer: for "float",
    // "float", "a b", "a b" the type test runs for the first, third and fourth node, so both bad
    // nodes are reported and replaced.
    m_LastText = &text;
    m_LastIsType = s.nodeTypes().isTypeText(text);
    if (!m_LastIsType)
        replaceValueType(s, node, text);
}

void DocumentChecks::checkWatchedTypes(QSharedPointer<BaseObject> const& node)
{
    // Every bad text gets its own error, so a watcher with two of them logs twice.
    for (QString const& text : s.watchedTexts(node)) {
        if (!s.nodeTypes().isTypeText(text))
            s.log(ErrorTypeError,
                QStringLiteral("Watched type '") + text + QStringLiteral("' of '") + node->getName()
                    + QStringLiteral("' is not a C type; 'int' is used"));
    }
}

void DocumentChecks::checkOperator(QSharedPointer<BaseObject> const& node, bool unary)
{
    // The emitter's own test decides, so there is no second list of operators here to keep in
    // step.
    if (!OperatorEmitter::isRejected(s, node, unary))
        return;
    s.log(ErrorTypeError,
        QStringLiteral("Operator '") + s.propertyText(node, QStringLiteral("operator")) + QStringLiteral("' of '")
            + node->getName() + QStringLiteral("' is not a known operator; nothing is generated for it"));
}

void DocumentChecks::checkSequence(QSharedPointer<BaseObject> const& node)
{
    int const count = node->getProperty(QStringLiteral("count")).toInt();
    // A count equal to the limit still passes.
    if (count <= GenerationState::MaxSequenceCount)
        return;
    QString const limit = QString::number(GenerationState::MaxSequenceCount);
    s.log(ErrorTypeError,
        QStringLiteral("Sequence '") + node->getName() + QStringLiteral("' count ") + QString::number(count)
            + QStringLiteral(" is above the limit of ") + limit + QStringLiteral("; only the first ") + limit
            + QStringLiteral(" branches are generated"));
}
