/*
 * Writes a node's comment and annotation lines into the header text, and answers two questions
 * about the graph: how many wires leave a connector, and whether some node needs a given slot. An
 * annotation line is built piece by piece on the generation's shared header stream: one method
 * opens it, appends the keys through a helper that skips empty texts, and closes it. Nothing else
 * may write to that stream in between. Names, property texts and wire counts come from the node
 * records, which have to be filled beforehand.
 */
#include "GeneratorHelpers.h"

#include "AnnotationText.h"
#include "ChildAllocationEmitter.h"
#include "CodeText.h"
#include "GenerationState.h"
#include "LogicCodesmith.h"

GeneratorHelpers::GeneratorHelpers(GenerationState& state, ChildAllocationEmitter const& children)
    : s(state)
    , m_Children(children)
{ }

namespace {

// The properties a member's comment and annotation lines read besides the
// value type, in the order they are written; the default property and the
// access follow.
enum AnnotatedProperty {
    // These values index `properties`, `stored` and `texts` alike and also serve as cut-off points
    // for how many are read, so their order matters: the short form stops before EditRole, and
    // Access stays last because it is read conditionally.
    Comment,
    DisplayName,
    EditRole,
    Min,
    Max,
    SingleStep,
    EnumType,
    DefaultValue,
    Access,
    kAnnotatedProperties
};

QString const kTypeProperty = QStringLiteral("_type");

} // namespace

void GeneratorHelpers::writeMemberAnnotation(
    QSharedPointer<BaseObject> const& node, QString const& macro, QString const& defaultProperty, bool full)
{
    // Read in one walk over what the node stores, the texts of what it does
    // not store once per type.
    QString const properties[kAnnotatedProperties]
        = {QStringLiteral("_comment"), QStringLiteral("_displayName"), QStringLiteral("_editRole"),
            QStringLiteral("_min"), QStringLiteral("_max"), QStringLiteral("_singleStep"), QStringLiteral("_enumType"),
            defaultProperty.isEmpty() ? QStringLiteral("access") : defaultProperty, QStringLiteral("access")};
    bool const access = full && s.record(node).tag == NodeRecord::BlockVariable;
    // This gives 2 texts for the short form, 8 for the full one and 9 with access. Entries of
    // `texts` from `count` on stay uninitialized pointers, so each use below has to keep to the
    // condition under which it was read.
    int const count = !full ? EditRole : access ? kAnnotatedProperties : DefaultValue + 1;
    // `texts` may point into this array, so it has to live until the line is finished.
    QString stored[kAnnotatedProperties];
    QString const* texts[kAnnotatedProperties];
    s.readPropertyTexts(*node, properties, count, stored, texts);

    CodeStream& header = s.header();
    writeComment(*texts[Comment], QStringLiteral("\t"));
    header << '\t' << macro << '(' << s.nameOf(node);
    writeAnnotationKey(
        node, QStringLiteral("DisplayName"), properties[DisplayName], *texts[DisplayName], defaultProperty);
    // The type as declared; an array type reads as a pointer here.
    QString const& declaredType = s.propertyText(node, kTypeProperty);
    if (!declaredType.isEmpty()) {
        // In `float[4]` the bracket is at 5, so the text becomes `float *`; at -1 the declared
        // text is used unchanged.
        int const bracket = declaredType.lastIndexOf(QLatin1Char('['));
        // Written as it is, not copied, where it can be.
        QString const pointer = bracket >= 0 ? declaredType.left(bracket) + QStringLiteral(" *") : QString();
        QString const& type = bracket >= 0 ? pointer : declaredType;
        header << ", Type = ";
        if (CodeText::needsQuotes(type))
            header << AnnotationText::quoted(type);
        else
            header << type;
    }
    if (full) {
        writeAnnotationKey(node, QStringLiteral("EditRole"), properties[EditRole], *texts[EditRole], defaultProperty);
        writeAnnotationKey(node, QStringLiteral("Min"), properties[Min], *texts[Min], defaultProperty);
        writeAnnotationKey(node, QStringLiteral("Max"), properties[Max], *texts[Max], defaultProperty);
        writeAnnotationKey(
            node, QStringLiteral("SingleStep"), properties[SingleStep], *texts[SingleStep], defaultProperty);
        writeAnnotationKey(node, QStringLiteral("EnumType"), properties[EnumType], *texts[EnumType], defaultProperty);
        // Without a default property its slot was filled with `access` just to keep the indexes
        // fixed; this check keeps that text from appearing as a Default.
        if (!defaultProperty.isEmpty())
            writeAnnotationKey(node, QStringLiteral("Default"), defaultProperty, *texts[DefaultValue], defaultProperty);
        if (access) {
            QString const& text = *texts[Access];
            QString const* access = m_Identifiers.find(text);
            if (!access)
                access = &m_Identifiers.insert(text, CodeText::identifier(text));
            static QString const readOnly = QStringLiteral("ReadOnly");
            // A public array is announced as ReadOnly. Only the pointer changes, so the cached
            // identifier stays Public for other members.
            if (*access == QLatin1String("Public") && declaredType.contains(QLatin1Char('[')))
                access = &readOnly;
            if (!access->isEmpty())
                header << ", " << *access;
        }
    }
    header << ")\n";
}

void GeneratorHelpers::writeAnnotationKey(QSharedPointer<BaseObject> const& node, QString const& key,
    QString const& property, QString const& text, QString const& defaultProperty)
{
    // Most of a member's keys are not set.
    if (text.isEmpty())
        return;
    // A display name is quoted even when it is a single plain word.
    bool quote = property == QLatin1String("_displayName") || CodeText::needsQuotes(text);
    // The default's text alone may not show that it is a string: 12 may need no quotes by itself,
    // but if its literal is rendered as "12" it is quoted here too. The literal is requested only
    // when the text has not settled the question.
    if (!quote && NodeRecord::same(property, defaultProperty)) {
        QString const& literal = s.literalOf(node, property).literal;
        quote = literal.startsWith(QLatin1Char('"')) || literal.startsWith(QLatin1Char('\''));
    }
    s.header() << ", " << key << " = ";
    if (quote)
        s.header() << AnnotationText::quoted(text);
    else
        s.header() << text;
}

void GeneratorHelpers::writeComment(QString const& text, QString const& prefix)
{
    QString const comment = text.trimmed();
    if (!comment.isEmpty())
        s.header() << prefix << "/* " << CodeText::blockComment(comment) << " */\n";
}

void GeneratorHelpers::writeNodeComment(QSharedPointer<BaseObject> const& node, QString const& prefix)
{
    writeComment(s.readPropertyText(*node, QStringLiteral("_comment")), prefix);
}

int GeneratorHelpers::countConsumers(QSharedPointer<BaseObject> const& node, QString const& connector) const
{
    // Both kinds of wire count as consumers: 2 output wires and 1 signal wire on the connector
    // give 3.
    NodeRecord const& record = s.record(node);
    return record.countWires(NodeRecord::OutputWire, connector) + record.countWires(NodeRecord::SignalWire, connector);
}

bool GeneratorHelpers::anyNodeNeedsSlot(QString const& slot) const
{
    // Only these nodes take part in the built-in slots.
    NodeRecordMap::Part const takers = s.records().instancesAndFunctions();
    // The first node that needs the slot settles the answer.
    for (auto it = takers.begin(); it != takers.end(); ++it) {
        if (m_Children.childNeedsSlot(it.key(), it.value(), slot))
            return true;
    }
    return false;
}
