/*
 * Writes the function bodies of a generated C type, and the header declarations for some of them.
 * write() goes through the builtin slots first, then the functions that single nodes need, then an
 * application's entry points and the simulation block. Text goes straight to the source and header
 * streams of the shared GenerationState, so the order of calls is the order of the output. Values,
 * signal flow, function calls and child handling are left to the other emitters, which write into
 * the same body while a FunctionBody is alive.
 */
#include "BodyEmitter.h"

#include "ChildAllocationEmitter.h"
#include "CodeText.h"
#include "Declarations.h"
#include "ExpressionEmitter.h"
#include "FunctionCallEmitter.h"
#include "GenerationState.h"
#include "LogicCodesmith.h"
#include "NodeSummary.h"
#include "SignalFlowEmitter.h"
#include "SimulationStructText.h"
#include "WidgetPropertyTables.h"

#include <ListMap.h>
#include <MetaFunction.h>
#include <MetaLogicObject.h>

#include <QTextStream>

namespace {

// In these slots the widget base runs before the type's own statements; in the others it runs
// after them. writeBuiltinSlot and writeSlotNodeFunction both go by this test.
bool isStartingSlot(QString const& slot)
{
    return slot == QLatin1String("Initialize") || slot == QLatin1String("Start") || slot == QLatin1String("Enable");
}

// The body of a generated function for as long as it lives: "{" and the
// owner local (after the typed context of a function that takes `void *c`),
// the statements written meanwhile one level in, and the closing "}". The
// function's head comes before it.
class FunctionBody
{
public:
    // The generated statements expect a local or parameter named context. With castContext it is
    // made from `void *c`; without it the function's head must already declare it.
    FunctionBody(GenerationState& state, bool castContext)
        : m_State(state)
        , m_Statements(state, 1)
    {
        CodeStream& source = m_State.source();
        source << "{\n";
        if (castContext)
            source << '\t' << m_State.typeName << " *context = (" << m_State.typeName << " *)c;\n";
        source << "\tvoid *owner = context->Owner;\n";
        // Keeps the C compiler from warning when no statement in the body uses owner.
        source << "\t(void)owner;\n";
    }
    // Writes the closing brace, so the object must be a named local that outlives the statements.
    // An unnamed temporary would close the function before its first statement.
    ~FunctionBody() { m_State.source() << "}\n\n"; }
    FunctionBody(FunctionBody const&) = delete;
    FunctionBody& operator=(FunctionBody const&) = delete;

private:
    GenerationState& m_State;
    GenerationState::IndentScope const m_Statements;
};

} // namespace

BodyEmitter::BodyEmitter(GenerationState& state, NodeSummary const& summary, Declarations const& declared,
    ExpressionEmitter& expressions, SignalFlowEmitter& flow, FunctionCallEmitter& calls,
    ChildAllocationEmitter& children)
    : s(state)
    , m_Summary(summary)
    , m_Declared(declared)
    , m_Expressions(expressions)
    , m_Flow(flow)
    , m_Calls(calls)
    , m_Children(children)
{ }

void BodyEmitter::write()
{
    // slotList sets the order of the output and bodySlots only filters it. These bodies come
    // before the node functions, so a __Builtin function is defined before the slot node's
    // function that calls it.
    for (QString const& slot : m_Declared.slotList) {
        if (m_Declared.bodySlots.contains(slot))
            writeBuiltinSlot(slot);
    }
    for (auto it = s.records().cbegin(); it != s.records().cend(); ++it)
        writeNodeFunctions(it.key(), it.value());
    if (s.isApplication)
        writeApplicationEntryPoints();
    writeSimulationBlock();
}

// Called for slots that have a node of their own. If a __Builtin body was written it is called,
// and that body makes the widget base call itself; calling the base directly as well would run it
// twice. With neither a body nor a declared widget slot, nothing is written.
void BodyEmitter::writeBaseSlotLine(QString const& slot)
{
    if (m_Declared.bodySlots.contains(slot))
        s.source() << '\t' << s.typeName << '_' << slot << "__Builtin(context);\n";
    else if (s.isWidget && m_Declared.declaredSlots.contains(slot))
        s.source() << "\tVx_Kro_Widget_" << slot << "((Vx_Kro_Widget *)context); \n";
}

