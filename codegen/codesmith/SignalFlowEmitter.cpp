/*
 * Turns signal wires into C statements. It starts at a node's connector, writes code for each node
 * the wires lead to, then goes on from that node, so the walk is depth first and its order is the
 * order of the statements. Nodes that branch write a block and start a new walk inside it through
 * emitSignal, which leads back to emitFlow. The source text, indentation, local names and node
 * records are all kept in the shared GenerationState, so a block must be closed before the code
 * after it is written. Values come from the expression, operator and call emitters, and are
 * written ahead of the statement that uses them.
 */
#include "SignalFlowEmitter.h"

#include "ChildAllocationEmitter.h"
#include "CodeText.h"
#include "ExpressionEmitter.h"
#include "FunctionCallEmitter.h"
#include "GenerationState.h"
#include "LogicCodesmith.h"
#include "OperatorEmitter.h"
#include "WidgetPropertyTables.h"

#include <DecimalText.h>
#include <MetaFunction.h>

#include <QVarLengthArray>

SignalFlowEmitter::SignalFlowEmitter(GenerationState& state, ExpressionEmitter& expressions, OperatorEmitter& operators,
    FunctionCallEmitter& calls, ChildAllocationEmitter& children)
    : s(state)
    , m_Expressions(expressions)
    , m_Operators(operators)
    , m_Calls(calls)
    , m_Children(children)
{ }

// Follows the wires of one role from a connector. The function calls itself for each target, so
// wires may lead it as deep as the graph goes, or round in a loop: the guard counts the depth, and
// once it reports a stop nothing more is written from this connector.
void SignalFlowEmitter::emitFlow(NodeRecord const& record, NodeRecord::WireRole role, QString const& connector)
{
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return;

    record.forEachTarget(role, connector, [this](QSharedPointer<BaseObject> const& node, QString const& slot) {
        switch (s.kindOf(node)) {
        case NodeRecord::BuiltinNode:
            emitBuiltin(node, slot);
            break;
        case NodeRecord::InstanceNode:
            emitChildSlot(node, slot);
            break;
        case NodeRecord::FunctionNode:
            emitFunction(node);
            break;
        // Writes no code of its own, but the wires from its slot are still followed below.
        case NodeRecord::OtherNode:
            break;
        }
        // A slot passes its signal on: if one wire leads to A's slot and another leads from that
        // slot to B, A's code comes first and B's after it. This runs even when the node wrote
        // nothing, as for a rejected condition.
        emitFlow(s.record(node), NodeRecord::SlotWire, slot);
    });
}

void SignalFlowEmitter::emitSignal(QSharedPointer<BaseObject> const& node, QString const& signal)
{
    emitFlow(s.record(node), NodeRecord::SignalWire, signal);
}

// Picks the code by the tag of the node's record. Just the watcher looks at which slot was
// reached; tags without a case write nothing.
void SignalFlowEmitter::emitBuiltin(QSharedPointer<BaseObject> const& node, QString const& slot)
{
    NodeRecord const& record = s.record(node);
    switch (record.tag) {
    case NodeRecord::BlockSignal:
        s.source() << s.indentation() << "context->" << record.name << "(owner);\n";
        break;
    case NodeRecord::VariableWriter:
        emitVariableWriter(node);
        break;
    case NodeRecord::Condition:
        emitCondition(node, false);
        break;
    case NodeRecord::ConditionBinary:
        emitCondition(node, true);
        break;
    case NodeRecord::Switch:
        emitSwitch(node);
        break;
    case NodeRecord::Sequence:
        emitSequence(node);
        break;
    case NodeRecord::Watcher:
        if (slot == QLatin1String("check"))
            emitWatcherCheck(node);
        else if (slot == QLatin1String("reset"))
            emitWatcherReset(node);
        break;
    default:
        break;
    }
}

