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

// The properties an annotation line reads besides the value type, in the
// order it writes them; the default property and the access follow.
enum AnnotatedProperty {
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
    QString const properties[kAnnotatedProperties] = {QStringLiteral("_displayName"), QStringLiteral("_editRole"),
        QStringLiteral("_min"), QStringLiteral("_max"), QStringLiteral("_singleStep"), QStringLiteral("_enumType"),
        defaultProperty.isEmpty() ? QStringLiteral("access") : defaultProperty, QStringLiteral("access")};
    bool const access = full && s.record(node).tag == NodeRecord::BlockVariable;
    int const count = !full ? EditRole : access ? kAnnotatedProperties : DefaultValue + 1;
    QString texts[kAnnotatedProperties];
    s.readPropertyTexts(*node, properties, count, texts);

    QString declaredType;
    s.header() << '\t' << macro << '(' << s.nameOf(node);
    writeAnnotationKey(node, QStringLiteral("DisplayName"), properties[DisplayName], texts[DisplayName],
        defaultProperty, declaredType);
    writeAnnotationKey(node, QStringLiteral("Type"), kTypeProperty, s.propertyText(node, kTypeProperty),
        defaultProperty, declaredType);
    if (full) {
        writeAnnotationKey(
            node, QStringLiteral("EditRole"), properties[EditRole], texts[EditRole], defaultProperty, declaredType);
        writeAnnotationKey(node, QStringLiteral("Min"), properties[Min], texts[Min], defaultProperty, declaredType);
        writeAnnotationKey(node, QStringLiteral("Max"), properties[Max], texts[Max], defaultProperty, declaredType);
        writeAnnotationKey(node, QStringLiteral("SingleStep"), properties[SingleStep], texts[SingleStep],
            defaultProperty, declaredType);
        writeAnnotationKey(
            node, QStringLiteral("EnumType"), properties[EnumType], texts[EnumType], defaultProperty, declaredType);
        if (!defaultProperty.isEmpty())
            writeAnnotationKey(
                node, QStringLiteral("Default"), defaultProperty, texts[DefaultValue], defaultProperty, declaredType);
        if (access) {
            QString const& text = texts[Access];
            QString const* known = m_Identifiers.find(text);
            QString access = known ? *known : m_Identifiers.insert(text, CodeText::identifier(text));
            if (access == QLatin1String("Public") && declaredType.contains(QLatin1Char('[')))
                access = QStringLiteral("ReadOnly");
            if (!access.isEmpty())
                s.header() << ", " << access;
        }
    }
    s.header() << ")\n";
}

void GeneratorHelpers::writeAnnotationKey(QSharedPointer<BaseObject> const& node, QString const& key,
    QString const& property, QString text, QString const& defaultProperty, QString& declaredType)
{
    bool const typeProperty = NodeRecord::same(property, kTypeProperty);
    if (typeProperty) {
        declaredType = text;
        int const bracket = text.lastIndexOf(QLatin1Char('['));
        if (bracket >= 0)
            text = text.left(bracket) + QStringLiteral(" *");
    }
    if (text.isEmpty())
        return;

    bool quote = property == QLatin1String("_displayName") || CodeText::needsQuotes(text);
    if (!quote && property == defaultProperty) {
        QString const& literal = s.literalOf(node, property).literal;
        quote = literal.startsWith(QLatin1Char('"')) || literal.startsWith(QLatin1Char('\''));
    }
    s.header() << ", " << key << " = " << (quote ? AnnotationText::quoted(text) : text);
}

void GeneratorHelpers::writeNodeComment(QSharedPointer<BaseObject> const& node, QString const& prefix)
{
    QString const comment = s.readPropertyText(*node, QStringLiteral("_comment")).trimmed();
    if (!comment.isEmpty())
        s.header() << prefix << "/* " << CodeText::blockComment(comment) << " */\n";
}

int GeneratorHelpers::countConsumers(QSharedPointer<BaseObject> const& node, QString const& connector) const
{
    NodeRecord const& record = s.record(node);
    return record.countWires(NodeRecord::OutputWire, connector) + record.countWires(NodeRecord::SignalWire, connector);
}

bool GeneratorHelpers::anyNodeNeedsSlot(QString const& slot) const
{
    // Only these nodes take part in the built-in slots.
    NodeRecordMap::Part const takers = s.records().instancesAndFunctions();
    for (auto it = takers.begin(); it != takers.end(); ++it) {
        if (m_Children.childNeedsSlot(it.key(), it.value(), slot))
            return true;
    }
    return false;
}
