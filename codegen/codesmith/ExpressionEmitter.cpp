/*
 * Turns a data wire into C text by walking backwards from an input to whatever feeds it. An input
 * is looked up among the wires, then its source's record decides whether the value comes from a
 * built-in node, a child object or a function; without a wire the literal is used. Operators and
 * calls ask for their own inputs here again, which makes the walk recursive and puts inner
 * statements ahead of the ones that use them. Target, declared type and return flag are handed
 * down unchanged to the place that writes the statement. The returned type is a reference, so it
 * must come from storage that outlives the call.
 */
#include "ExpressionEmitter.h"

#include "ChildAllocationEmitter.h"
#include "CodeText.h"
#include "DataInputs.h"
#include "FunctionCallEmitter.h"
#include "GenerationState.h"
#include "LogicCodesmith.h"
#include "OperatorEmitter.h"
#include "WidgetPropertyTables.h"

#include <MetaFunction.h>
#include <MetaLogicObject.h>

namespace {

// Built-in nodes whose unconnected inputs take the type the user chose on
// the node rather than the type of the literal.
bool takesNodeType(NodeRecord::TypeTag tag)
{
    switch (tag) {
    case NodeRecord::OperatorUnary:
    case NodeRecord::OperatorBinary:
    case NodeRecord::OperatorTernary:
    case NodeRecord::BlockVariable:
    case NodeRecord::BlockOutput:
    case NodeRecord::BlockInput:
    case NodeRecord::VariableWriter:
        return true;
    default:
        return false;
    }
}

} // namespace

ExpressionEmitter::ExpressionEmitter(GenerationState& state, ChildAllocationEmitter& children, DataInputs const& inputs,
    QSet<QString> const& returnHelpers)
    : s(state)
    , m_Children(children)
    , m_Inputs(inputs)
    , m_ReturnHelpers(returnHelpers)
{ }

// Only the addresses are kept, so both emitters must live as long as values are resolved here.
// They are followed without a further test as soon as a wire leads to an operator or to a function
// that is called in place.
void ExpressionEmitter::setNodeEmitters(OperatorEmitter& operators, FunctionCallEmitter& calls)
{
    m_Operators = &operators;
    m_Calls = &calls;
}

QString const& ExpressionEmitter::resolveInput(QSharedPointer<BaseObject> const& node, QString const& connector,
    QStringView target, QString const& declaredType, bool asReturn)
{
    // Wires can form a loop, for example an operator that feeds itself through a second one, and
    // the walk would then never end. The guard bounds the depth; once it has stopped, the empty
    // type tells the caller that no value was written.
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return GenerationState::noType();

    ResolvedConnection const* input = m_Inputs.find(node.data(), connector);
    if (!input)
        return emitUnconnected(node, connector, target, declaredType, asReturn);

    QSharedPointer<BaseObject> const& source = input->sourceNode();
    if (!source) {
        // This case leaves its trace in the generated source and adds nothing to the log.
        s.source() << s.indentation() << "// ERROR: Connection links to non-existing object\n";
        return GenerationState::noType();
    }

    QString const& sourceConnector = input->sourceConnector();
    NodeRecord const& sourceRecord = s.record(source);
    switch (sourceRecord.kind) {
    case NodeRecord::BuiltinNode:
        return emitBuiltinValue(
            node, connector, target, declaredType, asReturn, sourceRecord.name, source, sourceConnector);
    case NodeRecord::InstanceNode:
        return emitChildValue(source, sourceConnector, target, declaredType, asReturn);
    case NodeRecord::FunctionNode:
        return emitFunctionValue(source, target, declaredType, asReturn);
    default:
        return GenerationState::noType();
    }
}

QString const& ExpressionEmitter::emitChildValue(QSharedPointer<BaseObject> const& source,
    QString const& sourceConnector, QStringView target, QString const& declaredType, bool asReturn)
{
    NodeRecord const& record = s.record(source);
    MetaLogicObject const* meta = record.logic;

    // Outputs are looked up before properties, so a name found in both is read as an output.
    if (meta->outputVariables.contains(sourceConnector))
        return emitChildOutput(source, sourceConnector, target, declaredType, asReturn);
    if (meta->properties.contains(sourceConnector))
        return emitPropertyRead(source, sourceConnector, target, declaredType, asReturn);
    if (sourceConnector == QLatin1String("_context")) {
        // The type text is put together here, and a reference to a local string would dangle after
        // the return; the state keeps it instead. A dynamic child is already a pointer member,
        // while an embedded one needs its address taken.
        QString const& type = s.keepType(source->getTypeName() + QStringLiteral(" *"));
        s.writeStatement(type, target, declaredType, asReturn,
            (record.dynamic ? QString() : QStringLiteral("&")) + QStringLiteral("context->") + record.name);
        return type;
    }
    QString const message = QStringLiteral("Connector '") + sourceConnector
        + QStringLiteral("' type unknown on object '") + record.name + QLatin1Char('\'');
    // The connector's name comes from the document, and a line break in it would end a `//`
    // comment and let the rest stand as code. The text therefore goes through lineComment here,
    // while the log gets it as it is.
    s.source() << s.indentation() << "// " << CodeText::lineComment(message) << '\n';
    s.log(ErrorTypeError, message);
    return GenerationState::noType();
}