void BodyEmitter::writeBuiltinSlot(QString const& slot)
{
    QString const& T = s.typeName;
    QSharedPointer<BaseObject> const named = m_Summary.slotNamedNodes.value(slot);
    // The clash is only logged; the body is still written, under the __Builtin name.
    if (named && named->getTypeName() != QLatin1String("_LogicBlockSlot"))
        s.log(ErrorTypeError, QStringLiteral("Node conflicts with builtin '") + slot + QStringLiteral("' slot name"));

    QString const function = T + QLatin1Char('_') + slot;
    // Without a node of that name the builtin body is the slot: for a type Foo it is Foo_Update
    // and is declared in the header. With one, writeSlotNodeFunction declares and defines
    // Foo_Update, and this body becomes Foo_Update__Builtin.
    if (!named) {
        s.header() << "KRO_SLOT(" << slot << ")\n";
        s.header() << "void " << function << '(' << T << " *context);\n\n";
        s.source() << "void " << function << '(' << T << " *context)\n";
    } else {
        s.source() << "void " << function << "__Builtin(" << T << " *context)\n";
    }
    FunctionBody const body(s, false);

    if (s.isWidget && isStartingSlot(slot))
        s.source() << "\tVx_Kro_Widget_" << slot << "((Vx_Kro_Widget *)context);\n";
    // Update visits every record, as any node may have wired properties to refresh. A node's
    // refresh comes before its forwarding, so the child updates with the new values.
    if (slot == QLatin1String("Update")) {
        for (auto it = s.records().cbegin(); it != s.records().cend(); ++it) {
            writeUpdateRefresh(it.key(), it.value());
            if (m_Children.childNeedsSlot(it.key(), it.value(), slot))
                writeSlotForwarding(it.key(), slot);
        }
    } else {
        // Only these nodes take part in the slot.
        NodeRecordMap::Part const takers = s.records().instancesAndFunctions();
        for (auto it = takers.begin(); it != takers.end(); ++it) {
            if (m_Children.childNeedsSlot(it.key(), it.value(), slot))
                writeSlotForwarding(it.key(), slot);
        }
    }
    // The base follows the children here, the reverse of the starting slots. At End the inserted
    // static children are detached last, after their own End and the base's.
    if (s.isWidget && !isStartingSlot(slot)) {
        s.source() << "\tVx_Kro_Widget_" << slot << "((Vx_Kro_Widget *)context);\n";
        if (slot == QLatin1String("End")) {
            for (QString const& child : m_Children.insertedStaticChildren())
                s.source() << "\tVx_Kro_Widget_Detach((Vx_Kro_Widget *)&context->" << child << "); \n";
        }
    }
}