// The input is evaluated once into a local, and every target is given that local, so an expression
// with several targets is not repeated. The wire is checked first, so that a writer without
// targets leaves a remark in the source and evaluates nothing.
void SignalFlowEmitter::emitVariableWriter(QSharedPointer<BaseObject> const& node)
{
    NodeRecord const& record = s.record(node);
    QString const& name = record.name;
    QString const writer = QStringLiteral("target");
    if (!record.hasWire(NodeRecord::WriterWire, writer)) {
        s.source() << s.indentation() << "// Variable writer '" << name << "' does not write to any variables\n";
        return;
    }
    QStringView value = s.uniqueLocalName(name.toLower());
    QString const& type = s.valueType(node);
    QString const& valueType = m_Expressions.resolveInput(node, QStringLiteral("value"), value, QString(), false);
    // From here on the value counts as the node's own value type, not as the type its input
    // resolved to.
    m_Operators.convertFixedInPlace(value, valueType, type);
    emitWriters(record, writer, value, type);
}

// The condition is computed into a local before the if, since computing it may take statements of
// its own. Both branches are written even when no wire leaves them.
void SignalFlowEmitter::emitCondition(QSharedPointer<BaseObject> const& node, bool binary)
{
    // Asked before a local is named or a block opened, so that a rejected node leaves no
    // half-written if behind.
    if (binary && OperatorEmitter::isRejected(s, node, false)) {
        // Neither the condition nor its branches.
        m_Operators.writeRejected(node, QString(), QString(), QString(), false);
        return;
    }
    QStringView const condition = s.uniqueLocalName(QStringLiteral("if"));
    if (binary)
        m_Operators.emitBinary(node, condition, QString(), false, s.typeName);
    else
        m_Expressions.resolveInput(node, QStringLiteral("if"), condition, QString(), false);
    s.source() << s.indentation() << "if (" << condition << ")\n";
    s.openBlock();
    emitSignal(node, QStringLiteral("then"));
    s.closeBlock();
    s.source() << s.indentation() << "else\n";
    s.openBlock();
    emitSignal(node, QStringLiteral("else"));
    s.closeBlock();
}

// The value is computed once, ahead of the switch. Case i continues with the signal "cases:"
// followed by i, counted from 0, so the position in the list ties a literal to its wires. An empty
// list leaves the default alone.
void SignalFlowEmitter::emitSwitch(QSharedPointer<BaseObject> const& node)
{
    QStringView const value = s.uniqueLocalName(QStringLiteral("value"));
    m_Expressions.resolveInput(node, QStringLiteral("value"), value, QString(), false);
    s.source() << s.indentation() << "switch (" << value << ")\n";
    s.openBlock();
    QVariantList const cases = node->getProperty(QStringLiteral("cases")).toList();
    for (int i = 0; i < cases.size(); ++i) {
        QString type;
        QString literal;
        LogicCodesmith::makeLiteral(s.library, type, literal, node, QStringLiteral("cases"), true, cases.at(i));
        s.source() << s.indentation() << "case " << literal << ":\n";
        // A block per case, because C before C23 allows no declaration right after a label, and
        // the code of a case may begin with a local. It also keeps the locals of one case out of
        // the next.
        s.openBlock();
        emitSignal(node, CodeText::numbered(QLatin1String("cases:"), i));
        s.source() << s.indentation() << "break;\n";
        s.closeBlock();
    }
    s.source() << s.indentation() << "default:\n";
    s.openBlock();
    emitSignal(node, QStringLiteral("default"));
    s.source() << s.indentation() << "break;\n";
    s.closeBlock();
    s.closeBlock();
}

// Writes the outputs one after another: a count of 3 follows then:0, then:1 and then:2, each to
// its end before the next begins. A count of zero or less, or one that is no number, writes
// nothing.
void SignalFlowEmitter::emitSequence(QSharedPointer<BaseObject> const& node)
{
    // Counts above the limit were reported when the document was checked.
    int const count = qMin(node->getProperty(QStringLiteral("count")).toInt(), GenerationState::MaxSequenceCount);
    for (int i = 0; i < count; ++i)
        emitSignal(node, CodeText::numbered(QLatin1String("then:"), i));
}