// Reads a child's property straight from its struct. The property's literal supplies the type and
// also the value to fall back on when a dynamic child is null.
QString const& ExpressionEmitter::emitPropertyRead(QSharedPointer<BaseObject> const& source, QString const& property,
    QStringView target, QString const& declaredType, bool asReturn)
{
    NodeRecord const& record = s.record(source);
    NodeRecord::Literal const& rendered = s.literalOf(source, property);
    QString const& type = rendered.type;
    QString const& literal = rendered.literal;
    if (type.isEmpty())
        s.log(ErrorTypeError, QStringLiteral("No type for connection '") + property + QLatin1Char('\''));

    // A lazily allocated child is created first; should that fail, the
    // pointer stays null and the guard below yields the property's value.
    if (record.dynamic && !record.instanced)
        m_Children.writeValidateCall(source);

    QString const access = property.startsWith(QLatin1String("_widget"))
        ? QStringLiteral("Widget.") + s.tables.field(property)
        : property;
    QString const member = QStringLiteral("context->") + record.name + (record.dynamic ? "->" : ".") + access;
    QSharedPointer<MetaObject const> const& meta = record.meta;
    // A variable is a plain field; other properties are called with the child's owner. For an
    // embedded child `c1` and a property `speed` this gives `context->c1.speed`, or
    // `context->c1.speed(context->c1.Owner)`.
    QString value = meta->properties.value(property).variable ? member
                                                              : member + QStringLiteral("(context->") + record.name
            + (record.dynamic ? "->" : ".") + QStringLiteral("Owner)");
    // With the literal 5, a dynamic `c1` gives `(context->c1 ? (context->c1->speed) : (5))`. The
    // outer parentheses keep the conditional whole inside a larger expression.
    if (record.dynamic)
        value = QStringLiteral("(context->") + record.name + QStringLiteral(" ? (") + value + QStringLiteral(") : (")
            + literal + QStringLiteral("))");
    s.writeStatement(type, target, declaredType, asReturn, value);
    return type;
}

QString const& ExpressionEmitter::emitFunctionValue(
    QSharedPointer<BaseObject> const& source, QStringView target, QString const& declaredType, bool asReturn)
{
    NodeRecord const& record = s.record(source);
    MetaFunction const* function = record.function;
    QString const& name = record.name;
    // The name must match the one the declarations put into the set, character for character: type
    // `Lamp` and node `f1` give `Lamp_f1__return`. If they differ, the lookup fails and one of the
    // other two ways is taken.
    QString const helper = s.typeName + QLatin1Char('_') + name + QStringLiteral("__return");
    QString const& type = s.storageType(function->returnType);
    // The order matters: a helper wins even when the function is buffered. Without a helper, a
    // buffered result is read from its field in the context, and otherwise the call is written
    // right here, at the point of use.
    if (m_ReturnHelpers.contains(helper))
        s.writeStatement(type, target, declaredType, asReturn, helper + QStringLiteral("(context)"));
    else if (function->buffered)
        s.writeStatement(type, target, declaredType, asReturn, QStringLiteral("context->") + name);
    else
        m_Calls->emitCall(source, target, declaredType, asReturn);
    return type;
}

QString const& ExpressionEmitter::emitUnconnected(QSharedPointer<BaseObject> const& node, QString const& connector,
    QStringView target, QString const& declaredType, bool asReturn)
{
    NodeRecord::Literal const& literal = s.literalOf(node, connector);
    NodeRecord const& record = s.record(node);
    // An operator set to float whose open input holds the literal 1 reports float rather than int,
    // so the value agrees with the type chosen on the node. Other nodes report the literal's own
    // type.
    QString const& type
        = record.kind == NodeRecord::BuiltinNode && takesNodeType(record.tag) ? s.valueType(node) : literal.type;
    s.writeStatement(type, target, declaredType, asReturn, literal.literal);
    return type;
}

