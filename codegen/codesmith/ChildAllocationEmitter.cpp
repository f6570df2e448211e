/*
 * Writes the C statements and functions that set up, create and free the children of a generated
 * type. The flags readAllocation puts into a NodeRecord steer the rest, so it must run before the
 * other methods are asked about that node. writeChildFunctions remembers the initializer it wrote,
 * and initStaticChild then emits a call to it instead of repeating the statements. Both routes
 * rest on writeInitializationBlock, which also collects the static widgets it inserted.
 */
#include "ChildAllocationEmitter.h"

#include "GenerationState.h"
#include "LogicCodesmith.h"
#include "WidgetPropertyTables.h"

#include <MetaActorObject.h>
#include <MetaLogicObject.h>

namespace {

bool isOneOf(QString const& slot, std::initializer_list<char const*> names)
{
    for (char const* name : names) {
        if (slot == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace

ChildAllocationEmitter::ChildAllocationEmitter(GenerationState& state)
    : s(state)
{ }

QString ChildAllocationEmitter::readAllocation(BaseObject const& node, NodeRecord& record)
{
    // Only widgets are allocated; the record's flags stay false for every
    // other node.
    if (!record.widget)
        return QString();
    QString const allocation = node.getPropertyText(QStringLiteral("_allocation"));
    // "Lazy Persistent" and "Instanced" set dynamic as well, which means the member is a pointer
    // and not an embedded struct. Any other text, "Static" included, leaves all three flags false.
    record.instanced = allocation == QLatin1String("Instanced");
    record.persistent = allocation == QLatin1String("Lazy Persistent");
    record.dynamic = allocation == QLatin1String("Lazy") || record.persistent || record.instanced;
    return allocation;
}

void ChildAllocationEmitter::writeChildFunctions(QSharedPointer<BaseObject> const& node)
{
    NodeRecord const& record = s.record(node);
    QString const& m = record.name;
    QString const& T = s.typeName;
    QString const C = node->getTypeName();
    // The child's functions stand at the top level of the source.
    GenerationState::IndentScope const topLevel(s, 0);

    QString const initializer = T + QStringLiteral("__") + m + QStringLiteral("__Initializer");
    s.reserveName(initializer);
    // Stored under the node's address, so initStaticChild must be given the same object to find
    // it.
    m_Initializers.insert(node.data(), initializer);
    s.source() << "void " << initializer << '(' << T << " *context)\n";
    s.openBlock();
    writeInitializationBlock(node);
    s.closeBlock();
    s.source() << '\n';

    // An embedded child needs only its initializer, since its storage comes with the parent's
    // struct.
    if (!record.dynamic)
        return;
    if (record.instanced) {
        s.source() << "/* ERROR: Instanced not yet implemented */\n";
        return;
    }

    QString const validate = T + QStringLiteral("__") + m + QStringLiteral("__Validate");
    s.reserveName(validate);
    s.source() << "void " << validate << '(' << T << " *context)\n";
    s.openBlock();
    // A child that exists already is left alone, so repeated calls neither allocate nor start it
    // twice.
    s.source() << s.indentation() << "if (!context->" << m << ")\n";
    s.openBlock();
    s.source() << s.indentation() << C << " *object = (" << C << " *)calloc(1, sizeof(" << C << "));\n";
    s.source() << s.indentation() << "if (!object)\n";
    s.openBlock();
    s.source() << s.indentation() << "return;\n";
    s.closeBlock();
    // The pointer is stored before the initializer is called, because the initializer begins by
    // reading the object from this member. Start comes last: it is reached through Widget.Slots,
    // which calloc left zero.
    s.source() << s.indentation() << "context->" << m << " = object;\n";
    s.source() << s.indentation() << initializer << "(context);\n";
    s.source() << s.indentation() << "context->" << m << "->Widget.Slots->Start(context->" << m << ");\n";
    s.closeBlock();
    s.closeBlock();
    s.source() << '\n';

    QString const destroy = T + QStringLiteral("__") + m + QStringLiteral("__Destroy");
    s.reserveName(destroy);
    s.source() << "void " << destroy << '(' << T << " *context)\n";
    s.openBlock();
    // The widget is deactivated, detached and given its End slot while its memory is still valid.
    // Clearing the member after the free makes presence guards skip the child and lets a later
    // Validate allocate it anew.
    s.source() << s.indentation() << "if (context->" << m << ")\n";
    s.openBlock();
    s.source() << s.indentation() << "Vx_Kro_Widget_SetActive((Vx_Kro_Widget *)context->" << m << ", 0);\n";
    s.source() << s.indentation() << "Vx_Kro_Widget_Detach((Vx_Kro_Widget *)context->" << m << ");\n";
    s.source() << s.indentation() << "context->" << m << "->Widget.Slots->End(context->" << m << ");\n";
    s.source() << s.indentation() << "Vx_Kro_Widget_Free((Vx_Kro_Widget *)context->" << m << ");\n";
    s.source() << s.indentation() << "context->" << m << " = 0;\n";
    s.closeBlock();
    s.closeBlock();
    s.source() << '\n';
}

void ChildAllocationEmitter::writeInitializationBlock(QSharedPointer<BaseObject> const& node)
{
    NodeRecord const& record = s.record(node);
    QString const& m = record.name;
    QString const& T = s.typeName;
    QString const C = node->getTypeName();
    QString const in = s.indentation();
    QSharedPointer<MetaObject const> const& meta = record.meta;

    s.source() << in << C << " *object = " << (record.dynamic ? "" : "&") << "context->" << m << ";\n";
    // The type's own initializer runs first and the assignments below override it. Properties
    // skipped as unchanged rely on the defaults it sets.
    s.source() << in << C << "__Initializer(object);\n";
    s.source() << in << "object->Owner = context;\n";
    // In an application the child is a root widget that covers the display and starts inactive;
    // the loop below skips `_widgetActive` so that this 0 stays.
    if (s.isApplication) {
        s.source() << in << "object->Widget.Root = 1;\n";
        s.source() << in << "object->Widget.Active = 0;\n";
        s.source() << in << "object->Widget.GlobalX = 0;\n";
        s.source() << in << "object->Widget.GlobalY = 0;\n";
        s.source() << in << "object->Widget.GlobalWidth = VX_DispWidth;\n";
        s.source() << in << "object->Widget.GlobalHeight = VX_DispHeight;\n";
    }
    if (record.instanced)
        s.source() << in << "object->Widget.Instanced = 1;\n";

    for (auto it = meta->properties.cbegin(); it != meta->properties.cend(); ++it) {
        MetaProperty const& property = it.value();
        QString const& name = it.key();
        if (property.isStatic && !property.variable)
            continue;
        // Built-in widget properties count as set even at their default. Others need an input wire
        // or a text unlike the default's: with default "5", an unwired "5" is left out but "5.0"
        // is written.
        bool const builtinWidget = name.startsWith(QLatin1String("_widget"));
        bool const set = builtinWidget || (!property.variable && record.hasWire(NodeRecord::InputWire, name))
            || node->getPropertyText(name) != property.defaultValue.toString();
        if (!set)
            continue;
        // A variable receives its literal. Any other property receives the name of a function:
        // type Panel, child Knob and property Gain give Panel_Knob_Gain__Property.
        if (property.variable) {
            if (name == QLatin1String("_widgetActive") && (s.isApplication || record.dynamic))
                continue;
            QString const& literal = s.literalOf(node, name).literal;
            QString const target = builtinWidget ? QStringLiteral("Widget.") + s.tables.field(name) : name;
            s.source() << in << "object->" << target << " = " << literal << ";\n";
        } else if (name != QLatin1String("_widgetPointer") && name != QLatin1String("_widgetContainer")) {
            s.source() << in << "object->" << name << " = " << T << '_' << m << '_' << name << "__Property;\n";
        }
    }

    // Only wired signals and writers are assigned; the rest keep what the type's initializer left
    // there.
    if (MetaLogicObject const* logic = record.logic) {
        for (auto it = logic->signalCallbacks.cbegin(); it != logic->signalCallbacks.cend(); ++it) {
            if (record.hasWire(NodeRecord::SignalWire, it.key()))
                s.source() << in << "object->" << it.key() << " = " << T << '_' << m << '_' << it.key()
                           << "__Signal;\n";
        }
        for (auto it = logic->writerVariables.cbegin(); it != logic->writerVariables.cend(); ++it) {
            if (record.hasWire(NodeRecord::WriterWire, it.key()))
                s.source() << in << "object->" << it.key() << " = " << T << '_' << m << '_' << it.key()
                           << "__Writer;\n";
        }
    }

    // The widget goes under the document itself unless its parent node has a record; then it goes
    // under that member, whose address is taken only when it is embedded.
    if (s.isWidget && record.widget) {
        QString parent = QStringLiteral("context");
        QSharedPointer<BaseObject> const parentNode = node->getParent();
        if (parentNode && s.records().contains(parentNode)) {
            NodeRecord const& parentRecord = s.record(parentNode);
            parent = (parentRecord.dynamic ? QString() : QStringLiteral("&")) + QStringLiteral("context->")
                + parentRecord.name;
        }
        s.source() << in << "Vx_Kro_Widget_InsertBottom((Vx_Kro_Widget *)object, (Vx_Kro_Widget *)" << parent << ");\n";
        // Dynamic children stay off this list because their Destroy function detaches them.
        if (!record.dynamic)
            m_InsertedStaticChildren.append(m);
    }
}

// Call this only for dynamic children: a static one has no Validate function, and that is not
// checked here.
void ChildAllocationEmitter::writeValidateCall(QSharedPointer<BaseObject> const& node)
{
    NodeRecord const& record = s.record(node);
    if (record.instanced)
        return;
    s.source() << s.indentation() << s.typeName << "__" << record.name << "__Validate(context);\n";
}

// Needs no presence guard around it, since the written Destroy function tests the member itself.
// As with Validate, a static child has no such function.
void ChildAllocationEmitter::writeDestroyCall(QSharedPointer<BaseObject> const& node)
{
    NodeRecord const& record = s.record(node);
    if (record.instanced)
        return;
    s.source() << s.indentation() << s.typeName << "__" << record.name << "__Destroy(context);\n";
}

bool ChildAllocationEmitter::childNeedsSlot(QSharedPointer<BaseObject> const& node, QString const& slot) const
{
    return childNeedsSlot(node, s.record(node), slot);
}

bool ChildAllocationEmitter::childNeedsSlot(
    QSharedPointer<BaseObject> const& node, NodeRecord const& record, QString const& slot) const
{
    if (record.kind != NodeRecord::InstanceNode && record.kind != NodeRecord::FunctionNode)
        return false;
    if (record.actorType) {
        // The cast relies on actorType being set only when logic points to a MetaActorObject.
        auto const* actor = static_cast<MetaActorObject const*>(record.logic);
        bool const widget = record.widget;
        if (widget && s.isWidget) {
            // Inside a widget document, only lazy children are forwarded slots from here: End in
            // every case, Start only when `_widgetActive` is true.
            if (!record.dynamic || record.instanced)
                return false;
            if (slot == QLatin1String("End"))
                return true;
            return slot == QLatin1String("Start") && node->getProperty(QStringLiteral("_widgetActive")).toBool();
        }
        // A widget in a document that is no widget gets this fixed set, whether or not its type
        // lists the slot among its callbacks.
        if (widget)
            return isOneOf(slot, {"Start", "End", "Update", "Idle", "Enable", "Disable", "Render"});
        if (!actor->slotCallbacks.contains(slot))
            return false;
        // The type has the slot at this point. An inactive actor is still started and ended, but
        // gets no Update or Idle.
        if (node->getProperty(QStringLiteral("_active")).toBool())
            return isOneOf(slot, {"Start", "End", "Update", "Idle"});
        return isOneOf(slot, {"Start", "End"});
    }
    if (record.updateFunction)
        return slot == QLatin1String("Update") && node->getProperty(QStringLiteral("_active")).toBool();
    if (record.renderFunction)
        return slot == QLatin1String("Render") && node->getProperty(QStringLiteral("_active")).toBool();
    return false;
}

bool ChildAllocationEmitter::openPresenceGuard(QSharedPointer<BaseObject> const& node)
{
    NodeRecord const& record = s.record(node);
    if (!record.dynamic)
        return false;
    // The block stays open, so the caller must close it exactly when true is returned.
    s.source() << s.indentation() << "if (context->" << record.name << ")\n";
    s.openBlock();
    return true;
}

void ChildAllocationEmitter::initStaticChild(QSharedPointer<BaseObject> const& node)
{
    auto it = m_Initializers.constFind(node.data());
    if (it != m_Initializers.constEnd()) {
        s.source() << s.indentation() << it.value() << "(context);\n";
        return;
    }
    // Each child's statements declare a local named `object`; the block keeps those of several
    // children in one function from clashing.
    s.openBlock();
    writeInitializationBlock(node);
    s.closeBlock();
}