// Writes up to three steps for one node: switch a dynamic child on or off from its wired activity,
// destroy it if it is inactive, then copy the wired properties. The order matters, since the
// destroy test reads the activity after the switch and the copies skip a child that is no longer
// there.
void BodyEmitter::writeUpdateRefresh(QSharedPointer<BaseObject> const& node, NodeRecord const& record)
{
    QString const& N = record.name;
    bool const dynamic = record.dynamic;
    bool const isVariable = record.tag == NodeRecord::BlockVariable;
    QString const widgetActive = QStringLiteral("_widgetActive");

    if (dynamic && record.updated && record.hasWire(NodeRecord::UpdateWire, widgetActive)) {
        QStringView const active = s.uniqueLocalName(QStringLiteral("active"));
        m_Expressions.resolveInput(node, widgetActive, active, QString(), false);
        s.source() << s.indentation() << "if (" << active << ")\n";
        s.openBlock();
        m_Children.writeValidateCall(node);
        m_Children.openPresenceGuard(node);
        s.source() << s.indentation() << "Vx_Kro_Widget_SetActive((Vx_Kro_Widget *)context->" << N << ", 1);\n";
        s.closeBlock();
        s.closeBlock();
        // Reached in the generated code only when active is zero, so the child is switched off
        // with that value. A child that was never created is left alone.
        s.source() << s.indentation() << "else if (context->" << N << ")\n";
        s.openBlock();
        s.source() << s.indentation() << "Vx_Kro_Widget_SetActive((Vx_Kro_Widget *)context->" << N << ", " << active
                   << ");\n";
        s.closeBlock();
    }

    // Instanced and persistent children are spared. For the others the pointer is tested before
    // Widget.Active is read through it.
    if (dynamic && !record.instanced && !record.persistent) {
        s.source() << s.indentation() << "if (context->" << N << " && !context->" << N << "->Widget.Active)\n";
        s.openBlock();
        m_Children.writeDestroyCall(node);
        s.closeBlock();
    }

    if (!record.updated)
        return;
    QSharedPointer<MetaObject const> const& meta = record.meta;
    QStringList properties;
    // The activity of a dynamic child was dealt with above and is left out here. A static child's
    // activity stays in the list and is written like any other property.
    for (auto it = meta->properties.cbegin(); it != meta->properties.cend(); ++it) {
        if (record.hasWire(NodeRecord::UpdateWire, it.key()) && !(dynamic && it.key() == widgetActive))
            properties.append(it.key());
    }
    // Returning here avoids an empty if block around no assignments.
    if (properties.isEmpty())
        return;

    // One null test covers all the assignments, and the locals are resolved inside it, so inputs
    // aren't evaluated for an absent child.
    if (dynamic) {
        s.source() << s.indentation() << "if (context->" << N << ")\n";
        s.openBlock();
    }
    for (QString const& property : properties) {
        QStringView const local = s.uniqueLocalName(QStringLiteral("update_variable"));
        m_Expressions.resolveInput(node, property, local, QString(), false);
        if (property.startsWith(QLatin1String("_widget"))) {
            QString const setter = s.tables.setter(property);
            // The interface node stands for the generated widget itself. A dynamic child is
            // already a pointer, context->label, while a static one is a member and needs its
            // address, &context->label.
            QString const target = node->getTypeName() == QLatin1String("_WidgetInterface")
                ? QStringLiteral("context")
                : (dynamic ? QString() : QStringLiteral("&")) + QStringLiteral("context->") + N;
            if (setter.isEmpty()) {
                QString const message = QStringLiteral("Widget property '") + property + QStringLiteral("' of '") + N
                    + QStringLiteral("' cannot be written");
                s.source() << s.indentation() << "// ERROR: " << CodeText::lineComment(message) << '\n';
                s.log(ErrorTypeError, message);
            } else {
                s.source() << s.indentation() << setter << "((Vx_Kro_Widget *)" << target << ", " << local << ");\n";
            }
        } else {
            // A variable node is the field itself, as in context->speed = value. Other nodes are
            // structs, whose property is reached with an arrow when dynamic and a dot when static.
            s.source() << s.indentation() << "context->" << N;
            if (!isVariable)
                s.source() << (dynamic ? "->" : ".") << property;
            s.source() << " = " << local << ";\n";
        }
    }
    if (dynamic)
        s.closeBlock();
}