QString const& ExpressionEmitter::emitBuiltinValue(QSharedPointer<BaseObject> const& node, QString const& connector,
    QStringView target, QString const& declaredType, bool asReturn, QString const& sourceName,
    QSharedPointer<BaseObject> const& source, QString const& sourceConnector)
{
    Q_UNUSED(node)
    Q_UNUSED(connector)
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return GenerationState::noType();

    // The tag of the source decides, not that of the node asking. Tags not listed have no value to
    // read and yield the empty type.
    switch (s.record(source).tag) {
    case NodeRecord::BlockInput: {
        QString const& valueType = s.valueType(source);
        s.beginStatement(valueType, target, declaredType, asReturn);
        // An input is fetched by a call through the context, so the generated function around it
        // must have an `owner` in scope; a variable, below, is a plain field and needs none.
        s.source() << "context->" << sourceName << "(owner)";
        s.endStatement();
        return valueType;
    }
    case NodeRecord::BlockVariable: {
        QString const& valueType = s.valueType(source);
        s.beginStatement(valueType, target, declaredType, asReturn);
        s.source() << "context->" << sourceName;
        s.endStatement();
        return valueType;
    }
    case NodeRecord::OperatorUnary:
        return m_Operators->emitUnary(source, target, declaredType, asReturn);
    case NodeRecord::OperatorBinary:
        return m_Operators->emitBinary(source, target, declaredType, asReturn);
    case NodeRecord::OperatorTernary:
        return m_Operators->emitTernary(source, target, declaredType, asReturn);
    case NodeRecord::SwitchSelect:
        return m_Operators->emitSwitchSelect(source, target, declaredType, asReturn);
    case NodeRecord::WidgetInterface:
        return emitWidgetInterfaceValue(sourceConnector, target, declaredType, asReturn);
    default:
        return GenerationState::noType();
    }
}

QString const& ExpressionEmitter::emitWidgetInterfaceValue(
    QString const& connector, QStringView target, QString const& declaredType, bool asReturn)
{
    // These are static because the function returns a reference to one of them.
    static QString const rectType = QStringLiteral("Vx_Kro_Rect16");
    static QString const activeType = QStringLiteral("int");
    static QString const pointerType = QStringLiteral("Vx_Kro_Widget *");
    static QString const fieldType = QStringLiteral("vx_int16_t");
    QString const* valueType = &fieldType;
    QString expression;
    // The ending is tested first, so one branch serves all rectangle connectors. A connector
    // matching none of the three tests is read as a 16-bit field of the widget.
    if (connector.endsWith(QLatin1String("Rect"))) {
        valueType = &rectType;
        expression = QStringLiteral("context->Widget.") + s.tables.field(connector);
    } else if (connector == QLatin1String("_widgetActive")) {
        valueType = &activeType;
        expression = QStringLiteral("Vx_Kro_Widget_GetActive((Vx_Kro_Widget *)context)");
    } else if (connector == QLatin1String("_widgetPointer")) {
        valueType = &pointerType;
        expression = QStringLiteral("(Vx_Kro_Widget *)context");
    } else {
        expression = QStringLiteral("context->Widget.") + s.tables.field(connector);
    }
    s.writeStatement(*valueType, target, declaredType, asReturn, expression);
    return *valueType;
}

QString const& ExpressionEmitter::emitChildOutput(QSharedPointer<BaseObject> const& source, QString const& output,
    QStringView target, QString const& declaredType, bool asReturn)
{
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return GenerationState::noType();

    NodeRecord const& record = s.record(source);
    MetaLogicObject const* logic = record.logic;
    // This method can also be entered directly, without the lookup in emitChildValue, so a record
    // without logic is allowed for and gives an empty type text to storageType.
    QString const& type = s.storageType(logic ? logic->outputVariables.value(output).type : QString());
    if (record.dynamic && !record.instanced)
        m_Children.writeValidateCall(source);

    // Outputs are functions named after the child's type and take the child's address. Type
    // `Lamp`, output `level` and an embedded child `c1` give `Lamp_level(&context->c1)`; a dynamic
    // one gives `(context->c1 ? (Lamp_level(context->c1)) : 0)`, so the function is not called
    // with null.
    QString value = source->getTypeName() + QLatin1Char('_') + output + QLatin1Char('(')
        + (record.dynamic ? QString() : QStringLiteral("&")) + QStringLiteral("context->") + record.name
        + QLatin1Char(')');
    if (record.dynamic)
        value = QStringLiteral("(context->") + record.name + QStringLiteral(" ? (") + value + QStringLiteral(") : 0)");
    s.writeStatement(type, target, declaredType, asReturn, value);
    return type;
}
