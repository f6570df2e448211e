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

void GeneratorHelpers::writeMemberAnnotation(
    QSharedPointer<BaseObject> const& node, QString const& macro, QString const& defaultProperty, bool full)
{
    QString declaredType;
    s.header() << '\t' << macro << '(' << s.nameOf(node);
    writeAnnotationKey(
        node, QStringLiteral("DisplayName"), QStringLiteral("_displayName"), defaultProperty, declaredType);
    writeAnnotationKey(node, QStringLiteral("Type"), QStringLiteral("_type"), defaultProperty, declaredType);
    if (full) {
        writeAnnotationKey(
            node, QStringLiteral("EditRole"), QStringLiteral("_editRole"), defaultProperty, declaredType);
        writeAnnotationKey(node, QStringLiteral("Min"), QStringLiteral("_min"), defaultProperty, declaredType);
        writeAnnotationKey(node, QStringLiteral("Max"), QStringLiteral("_max"), defaultProperty, declaredType);
        writeAnnotationKey(
            node, QStringLiteral("SingleStep"), QStringLiteral("_singleStep"), defaultProperty, declaredType);
        writeAnnotationKey(
            node, QStringLiteral("EnumType"), QStringLiteral("_enumType"), defaultProperty, declaredType);
        if (!defaultProperty.isEmpty())
            writeAnnotationKey(node, QStringLiteral("Default"), defaultProperty, defaultProperty, declaredType);
        if (s.record(node).tag == NodeRecord::BlockVariable) {
            QString const text = node->getPropertyText(QStringLiteral("access"));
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
    QString const& property, QString const& defaultProperty, QString& declaredType)
{
    bool const typeProperty = property == QLatin1String("_type");
    QString text = typeProperty ? s.propertyText(node, property) : node->getPropertyText(property);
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
    QString const comment = node->getPropertyText(QStringLiteral("_comment")).trimmed();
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
    for (auto it = s.records().cbegin(); it != s.records().cend(); ++it) {
        if (m_Children.childNeedsSlot(it.key(), it.value(), slot))
            return true;
    }
    return false;
}