// Writes what one node does when the slot runs. Actor nodes get a call to their own slot, wrapped
// in the tests it needs, or a create or destroy step in its place; function nodes are simply
// called.
void BodyEmitter::writeSlotForwarding(QSharedPointer<BaseObject> const& node, QString const& slot)
{
    NodeRecord const& record = s.record(node);
    if (record.actorType) {
        QString const& N = record.name;
        bool const widget = record.widget;
        bool const dynamic = record.dynamic;
        // This is the activity set on the node itself, read at generation time; a wired activity
        // is handled by writeUpdateRefresh.
        bool const active = widget && node->getProperty(QStringLiteral("_widgetActive")).toBool();
        bool const start = slot == QLatin1String("Start");
        bool const end = slot == QLatin1String("End");
        // Slots such as Update and Render reach a widget only while it is active. Start, End,
        // Enable and Disable are passed on whatever its state.
        bool const activityGuard
            = widget && !start && !end && slot != QLatin1String("Enable") && slot != QLatin1String("Disable");
        QString const reference = (dynamic ? QString() : QStringLiteral("&")) + QStringLiteral("context->") + N;
        // A widget is called through its slot table at run time; any other actor is called by
        // name, for example Foo_Update.
        QString const call = widget
            ? QString(QStringLiteral("((Vx_Kro_Widget *)") + reference + QStringLiteral(")->Slots->") + slot)
            : QString(node->getTypeName() + QLatin1Char('_') + slot);

        // Destroying takes the place of forwarding End.
        if (widget && dynamic && !record.instanced && end) {
            m_Children.writeDestroyCall(node);
            return;
        }
        // Counts the blocks opened below, so that the loop at the end closes as many.
        int guards = 0;
        if (dynamic && !start) {
            s.source() << s.indentation() << "if (context->" << N << ")\n";
            s.openBlock();
            ++guards;
        }
        if (activityGuard) {
            s.source() << s.indentation() << "if (((Vx_Kro_Widget *)" << reference << ")->Active)\n";
            s.openBlock();
            ++guards;
        }
        // A dynamic child isn't sent Start from here. A widget set active is created and switched
        // on; otherwise nothing is written and the child is left to a later step.
        if (dynamic && start) {
            if (widget && active) {
                m_Children.writeValidateCall(node);
                // openPresenceGuard may open no block, and an extra close would unbalance the
                // braces.
                bool const guarded = m_Children.openPresenceGuard(node);
                s.source() << s.indentation() << "Vx_Kro_Widget_SetActive((Vx_Kro_Widget *)" << reference << ", 1);\n";
                if (guarded)
                    s.closeBlock();
            }
        } else {
            if (end && s.isApplication)
                s.source() << s.indentation() << "Vx_Kro_Widget_SetActive((Vx_Kro_Widget *)" << reference << ", 0);\n";
            s.source() << s.indentation() << call << '(' << reference << ");\n";
            // In an application a static widget that is active from the outset is switched on only
            // after its Start has run.
            if (s.isApplication && widget && start && active)
                s.source() << s.indentation() << "Vx_Kro_Widget_SetActive((Vx_Kro_Widget *)" << reference << ", 1);\n";
        }
        while (guards-- > 0)
            s.closeBlock();
        return;
    }
    // The result of the call isn't kept, so the node is run for its effect in this slot.
    if (record.updateFunction || record.renderFunction)
        m_Calls.emitCall(node, QString(), QString(), false);
}

void BodyEmitter::writeNodeFunctions(QSharedPointer<BaseObject> const& node, NodeRecord const& record)
{
    switch (record.kind) {
    case NodeRecord::BuiltinNode:
        if (record.tag == NodeRecord::BlockOutput)
            writeOutputFunction(node);
        else if (record.tag == NodeRecord::BlockSlot)
            writeSlotNodeFunction(node);
        break;
    case NodeRecord::InstanceNode:
        writeInstanceFunctions(node);
        break;
    case NodeRecord::FunctionNode:
        writeReturnHelper(node);
        break;
    case NodeRecord::OtherNode:
        break;
    }
    // Tested apart from the switch because the tag is independent of the kind: an interface node
    // can also have functions written above.
    if (record.tag == NodeRecord::WidgetInterface)
        writeContainerFunction(node);
}

