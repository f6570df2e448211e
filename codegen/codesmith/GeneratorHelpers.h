#pragma once

#include "TextKeyedCache.h"

#include <QSharedPointer>
#include <QString>

class BaseObject;
class ChildAllocationEmitter;
class GenerationState;

// The small per-node steps of a generation: the annotation line of an
// interface member in the header, a node's comment line, the number of
// consumers of a connector and whether any node needs a slot.
class GeneratorHelpers
{
public:
    GeneratorHelpers(GenerationState& state, ChildAllocationEmitter const& children);

    // The node's comment line (writeNodeComment), then one
    // "\tKRO_...(N, Key = value, ...)" line for the node. `full` adds the
    // editing keys; `defaultProperty` names the property whose text is the
    // Default key (none when empty).
    void writeMemberAnnotation(
        QSharedPointer<BaseObject> const& node, QString const& macro, QString const& defaultProperty, bool full);
    void writeNodeComment(QSharedPointer<BaseObject> const& node, QString const& prefix);
    int countConsumers(QSharedPointer<BaseObject> const& node, QString const& connector) const;
    bool anyNodeNeedsSlot(QString const& slot) const;

private:
    // Writes ", Key = text" for one property of the node, whose text is
    // given; nothing when the text is empty.
    void writeAnnotationKey(QSharedPointer<BaseObject> const& node, QString const& key, QString const& property,
        QString const& text, QString const& defaultProperty);
    // A node's comment text as a block comment line, if it has one.
    void writeComment(QString const& text, QString const& prefix);

    GenerationState& s;
    ChildAllocationEmitter const& m_Children;
    // CodeText::identifier of the access texts, made once per text.
    TextKeyedCache<QString> m_Identifiers;
};