// Compares the watched inputs with the values kept in the context, and signals when at least one
// differs. The inputs are first read into locals, so the comparison and the update below see the
// same values.
void SignalFlowEmitter::emitWatcherCheck(QSharedPointer<BaseObject> const& node)
{
    NodeRecord const& record = s.record(node);
    int const count = s.watchedTexts(node).size();
    QStringView const watched = s.uniqueLocalName(QStringLiteral("watched"));
    // Watchers watch a few variables: the indices stay on the stack.
    QVarLengthArray<int, 8> connected;
    for (int i = 0; i < count; ++i) {
        QString const input = CodeText::numbered(QLatin1String("variables:"), i);
        // Inputs without a wire are skipped, but the others keep their index: with three variables
        // and wires at 0 and 2, the locals and context fields end in __0 and __2, and no code
        // mentions __1.
        if (!record.hasWire(NodeRecord::InputWire, input))
            continue;
        QString const local = CodeText::numbered(watched, QLatin1String("__"), i);
        // The name is built here rather than handed out by uniqueLocalName, so it has to be
        // reserved.
        s.reserveName(local);
        m_Expressions.resolveInput(node, input, local, QString(), false);
        connected.append(i);
    }
    // Without a comparison there would be an if with an empty condition.
    if (connected.isEmpty())
        return;

    s.source() << s.indentation() << "if (";
    for (int k = 0; k < connected.size(); ++k) {
        int const index = connected.at(k);
        if (k > 0)
            s.source() << '\n' << s.indentation() << "\t|| ";
        s.source() << "context->" << record.name << "__" << index << " != " << watched << "__" << index;
    }
    s.source() << ")\n";
    s.openBlock();
    // All connected values are stored, not just the one that differed, and before the signal goes
    // out: code reached by it that checks this watcher again compares with the new values.
    for (int i : connected) {
        s.source() << s.indentation() << "context->" << record.name << "__" << i << " = " << watched << "__" << i
                   << ";\n";
    }
    emitSignal(node, QStringLiteral("changed"));
    s.closeBlock();
}

// Resolves the inputs straight into the context fields that the check compares with, without a
// comparison or a signal. It must skip the same inputs and build the same field names as
// emitWatcherCheck.
void SignalFlowEmitter::emitWatcherReset(QSharedPointer<BaseObject> const& node)
{
    NodeRecord const& record = s.record(node);
    QStringList const& variables = s.watchedTexts(node);
    for (int i = 0; i < variables.size(); ++i) {
        QString const input = CodeText::numbered(QLatin1String("variables:"), i);
        if (!record.hasWire(NodeRecord::InputWire, input))
            continue;
        m_Expressions.resolveInput(node, input,
            QString(QStringLiteral("context->") + record.name + QStringLiteral("__") + decimalText(i)),
            s.storageType(GenerationState::watchedType(variables.at(i))), false);
    }
}

// Calls a slot of a child. A dynamic child is held by pointer, so its name is passed as it is,
// while any other is passed by address.
void SignalFlowEmitter::emitChildSlot(QSharedPointer<BaseObject> const& node, QString const& slot)
{
    NodeRecord const& record = s.record(node);
    bool const destroy = slot == QLatin1String("_destroy");
    if (record.dynamic && !record.instanced && !destroy)
        m_Children.writeValidateCall(node);
    // A dynamic child that is not instanced is validated first and then guarded, except when it is
    // being destroyed, which needs neither. An instanced child is guarded for every slot, and a
    // child that is neither dynamic nor instanced for none.
    bool const guarded = record.instanced || (record.dynamic && !destroy);
    if (guarded)
        m_Children.openPresenceGuard(node);

    if (record.dynamic && slot == QLatin1String("_activate"))
        s.source() << s.indentation() << "Vx_Kro_Widget_SetActive((Vx_Kro_Widget *)context->" << record.name
                   << ", 1);\n";
    else if (record.dynamic && destroy)
        m_Children.writeDestroyCall(node);
    else
        s.source() << s.indentation() << node->getTypeName() << '_' << slot << '(' << (record.dynamic ? "" : "&")
                   << "context->" << record.name << ");\n";

    if (guarded)
        s.closeBlock();
}