void BodyEmitter::writeOutputFunction(QSharedPointer<BaseObject> const& node)
{
    QString const& T = s.typeName;
    QString const& N = s.nameOf(node);
    // The annotation carries the type as declared, while the C function returns the storage type
    // worked out from its standardized form.
    QString const& declared = s.propertyText(node, QStringLiteral("_type"));
    QString const& result = s.storageType(s.standardized(declared));
    s.header() << "KRO_OUTPUT(" << N << ", Type = " << CodeText::value(declared) << ")\n";
    s.header() << result << ' ' << T << '_' << N << '(' << T << " *context);\n\n";
    s.source() << result << ' ' << T << '_' << N << '(' << T << " *context)\n";
    FunctionBody const body(s, false);
    m_Expressions.resolveInput(node, QStringLiteral("value"), QString(), QString(), true);
}

void BodyEmitter::writeSlotNodeFunction(QSharedPointer<BaseObject> const& node)
{
    QString const& T = s.typeName;
    QString const& N = s.nameOf(node);
    s.header() << "KRO_SLOT(" << N << ")\n";
    s.header() << "void " << T << '_' << N << '(' << T << " *context);\n\n";
    s.source() << "void " << T << '_' << N << '(' << T << " *context)\n";
    FunctionBody const body(s, false);
    bool const starting = isStartingSlot(N);
    // The signal flow goes after the base in a starting slot and before it in the rest, matching
    // the order in writeBuiltinSlot.
    if (starting)
        writeBaseSlotLine(N);
    m_Flow.emitSignal(node, QStringLiteral("signal"));
    if (!starting)
        writeBaseSlotLine(N);
}

// Writes the callbacks through which a child reads its inputs, fires signals and sets variables of
// the owner. Each exists only if it is wired, and its name joins type, node and member, as in
// Foo_button_clicked__Signal.
void BodyEmitter::writeInstanceFunctions(QSharedPointer<BaseObject> const& node)
{
    QString const& T = s.typeName;
    NodeRecord const& record = s.record(node);
    QString const prefix = T + QLatin1Char('_') + record.name + QLatin1Char('_');
    QSharedPointer<MetaObject const> const& meta = record.meta;
    MetaLogicObject const* logic = record.logic;

    for (auto it = meta->properties.cbegin(); it != meta->properties.cend(); ++it) {
        if (it.value().isStatic || it.value().variable || !record.hasWire(NodeRecord::InputWire, it.key()))
            continue;
        s.source() << s.storageType(it.value().type) << ' ' << prefix << it.key() << "__Property(void *c)\n";
        // These callbacks take `void *c`, so the body begins by casting it to the generated type.
        FunctionBody const body(s, true);
        m_Expressions.resolveInput(node, it.key(), QString(), QString(), true);
    }

    QString const activeHelper = prefix + QStringLiteral("_active");
    // The helper is written only if the declarations promised it, so that declaration and
    // definition stay in step.
    if ((s.isActor || s.isApplication) && m_Declared.returnHelpers.contains(activeHelper)) {
        s.source() << "int " << activeHelper << '(' << T << " *context)\n";
        FunctionBody const body(s, false);
        m_Expressions.resolveInput(node, QStringLiteral("_active"), QString(), QString(), true);
    }

    for (auto it = logic->signalCallbacks.cbegin(); it != logic->signalCallbacks.cend(); ++it) {
        if (!record.hasWire(NodeRecord::SignalWire, it.key()))
            continue;
        s.source() << "void " << prefix << it.key() << "__Signal(void *c)\n";
        FunctionBody const body(s, true);
        m_Flow.emitFlow(record, NodeRecord::SignalWire, it.key());
    }

    for (auto it = logic->writerVariables.cbegin(); it != logic->writerVariables.cend(); ++it) {
        if (!record.hasWire(NodeRecord::WriterWire, it.key()))
            continue;
        QString const& type = s.storageType(it.value().type);
        s.source() << "void " << prefix << it.key() << "__Writer(void *c, " << type << " value)\n";
        FunctionBody const body(s, true);
        // The name passed here must match the value parameter in the head written above.
        m_Flow.emitWriters(record, it.key(), QStringLiteral("value"), type);
    }
}

