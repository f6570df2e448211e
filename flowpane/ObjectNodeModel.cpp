/*
 * Builds the list of pins a node shows from its object's type and property values, places them in
 * rows, and answers questions about them by name or by point. The prepare methods append pins, and
 * layoutInterface then gives each named pin its row and grows the node's rectangle. Both steps
 * only add to shared state, so clearInterfaces has to come before a rebuild. Pin colours come from
 * a cache shared by all models. The connector texts read the type's metadata afresh on each call,
 * and connected points are kept apart from the pins.
 */
#include "ObjectNodeModel.h"

#include <BaseObject.h>
#include <LogicNodeCatalogue.h>
#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <MetaType.h>

#include <algorithm>

namespace logicEditor {
namespace objectNode {

namespace {

// Grey marks the pins that carry calls and events, which have no value type to take a colour from.
const QColor kGrey(204, 204, 204);
// Fallback for a type name that the library does not resolve or that fits no colour rule.
const QColor kUnknownType(96, 96, 96);

// An empty return type counts as void, so a function without one gets a call pin and no output
// pin.
bool isVoid(const QString& returnType)
{
    return returnType.isEmpty() || returnType == QLatin1String("void") || returnType == QLatin1String("vx_void_t");
}

} // namespace

// The order of this list is the order in which prepareSlots places these events, ahead of a type's
// other slots.
const QStringList& standardEvents()
{
    static const QStringList events{QStringLiteral("Initialize"), QStringLiteral("Start"), QStringLiteral("Enable"),
        QStringLiteral("Update"), QStringLiteral("Idle"), QStringLiteral("Render"), QStringLiteral("Disable"),
        QStringLiteral("End")};
    return events;
}

// Pairs a type name with a property that holds a list or a count. It is a multi-hash because one
// type can have several: _LogicSwitchSelect has both "cases" and "results".
const QMultiHash<QString, QString>& arrayProperties()
{
    static const QMultiHash<QString, QString> table = [] {
        QMultiHash<QString, QString> t;
        t.insert(QStringLiteral("_LogicSwitch"), QStringLiteral("cases"));
        t.insert(QStringLiteral("_LogicSwitchSelect"), QStringLiteral("cases"));
        t.insert(QStringLiteral("_LogicSwitchSelect"), QStringLiteral("results"));
        t.insert(QStringLiteral("_LogicSequence"), QStringLiteral("count"));
        t.insert(QStringLiteral("_LogicWatcher"), QStringLiteral("variables"));
        return t;
    }();
    return table;
}

// Both parts must match as a pair: "results" is an array property of _LogicSwitchSelect but not of
// _LogicSwitch.
bool isArrayProperty(const QString& typeName, const QString& propertyName)
{
    return arrayProperties().contains(typeName, propertyName);
}

// The key is the type name alone and the map is shared by all models. It is filled by colorForType
// and handed out by reference, without a lock.
QHash<QString, QColor>& typeColors()
{
    static QHash<QString, QColor> colors;
    return colors;
}

// An entry stays until this call, so a type whose definition changes keeps its earlier colour
// unless the cache is cleared before the pins are rebuilt.
void clearTypeColors()
{
    typeColors().clear();
}

ObjectNodeModel::ObjectNodeModel(QSharedPointer<BaseObject> object)
    : object(std::move(object))
    , rect(0, 0, 200, 16)
{ }

// The two flags say what the pin permits; layoutInterface may still switch a side off depending on
// the kind of pin and the type's compact settings.
void ObjectNodeModel::append(
    int type, const QString& name, const QString& label, bool left, bool right, const QColor& color)
{
    InterfaceInfo pin;
    pin.interfaceType = type;
    pin.name = name;
    pin.label = label;
    pin.leftConnectable = left;
    pin.rightConnectable = right;
    pin.color = color;
    addInterface(pin);
}

// Turns a list size into the number of pins to create: a negative size gives 0, and a size above
// the limit gives the limit and logs a warning on the object. Callers loop up to the result, so
// one huge value cannot flood the node with pins.
int ObjectNodeModel::listedPins(const QString& name, int size) const
{
    const int limit = LogicNodeCatalogue::MaxListSize;
    if (size <= limit)
        return std::max(size, 0);
    const auto type = object->getSafeType();
    const QString typeText = type->displayName.isEmpty() ? object->getTypeName() : type->displayName;
    const QString listText
        = type->properties.value(name).displayName.isEmpty() ? name : type->properties.value(name).displayName;
    // The first arg call fills %1 to %3 at once, the next fills %4, and the last fills both places
    // of %5.
    object->log(ErrorTypeWarning,
        QStringLiteral("%1 '%2': %3 holds %4, above the limit of %5; only the first %5 are shown")
            .arg(typeText, object->getName(), listText)
            .arg(size)
            .arg(limit));
    return limit;
}

// Appends without clearing, so a second run without clearInterfaces would double the pins. The
// order of the steps matters too: when two pins share a name, lookups find the one added first.
void ObjectNodeModel::prepareInterfaces()
{
    if (!object)
        return;
    // A type that cannot be resolved gives one placeholder pin. The steps below rely on the type
    // and are not run for it.
    if (!object->getType()) {
        prepareMissingType();
        return;
    }
    prepareSlots();
    prepareSignals();
    prepareInputs();
    prepareVariables();
    prepareOutputs();
    prepareWriters();
}

// The placeholder has an empty name, so layoutInterface finds it under the empty string.
void ObjectNodeModel::prepareMissingType()
{
    append(Connection::InterfaceNone, QString(), QStringLiteral("Missing Type"), true, true, QColor(Qt::white));
}

// A function gets a call pin if it is buffered or returns nothing. An unbuffered function that
// returns a value shows no call pin, just its output.
void ObjectNodeModel::prepareSlots()
{
    const auto type = object->getSafeType();
    if (auto function = type.dynamicCast<const MetaFunction>()) {
        if (function->buffered || isVoid(function->returnType))
            append(Connection::InterfaceSlot, QStringLiteral("_call"), QStringLiteral("Call"), true, true, kGrey);
    }
    if (auto logic = type.dynamicCast<const MetaLogicObject>()) {
        // Standard events come first, in their fixed order. The second loop adds the remaining
        // slots in the map's order and skips the standard ones, so none is added twice.
        for (const QString& event : standardEvents()) {
            if (logic->slotCallbacks.contains(event))
                append(
                    Connection::InterfaceSlot, event, logic->slotCallbacks.value(event).displayName, true, true, kGrey);
        }
        for (auto it = logic->slotCallbacks.begin(); it != logic->slotCallbacks.end(); ++it) {
            if (!standardEvents().contains(it.key()))
                append(Connection::InterfaceSlot, it.key(), it.value().displayName, true, true, kGrey);
        }
    }
}

// Besides the signals declared by the type, two types get signals from property values, so their
// pins have to be rebuilt when those values change.
void ObjectNodeModel::prepareSignals()
{
    const QString& typeName = object->getTypeName();
    if (typeName == QLatin1String("_LogicSwitch")) {
        const QVariantList cases = object->getProperty(QStringLiteral("cases")).toList();
        const int n = listedPins(QStringLiteral("cases"), cases.size());
        // Pins are named by property and index, "cases:0", "cases:1" and so on, and labelled with
        // the case value. The name depends on the position, so it stays the same when a value is
        // edited.
        for (int i = 0; i < n; ++i)
            append(Connection::InterfaceSignal, QStringLiteral("cases:") + QString::number(i), cases.at(i).toString(),
                true, true, kGrey);
    }
    if (typeName == QLatin1String("_LogicSequence")) {
        // Here the property is a number rather than a list: a count of 3 gives "then:0", "then:1"
        // and "then:2". A negative count gives no pins.
        const int count = listedPins(QStringLiteral("count"), object->getProperty(QStringLiteral("count")).toInt());
        for (int i = 0; i < count; ++i)
            append(Connection::InterfaceSignal, QStringLiteral("then:") + QString::number(i),
                QStringLiteral("Then ") + QString::number(i), true, true, kGrey);
    }
    if (auto logic = object->getSafeType().dynamicCast<const MetaLogicObject>()) {
        for (auto it = logic->signalCallbacks.begin(); it != logic->signalCallbacks.end(); ++it)
            append(Connection::InterfaceSignal, it.key(), it.value().displayName, true, true, kGrey);
    }
}

// A function lists its parameters in their declared order; other types list the properties that
// are neither variable nor static, in the map's order.
void ObjectNodeModel::prepareInputs()
{
    const auto type = object->getSafeType();
    const QString& typeName = object->getTypeName();
    if (auto function = type.dynamicCast<const MetaFunction>()) {
        for (const QString& parameter : function->parameters) {
            const MetaProperty& property = function->properties.value(parameter);
            if (property.isStatic)
                continue;
            append(
                Connection::InterfaceInput, parameter, property.displayName, true, false, colorForType(property.type));
        }
        // Without this return the parameters would be added a second time from the function's
        // property map.
        return;
    }
    for (auto it = type->properties.begin(); it != type->properties.end(); ++it) {
        if (!it.value().variable && !it.value().isStatic) {
            // The transform works on a copy, so adapting type or label to this object leaves the
            // type's shared definition as it is.
            MetaProperty property = it.value();
            object->transformDynamicMetaProperty(property);
            append(Connection::InterfaceInput, it.key(), property.displayName, true, true, colorForType(property.type));
        }
        if (it.key() == QLatin1String("results") && typeName == QLatin1String("_LogicSwitchSelect")) {
            const QVariantList results = object->getProperty(QStringLiteral("results")).toList();
            const QVariantList cases = object->getProperty(QStringLiteral("cases")).toList();
            const QColor color = colorForType(object->getProperty(QStringLiteral("_type")).toString());
            // Each label needs both a case and a result, so the shorter list sets the number of
            // pins: 3 cases with 2 results give 2 pins. This also keeps both at(i) calls in range.
            const int n = listedPins(QStringLiteral("results"), std::min(results.size(), cases.size()));
            for (int i = 0; i < n; ++i)
                append(Connection::InterfaceInput, QStringLiteral("results:") + QString::number(i),
                    cases.at(i).toString() + QStringLiteral(": ") + results.at(i).toString(), true, true, color);
        }
        if (it.key() == QLatin1String("variables") && typeName == QLatin1String("_LogicWatcher")) {
            const QVariantList variables = object->getProperty(QStringLiteral("variables")).toList();
            const int n = listedPins(QStringLiteral("variables"), variables.size());
            for (int i = 0; i < n; ++i) {
                // Each element of the list is itself a type name; it gives the pin both its label
                // and its colour.
                const QString cType = variables.at(i).toString();
                append(Connection::InterfaceInput, QStringLiteral("variables:") + QString::number(i),
                    QStringLiteral("(") + cType + QStringLiteral(")"), true, false, colorForType(cType));
            }
        }
    }
}

// Takes the properties that prepareInputs passes over as variables. It applies to functions as
// well.
void ObjectNodeModel::prepareVariables()
{
    const auto type = object->getSafeType();
    for (auto it = type->properties.begin(); it != type->properties.end(); ++it) {
        if (!it.value().variable || it.value().isStatic)
            continue;
        MetaProperty property = it.value();
        object->transformDynamicMetaProperty(property);
        // A variable can be written from the left only if it is not read-only and its type has no
        // bracket: "float[4]" can be read on the right but takes no wire on the left.
        const bool left = !property.readOnly && !property.type.contains(QLatin1Char('['));
        append(Connection::InterfaceVariable, it.key(), property.displayName, left, true, colorForType(property.type));
    }
}

// The counterpart of prepareSlots: a buffered function that returns a value gets both a call pin
// and this output, and a void one gets none.
void ObjectNodeModel::prepareOutputs()
{
    const auto type = object->getSafeType();
    if (auto function = type.dynamicCast<const MetaFunction>()) {
        if (!isVoid(function->returnType))
            append(Connection::InterfaceOutput, QStringLiteral("_return"), QStringLiteral("Out"), true, true,
                colorForType(function->returnType));
    }
    if (auto logic = type.dynamicCast<const MetaLogicObject>()) {
        for (auto it = logic->outputVariables.begin(); it != logic->outputVariables.end(); ++it)
            append(Connection::InterfaceOutput, it.key(), it.value().displayName, true, true,
                colorForType(it.value().type));
    }
}

void ObjectNodeModel::prepareWriters()
{
    if (auto logic = object->getSafeType().dynamicCast<const MetaLogicObject>()) {
        for (auto it = logic->writerVariables.begin(); it != logic->writerVariables.end(); ++it)
            append(Connection::InterfaceWriter, it.key(), it.value().displayName, true, true,
                colorForType(it.value().type));
    }
}

// The index is taken before the append, when the size equals the new pin's position. A repeated
// name is kept in the list, but the map goes on pointing at the first. Indices stay valid because
// pins are only appended or cleared together.
void ObjectNodeModel::addInterface(const InterfaceInfo& pin)
{
    if (!firstByName.contains(pin.name))
        firstByName.insert(pin.name, interfaces.size());
    interfaces.append(pin);
}

// The row counters go back to zero together with the pins, or the next layout would start below
// the old rows. The height of 28 is that of a node without rows. Connected points are kept, so
// wires survive a rebuild of the pins.
void ObjectNodeModel::clearInterfaces()
{
    interfaces.clear();
    firstByName.clear();
    leftRows = 0;
    rightRows = 0;
    rect.setHeight(28);
}

// Gives the pin its row from the counters left by earlier calls, so the order of the calls is the
// order on screen. Call it once per name after a clear, since a repeat would take another row. The
// rectangle's width must be set beforehand because the row copies it. An unknown name returns
// false and changes nothing.
bool ObjectNodeModel::layoutInterface(const QString& name)
{
    const auto found = firstByName.constFind(name);
    if (found == firstByName.constEnd())
        return false;
    InterfaceInfo* pin = &interfaces[found.value()];

    bool c1 = false;
    bool c2 = false;
    if (object) {
        if (auto logic = object->getSafeType().dynamicCast<const MetaLogicObject>()) {
            c1 = logic->compactSlots;
            c2 = logic->compact;
        }
    }
    const bool l = pin->leftConnectable;
    const bool r = pin->rightConnectable;
    // Active says that a side takes wires; dot says that the pin occupies that side, and so which
    // row counter it advances. A side can have a dot without being active.
    bool leftActive = false, rightActive = false, leftDot = false, rightDot = false;
    switch (pin->interfaceType) {
    case Connection::InterfaceNone:
        leftActive = l;
        leftDot = true;
        rightDot = !c2;
        break;
    case Connection::InterfaceSlot:
        leftActive = l;
        rightActive = r && !c1;
        leftDot = true;
        // A slot gives up its right side only when both compact flags are set. With compactSlots
        // alone the right side stays occupied but inactive.
        rightDot = (r && !c1) ? true : !(c1 && c2);
        break;
    case Connection::InterfaceSignal:
    case Connection::InterfaceOutput:
    case Connection::InterfaceWriter:
        // Signals, outputs and writers take wires only on the right, even though they are appended
        // with the left permitted.
        rightActive = r;
        leftDot = !c2;
        rightDot = true;
        break;
    case Connection::InterfaceInput:
    case Connection::InterfaceVariable:
        leftActive = l;
        rightActive = r && !c2;
        leftDot = true;
        rightDot = !c2;
        break;
    default:
        break;
    }

    InterfaceGeometry& geometry = pin->geometry;
    geometry.leftActive = leftActive;
    geometry.rightActive = rightActive;
    geometry.compact = c1 || c2;
    // Sides are counted apart so that pins can share a row. With both compact flags set, a slot
    // takes y 22 on the left and a signal the same y on the right, for a height of 44. An input
    // that follows goes to y 38 on the left, and the height becomes 60.
    const int index = rightDot ? rightRows : leftRows;
    geometry.setGeometry(QRectF(0, 22 + 16 * index, rect.width(), 16), leftDot, rightDot);
    if (leftDot)
        ++leftRows;
    if (rightDot)
        ++rightRows;
    rect.setHeight(28 + 16 * std::max(leftRows, rightRows));
    const auto type = static_cast<Connection::InterfaceType>(pin->interfaceType);
    geometry.leftStyle = Connection::getStyle(Connection::getConnectionFromInterface(type, false));
    geometry.rightStyle = Connection::getStyle(Connection::getConnectionFromInterface(type, true));
    return true;
}

// Resolves the type name through the object's library and remembers the result, the fallback
// colour included.
QColor ObjectNodeModel::colorForType(const QString& typeName) const
{
    auto& cache = typeColors();
    auto cached = cache.constFind(typeName);
    if (cached != cache.constEnd())
        return cached.value();

    const MetaLibrary* library = object ? object->getMetaLibrary() : nullptr;
    QSharedPointer<const MetaObject> meta = library ? library->get(typeName) : QSharedPointer<const MetaObject>();
    bool wasEnum = false;
    if (auto metaEnum = meta.dynamicCast<const MetaEnum>()) {
        wasEnum = true;
        // An enum is replaced by its underlying type, and the flag remembers where it came from.
        // The library is not null here, as the enum was obtained from it.
        meta = library->get(metaEnum->type);
    }
    const auto metaType = meta.dynamicCast<const MetaType>();
    QColor color = kUnknownType;
    if (metaType) {
        const QVariant::Type variant
            = MetaVariable::editVariantType(static_cast<MetaVariable::EditType>(metaType->editType));
        // The first match wins, so the order carries meaning: an enum over an integer type is
        // coloured as an enum, and a type with fixed bits takes that colour whatever its edit
        // type. Pointer and struct are tested only after the edit types above them have failed.
        if (wasEnum)
            color = QColor(224, 195, 32);
        else if (metaType->fixedBits != 0)
            color = QColor(96, 168, 24);
        else if (variant == QVariant::Bool)
            color = QColor(33, 185, 223);
        else if (variant == QVariant::Int)
            color = QColor(23, 169, 116);
        else if (variant == QVariant::Double)
            color = QColor(224, 32, 140);
        else if (variant == QVariant::String)
            color = QColor(162, 88, 232);
        else if (variant == QVariant::Color)
            color = QColor(87, 113, 233);
        else if (typeName.toLower().trimmed().endsWith(QLatin1Char('*')))
            color = QColor(224, 41, 36);
        else if (metaType->nativeType == MetaVariable::NativeStruct)
            color = QColor(224, 128, 36);
    }
    cache.insert(typeName, color);
    return color;
}

// Copies the pin out, so the result stays usable after a rebuild. On failure the output is left
// untouched.
bool ObjectNodeModel::findInterface(const QString& name, InterfaceInfo& out) const
{
    const auto found = firstByName.constFind(name);
    if (found == firstByName.constEnd())
        return false;
    out = interfaces.at(found.value());
    return true;
}

// The point is in the same coordinates as the node's rectangle. The first row hit in pin order is
// returned, and a point beside the rows gives false.
bool ObjectNodeModel::interfaceAt(const QPointF& point, InterfaceInfo& out) const
{
    if (!rect.contains(point))
        return false;
    for (const InterfaceInfo& pin : interfaces) {
        if (pin.geometry.hitRow(point)) {
            out = pin;
            return true;
        }
    }
    return false;
}

// Points are stored once per wire end, so the list doubles as a count. Two wires at one dot give
// true for the first and false for the second.
bool ObjectNodeModel::addConnectedPoint(const QPoint& point)
{
    const bool fresh = !connectedPoints.contains(point);
    connectedPoints.append(point);
    return fresh;
}

// Takes away a single occurrence. With two wires at a dot, the dot still counts as connected after
// one removal, so ask isConnectedPoint to learn whether it has become free. A point that was never
// added gives false.
bool ObjectNodeModel::removeConnectedPoint(const QPoint& point)
{
    return connectedPoints.removeOne(point);
}

bool ObjectNodeModel::isConnectedPoint(const QPoint& point) const
{
    return connectedPoints.contains(point);
}

// Gives text only for pins that are properties of the type and neither hidden nor read-only. Pins
// made from list elements, such as "cases:0", are not in the property map and give an empty
// string.
QString ObjectNodeModel::connectorValueText(const QString& name) const
{
    if (!object)
        return QString();
    const auto type = object->getType();
    if (!type || !type->properties.contains(name))
        return QString();
    const MetaProperty& property = type->properties.value(name);
    if (property.hidden || property.readOnly)
        return QString();
    return object->getProperty(name).toString();
}

// Looks in the property map first, then in the members that belong to the kind of type, and falls
// back on the pin list at the end. The first place that knows the name decides.
QString ObjectNodeModel::connectorTypeText(const QString& name) const
{
    if (!object)
        return QString();
    const auto type = object->getSafeType();
    if (type->properties.contains(name))
        return type->properties.value(name).type;
    if (auto logic = type.dynamicCast<const MetaLogicObject>()) {
        const MetaVariable* variable = nullptr;
        if (logic->outputVariables.contains(name))
            variable = &logic->outputVariables.value(name);
        else if (logic->writerVariables.contains(name))
            variable = &logic->writerVariables.value(name);
        // An output or writer declared without a type takes the one held in the object's "_type"
        // property.
        if (variable)
            return variable->type.isEmpty() ? object->getProperty(QStringLiteral("_type")).toString() : variable->type;
        if (logic->slotCallbacks.contains(name))
            return QStringLiteral("call");
        if (logic->signalCallbacks.contains(name))
            return QStringLiteral("event");
    } else {
        // For a function, a name that is not one of its properties gives the return type.
        if (auto function = type.dynamicCast<const MetaFunction>())
            return function->returnType;
        if (auto metaEnum = type.dynamicCast<const MetaEnum>())
            return metaEnum->type;
    }
    // Reached by pins built from values, which the metadata does not know: "cases:0" is found as a
    // signal and gives "event", "results:0" as an input and gives "in".
    InterfaceInfo pin;
    if (findInterface(name, pin))
        return interfaceTypeName(static_cast<Connection::InterfaceType>(pin.interfaceType));
    return QString();
}

// Searches in the same order as connectorTypeText, but without falling back on the pin list, so
// element pins have no description.
QString ObjectNodeModel::connectorDescription(const QString& name) const
{
    if (!object)
        return QString();
    const auto type = object->getSafeType();
    if (type->properties.contains(name)) {
        const MetaProperty& property = type->properties.value(name);
        return property.hidden ? QStringLiteral("") : property.description;
    }
    if (auto logic = type.dynamicCast<const MetaLogicObject>()) {
        if (logic->outputVariables.contains(name))
            return logic->outputVariables.value(name).description;
        if (logic->writerVariables.contains(name))
            return logic->writerVariables.value(name).description;
        if (logic->slotCallbacks.contains(name))
            return logic->slotCallbacks.value(name).description;
        if (logic->signalCallbacks.contains(name))
            return logic->signalCallbacks.value(name).description;
        return QString();
    }
    // Functions and enums describe themselves: a name outside their properties gives the
    // description of the type as a whole.
    if (type.dynamicCast<const MetaFunction>() || type.dynamicCast<const MetaEnum>())
        return type->description;
    return QString();
}

// The words for slots and signals match those that connectorTypeText returns for declared
// callbacks, so declared and value-built pins read alike. Keep them in step.
QString ObjectNodeModel::interfaceTypeName(Connection::InterfaceType type)
{
    switch (type) {
    case Connection::InterfaceSlot:
        return QStringLiteral("call");
    case Connection::InterfaceSignal:
        return QStringLiteral("event");
    case Connection::InterfaceInput:
        return QStringLiteral("in");
    case Connection::InterfaceOutput:
        return QStringLiteral("out");
    case Connection::InterfaceVariable:
        return QStringLiteral("variable");
    case Connection::InterfaceWriter:
        return QStringLiteral("writer");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace objectNode
} // namespace logicEditor