// The result of a buffered function is stored in the context field with the node's name, in the
// storage type of its return type. For others no destination is given.
void SignalFlowEmitter::emitFunction(QSharedPointer<BaseObject> const& node)
{
    MetaFunction const* function = s.record(node).function;
    if (function->buffered)
        m_Calls.emitCall(
            node, QString(QStringLiteral("context->") + s.nameOf(node)), s.storageType(function->returnType), false);
    else
        m_Calls.emitCall(node, QString(), QString(), false);
}

// Hands one computed value to each target of the writer connector, under the same depth guard as
// the signal walk.
void SignalFlowEmitter::emitWriters(
    NodeRecord const& record, QString const& writer, QStringView value, QString const& valueType)
{
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return;
    record.forEachTarget(
        NodeRecord::WriterWire, writer, [&](QSharedPointer<BaseObject> const& target, QString const& connector) {
            emitWriter(target, connector, value, valueType);
        });
}

void SignalFlowEmitter::emitWriter(
    QSharedPointer<BaseObject> const& target, QString const& connector, QStringView value, QString const& valueType)
{
    auto cast = [&](QString const& targetType) -> QString {
        return !valueType.isEmpty() && valueType != targetType ? QLatin1Char('(') + valueType + QLatin1Char(')')
                                                               : QString();
    };
    NodeRecord const& record = s.record(target);
    QString const& type = target->getTypeName();
    if (record.tag == NodeRecord::BlockVariable) {
        s.source() << s.indentation() << "context->" << record.name << " = " << cast(s.valueType(target)) << value
                   << ";\n";
        return;
    }
    if (record.tag == NodeRecord::BlockWriter) {
        s.source() << s.indentation() << "context->" << record.name << "(owner, " << cast(s.valueType(target)) << value
                   << ");\n";
        return;
    }

    // Block variables and block writers have returned by now, so the target is a child and the
    // connector one of its properties. A property its type does not declare gets an empty type.
    QSharedPointer<MetaObject const> const& meta = record.meta;
    QString const targetType
        = meta->properties.contains(connector) ? meta->properties.value(connector).type : QString();
    if (record.dynamic && !record.instanced)
        m_Children.writeValidateCall(target);
    // Whether a block was opened is known from the result alone, and the end of the method closes
    // it by that.
    bool const guarded = m_Children.openPresenceGuard(target);
    if (connector.startsWith(QLatin1String("_widget"))) {
        QString const setter = s.tables.setter(connector);
        // The error goes both into the source, as a comment, and into the log, and generation
        // carries on: the block opened above still gets closed.
        if (setter.isEmpty()) {
            QString const message = QStringLiteral("Widget property '") + connector + QStringLiteral("' of '")
                + record.name + QStringLiteral("' cannot be written");
            s.source() << s.indentation() << "// ERROR: " << CodeText::lineComment(message) << '\n';
            s.log(ErrorTypeError, message);
        } else {
            // The interface node stands for the widget being generated, so the context itself is
            // passed rather than a field of it.
            QString const ref = type == QLatin1String("_WidgetInterface")
                ? QStringLiteral("context")
                : (record.dynamic ? QString() : QStringLiteral("&")) + QStringLiteral("context->") + record.name;
            s.source() << s.indentation() << setter << "((Vx_Kro_Widget *)" << ref << ", " << cast(targetType) << value
                       << ");\n";
        }
    } else {
        s.source() << s.indentation() << "context->" << record.name << (record.dynamic ? "->" : ".") << connector
                   << " = " << cast(targetType) << value << ";\n";
    }
    if (guarded)
        s.closeBlock();
}