void BodyEmitter::writeReturnHelper(QSharedPointer<BaseObject> const& node)
{
    QString const& T = s.typeName;
    QString const helper = T + QLatin1Char('_') + s.nameOf(node) + QStringLiteral("__return");
    // Most function nodes need no helper; the declarations decide, and the name built here has to
    // match theirs exactly.
    if (!m_Declared.returnHelpers.contains(helper))
        return;
    MetaFunction const* function = s.record(node).function;
    s.source() << s.storageType(function->returnType) << ' ' << helper << '(' << T << " *context)\n";
    FunctionBody const body(s, false);
    m_Calls.emitCall(node, QString(), QString(), true);
}

void BodyEmitter::writeContainerFunction(QSharedPointer<BaseObject> const& node)
{
    NodeRecord const& record = s.record(node);
    if (!record.containerInput)
        return;
    QString const function = s.typeName + QLatin1Char('_') + record.name + QStringLiteral("__Container");
    // Only the interface node whose name matches the declared function gets a body, which keeps a
    // second definition from being written.
    if (function != m_Declared.containerFunctionName)
        return;
    s.source() << "Vx_Kro_Widget *" << ' ' << function << "(void *c)\n";
    FunctionBody const body(s, true);
    m_Expressions.resolveInput(node, QStringLiteral("_widgetContainer"), QString(), QString(), true);
}

// The single application object is static, so C sets it to zero before Vx_Main__Start runs. The
// initializer must come before Start, and the other entry points just pass the object on to the
// slot of the same name.
void BodyEmitter::writeApplicationEntryPoints()
{
    QString const& T = s.typeName;
    s.source() << "static " << T << " application;\n\n";
    s.source() << "void Vx_Main__Start()\n{\n";
    s.source() << '\t' << T << "__Initializer(&application);\n";
    s.source() << '\t' << T << "_Start(&application);\n";
    s.source() << "}\n\n";
    static char const* const entryPoints[] = {"Update", "Render", "Idle", "End"};
    for (char const* slot : entryPoints) {
        s.source() << "void Vx_Main__" << slot << "()\n{\n";
        s.source() << '\t' << T << '_' << slot << "(&application);\n";
        s.source() << "}\n\n";
    }
}

void BodyEmitter::writeSimulationBlock()
{
    QString const& T = s.typeName;
    s.source() << "#ifdef KRO_SIMULATION\n";
    s.source() << "#include <stdlib.h>\n\n";

    // The inputs, by their names, which the name pass made distinct; the
    // literals live as long as the generation.
    std::vector<SimulationField> fields;
    for (auto it = s.records().cbegin(); it != s.records().cend(); ++it) {
        if (it.value().tag != NodeRecord::BlockInput)
            continue;
        NodeRecord::Literal const& rendered = s.literalOf(it.key(), QStringLiteral("default"));
        // The field holds pointers to the record's name and the literal, not copies, so the
        // records must stay unchanged until writeSimulationStruct has run.
        fields.push_back(SimulationField{&it.value().name, &rendered.type, &rendered.literal});
    }
    writeSimulationStruct(T, fields, s.source(), true);

    for (auto it = s.records().cbegin(); it != s.records().cend(); ++it) {
        QSharedPointer<BaseObject> const& node = it.key();
        if (it.value().tag != NodeRecord::BlockVariable)
            continue;
        QString const& declared = s.propertyText(node, QStringLiteral("_type"));
        // Array variables get no setter, as C can neither pass an array by value nor assign to
        // one.
        if (declared.contains(QLatin1Char('[')))
            continue;
        QString const& type = s.valueType(node);
        // For a type Foo and a variable speed this gives Foo__Set_speed__KRO, which casts its
        // context to the Foo__KRO struct and stores into the Instance inside it.
        s.source() << "void " << T << "__Set_" << it.value().name << "__KRO(void *context, " << type << " value) { (("
                   << T << "__KRO *)context)->Instance." << it.value().name << " = value; }\n";
    }
    s.source() << "\n#endif /* KRO_SIMULATION */\n\n";
}
