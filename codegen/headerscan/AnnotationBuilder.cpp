/*
 * Builds meta objects from annotations applied in the order they stand in a header. An object
 * keyword makes a new object from a prototype and opens it as m_Current; the member keywords after
 * it add properties, connectors or enumeration values to that object. KRO_END puts a throwaway
 * object in its place, which absorbs later members. Every reader takes the keys it knows out of
 * the annotation, so a key it does not take remains there as a leftover. hideActivityOfIdleActors
 * depends on the slots gathered this way and belongs after the last annotation.
 */
#include "AnnotationBuilder.h"

#include "AnnotationKeyword.h"
#include "ScanLog.h"
#include "TextPool.h"

#include <MetaActorObject.h>
#include <MetaApplicationObject.h>
#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLogicObject.h>
#include <MetaMethod.h>
#include <MetaObjectGroup.h>
#include <MetaRenderFunction.h>
#include <MetaType.h>
#include <MetaUpdateFunction.h>
#include <MetaVariable.h>
#include <MetaWidgetObject.h>

#include <QColor>

#include <memory>
#include <utility>

namespace {

// Keys are Latin-1 views like those in the attribute table, so a lookup builds no string.
const QLatin1String kInclude("Include");
const QLatin1String kDisplayName("DisplayName");
const QLatin1String kType("Type");
const QLatin1String kCallback("Callback");
const QLatin1String kDefaultSignal("DefaultSignal");
const QString kVoid = QStringLiteral("void");
const QString kActive = QStringLiteral("_active");
const QString kColor = QStringLiteral("_color");
const QString kAllocation = QStringLiteral("_allocation");

} // namespace

// The callback may be empty; it is tested before it is called.
AnnotationBuilder::AnnotationBuilder(QString const& includeDefault, ScanLog& log, QHash<QString, QIcon>& icons,
    TextPool& pool, std::function<void()> applicationSeen)
    : m_IncludeDefault(includeDefault)
    , m_Log(log)
    , m_Icons(icons)
    , m_Pool(pool)
    , m_ApplicationSeen(std::move(applicationSeen))
{ }

void AnnotationBuilder::apply(Annotation& annotation)
{
    if (isObjectKeyword(annotation.keyword))
        applyObject(annotation);
    else
        applyMember(annotation);
}

// False before the first object and after KRO_END, so values outside an enumeration's own block
// are not collected.
bool AnnotationBuilder::enumerationOpen() const
{
    return m_Current && !m_Ended && dynamic_cast<MetaEnum*>(m_Current.data());
}

// Does nothing when the open object is not an enumeration or none is open, since the cast of a
// null pointer is null.
void AnnotationBuilder::appendEnumerationValue(QString const& value)
{
    if (auto* enumeration = dynamic_cast<MetaEnum*>(m_Current.data()))
        enumeration->values.append(value);
}

QString AnnotationBuilder::descriptionText(QString const& description)
{
    if (description.isEmpty())
        return description;
    // Comment-closing marks are removed wherever they stand, not only at the end. Equal
    // descriptions share one string through the pool.
    QString text = description.trimmed();
    text.remove(QStringLiteral("*/"));
    return m_Pool.intern(text);
}

// Looks first at the last path used, then in the shared table, and loads only when both miss. An
// empty path gives an empty icon and leaves the remembered pair alone.
QIcon AnnotationBuilder::icon(QString const& path)
{
    if (path.isEmpty())
        return QIcon();
    // Objects in a row mostly share their icon.
    if (path == m_LastIconPath)
        return m_LastIcon;
    // Path and icon must change together: each way out below sets m_LastIcon to match this path.
    m_LastIconPath = path;
    auto it = m_Icons.constFind(path);
    if (it != m_Icons.constEnd()) {
        m_LastIcon = it.value();
        return m_LastIcon;
    }
    QIcon loaded(path);
    // Stored whatever the loading gave, so a path is tried only once.
    m_Icons.insert(path, loaded);
    m_LastIcon = loaded;
    return loaded;
}

// --- Objects ----------------------------------------------------------------

template <class T>
QSharedPointer<MetaObject> AnnotationBuilder::fromPrototype(int keyword)
{
    // The prototype is made on the keyword's first use and kept. A keyword must always come with
    // the same T, because the cast below trusts it without a check.
    std::shared_ptr<MetaObject const>& prototype = m_Prototypes[keyword];
    if (!prototype) {
        auto made = std::make_shared<T>();
        // The catalogue works out which properties carry edit roles; copies
        // whose properties still match share this answer.
        made->cacheEditRoles();
        prototype = std::move(made);
    }
    // Each annotation gets a copy of its own, so keys and members applied to it never change the
    // prototype.
    return QSharedPointer<T>::create(static_cast<T const&>(*prototype));
}

// Returns null for a keyword without a row, and applyObject then ignores the annotation. A new
// object keyword needs a row here.
AnnotationBuilder::ObjectKind const* AnnotationBuilder::objectKind(int keyword)
{
    // One row per object keyword: what it makes, its icon and category
    // unless its keys name others, where the object is kept, and the reader
    // of the keyword's own keys.
    using B = AnnotationBuilder;
    static QString const none;
    static QString const script = QStringLiteral(":/icons/script.png");
    static QString const functions = QStringLiteral("_GroupUserFunctions");
    // Built once, on the first call. The three flags of a row are catalogued, actor and
    // closesAtOnce: a widget is the first two, and a type closes at once because no members follow
    // it.
    static ObjectKind const kinds[] = {
        {KeywordType, &B::fromPrototype<MetaType>, QStringLiteral(":/icons/molecule.png"), none, true, false, true,
            &B::applyTypeObject},
        {KeywordEnum, &B::fromPrototype<MetaEnum>, QStringLiteral(":/icons/tags-label.png"), none, true, false, false,
            &B::applyEnumObject},
        {KeywordFunction, &B::fromPrototype<MetaFunction>, script, functions, true, false, false,
            &B::applyFunctionObject},
        {KeywordMethod, &B::fromPrototype<MetaMethod>, script, functions, true, false, false, &B::applyFunctionObject},
        {KeywordUpdate, &B::fromPrototype<MetaUpdateFunction>, script, functions, true, false, false,
            &B::applyFunctionObject},
        {KeywordRender, &B::fromPrototype<MetaRenderFunction>, script, functions, true, false, false,
            &B::applyFunctionObject},
        {KeywordLogic, &B::fromPrototype<MetaLogicObject>, QStringLiteral(":/icons/blueprint.png"),
            QStringLiteral("_GroupUserLogic"), true, false, false, &B::applyLogicObject},
        {KeywordActor, &B::fromPrototype<MetaActorObject>, QStringLiteral(":/icons/sticky-note.png"),
            QStringLiteral("_GroupUserActors"), true, true, false, &B::applyActorObject},
        {KeywordWidget, &B::fromPrototype<MetaWidgetObject>, none, none, true, true, false, &B::applyWidgetObject},
        {KeywordApplication, &B::fromPrototype<MetaApplicationObject>, none, none, false, false, false,
            &B::applyApplicationObject},
        {KeywordCategory, &B::fromPrototype<MetaObjectGroup>, QStringLiteral(":/icons/book-brown.png"), none, true,
            false, true, nullptr},
    };
    for (ObjectKind const& kind : kinds) {
        if (kind.keyword == keyword)
            return &kind;
    }
    return nullptr;
}

// The order matters: the keyword's own reader runs first because it may change the default icon
// and category, and the common keys are read afterwards.
void AnnotationBuilder::applyObject(Annotation& annotation)
{
    ObjectKind const* kind = objectKind(annotation.keyword);
    if (!kind)
        return;
    AnnotationAttributes& keys = annotation.attributes;
    QSharedPointer<MetaObject> meta = (this->*kind->make)(annotation.keyword);
    // Starts with the row's defaults; applyWidgetObject replaces both.
    ObjectLook look{kind->iconPath, kind->category};

    if (kind->catalogued) {
        // Listed before it is filled. The list shares the object, so the keys and members applied
        // later show up there too. An application is not listed, but it still opens and takes
        // members.
        m_Made.append(qMakePair(annotation.name, meta));
        if (kind->actor)
            m_Actors.append(meta);
    }
    // An object still open is simply left as it is; a new one needs no KRO_END before it.
    m_Current = meta;
    m_Ended = false;

    if (kind->applyKeys)
        (this->*kind->applyKeys)(annotation, *meta, look);

    meta->displayName = keys.takeOwnText(kDisplayName, annotation.name);
    meta->description = descriptionText(annotation.description);
    // A category written in the header wins over the default, and so does an icon below.
    meta->group = keys.takeText(QLatin1String("Category"), look.category);
    meta->icon = icon(keys.takeText(QLatin1String("Icon"), look.iconPath));
    // Needs the display name read above; the annotation's own name stands in when none was given.
    meta->properties[QStringLiteral("_name")].defaultValue = meta->displayName;

    // With nothing open, a member that follows directly is reported as unexpected.
    if (kind->closesAtOnce)
        m_Current.reset();
}

void AnnotationBuilder::applyTypeObject(Annotation& annotation, MetaObject& meta, ObjectLook&)
{
    applyTypeKeys(annotation, static_cast<MetaType&>(meta));
}

void AnnotationBuilder::applyEnumObject(Annotation& annotation, MetaObject& meta, ObjectLook&)
{
    AnnotationAttributes& keys = annotation.attributes;
    auto& enumeration = static_cast<MetaEnum&>(meta);
    enumeration.include = keys.takeText(kInclude, m_IncludeDefault);
    // Without a Type key the enumeration's own name serves as its value type.
    enumeration.type = keys.takeType(kType, annotation.name);
    enumeration.flags = keys.takeFlag(QLatin1String("Flags"), false);
    enumeration.zero = keys.takeFlag(QLatin1String("Zero"), false);
}

void AnnotationBuilder::applyFunctionObject(Annotation& annotation, MetaObject& meta, ObjectLook&)
{
    applyFunctionKeys(annotation, static_cast<MetaFunction&>(meta));
}

void AnnotationBuilder::applyLogicObject(Annotation& annotation, MetaObject& meta, ObjectLook&)
{
    auto& logic = static_cast<MetaLogicObject&>(meta);
    applyLogicKeys(annotation, logic, false);
    // One key sets both compact and compactSlots.
    bool const compact = annotation.attributes.takeFlag(QLatin1String("Compact"), false);
    logic.compact = compact;
    logic.compactSlots = compact;
}

void AnnotationBuilder::applyActorObject(Annotation& annotation, MetaObject& meta, ObjectLook&)
{
    // Callbacks are on by default here, while a plain logic object has to ask for them.
    applyLogicKeys(annotation, static_cast<MetaLogicObject&>(meta), true);
    meta.properties[kColor].defaultValue = QColor(222, 195, 46);
}

// Sorts widgets into layouts, pages and plain widgets, each with its own look. Layout wins when
// both Layout and Page are given.
void AnnotationBuilder::applyWidgetObject(Annotation& annotation, MetaObject& meta, ObjectLook& look)
{
    AnnotationAttributes& keys = annotation.attributes;
    auto& widget = static_cast<MetaWidgetObject&>(meta);
    applyLogicKeys(annotation, widget, true);
    widget.layout = keys.takeFlag(QLatin1String("Layout"), false);
    // Taken for layouts as well, where it has no effect, so that it does not remain as a leftover.
    bool const page = keys.takeFlag(QLatin1String("Page"), false);
    widget.backToFront = keys.takeFlag(QLatin1String("BackToFront"), false);
    // Position and size are 0 when the key is absent or not a number.
    widget.properties[QStringLiteral("_widgetX")].defaultValue = keys.takeInt(QLatin1String("X"));
    widget.properties[QStringLiteral("_widgetY")].defaultValue = keys.takeInt(QLatin1String("Y"));
    widget.properties[QStringLiteral("_widgetWidth")].defaultValue = keys.takeInt(QLatin1String("Width"));
    widget.properties[QStringLiteral("_widgetHeight")].defaultValue = keys.takeInt(QLatin1String("Height"));
    if (widget.layout) {
        MetaProperty& allocation = widget.properties[kAllocation];
        // A layout keeps the allocation property but does not show it.
        allocation.hidden = true;
        allocation.internal = true;
        widget.properties[kColor].defaultValue = QColor(133, 68, 165);
        // Only a default: applyObject reads the Icon and Category keys after this and lets them
        // win.
        look.iconPath = QStringLiteral(":/icons/layout-design.png");
        look.category = QStringLiteral("_GroupUserLayouts");
    } else {
        if (page) {
            widget.properties[kAllocation].defaultValue = QStringLiteral("Lazy");
            widget.properties[kColor].defaultValue = QColor(176, 33, 34);
        }
        look.iconPath = QStringLiteral(":/icons/ui-scroll-pane-block.png");
        look.category = page ? QStringLiteral("_GroupUserPages") : QStringLiteral("_GroupUserWidgets");
    }
}

void AnnotationBuilder::applyApplicationObject(Annotation& annotation, MetaObject& meta, ObjectLook&)
{
    applyLogicKeys(annotation, static_cast<MetaLogicObject&>(meta), true);
    // Set before the callback runs, so that the callback already finds it true.
    m_HasApplication = true;
    if (m_ApplicationSeen)
        m_ApplicationSeen();
}

// Both type keys follow one pattern: hand the text to the setter, then warn if the result is the
// fallback though something else was written.
void AnnotationBuilder::applyTypeKeys(Annotation& annotation, MetaType& type)
{
    AnnotationAttributes& keys = annotation.attributes;
    type.include = keys.takeText(kInclude, m_IncludeDefault);

    QString const native = keys.takeText(QLatin1String("Native"), QString());
    type.setNativeFromString(native);
    // NativeVoid is the result for "void" and for an unknown text alike, so the text decides:
    // "Void" passes silently, a misspelt name warns. The type is kept either way.
    if (type.nativeType == MetaVariable::NativeVoid && !native.isEmpty() && native.toLower() != QLatin1String("void"))
        m_Log.warning(QStringLiteral("Unknown Native type '%1' specified").arg(native), annotation.column);

    QString const edit = keys.takeText(QLatin1String("Edit"), QString());
    type.setEditFromString(edit);
    // The same test for the editor, where "none" is the accepted word for no editor.
    if (type.editType == MetaVariable::EditUnknown && !edit.isEmpty() && edit.toLower() != QLatin1String("none"))
        m_Log.warning(QStringLiteral("Unknown Edit type '%1' specified").arg(edit), annotation.column);
}

void AnnotationBuilder::applyFunctionKeys(Annotation& annotation, MetaFunction& function)
{
    AnnotationAttributes& keys = annotation.attributes;
    function.include = keys.takeText(kInclude, m_IncludeDefault);
    function.buffered = keys.takeFlag(QLatin1String("Buffered"), false);
    bool const macro = keys.takeFlag(QLatin1String("Macro"), false);
    // Macro makes a function inline unless Inline says otherwise: "Macro" alone gives true,
    // "Macro, Inline = 0" gives false.
    function.isInline = keys.takeFlag(QLatin1String("Inline"), macro);
    // Must be read before the initial value below, which copies it.
    function.returnType = keys.takeType(kType, kVoid);
    // The cast holds only for this keyword, whose prototype is a MetaMethod.
    if (annotation.keyword == KeywordMethod)
        static_cast<MetaMethod&>(function).context = keys.takeText(QLatin1String("Context"), QStringLiteral("void"));
    // A buffered result can be read before the first call, so functions and methods get a property
    // for its initial value, of the return type. With "Buffered, Type = int" that property is an
    // int. Update and render functions get none, even when buffered.
    if (function.buffered && (annotation.keyword == KeywordFunction || annotation.keyword == KeywordMethod)) {
        MetaProperty& initial = function.properties[QStringLiteral("_initial")];
        initial.displayName = QStringLiteral("Initial Out");
        initial.type = function.returnType;
    }
}

// Shared by logic objects, actors, widgets and applications; they differ here only in the default
// for Callback.
void AnnotationBuilder::applyLogicKeys(Annotation& annotation, MetaLogicObject& logic, bool callbackDefault)
{
    AnnotationAttributes& keys = annotation.attributes;
    logic.include = keys.takeText(kInclude, m_IncludeDefault);
    logic.callback = keys.takeFlag(kCallback, callbackDefault);
    logic.defaultSignal = keys.takeText(kDefaultSignal, QString());
}

// --- Members ----------------------------------------------------------------

void AnnotationBuilder::unexpected(Annotation const& annotation)
{
    m_Log.error(QStringLiteral("Unexpected '%1'").arg(annotation.keywordText), annotation.column);
}

void AnnotationBuilder::applyMember(Annotation& annotation)
{
    // Nothing is open before the first object, nor after a type or category, which close
    // themselves.
    if (!m_Current) {
        unexpected(annotation);
        return;
    }
    switch (annotation.keyword) {
    case KeywordIdentifier:
        // After KRO_END further values are dropped without a message.
        if (m_Ended)
            return;
        if (auto* enumeration = dynamic_cast<MetaEnum*>(m_Current.data()))
            enumeration->values.append(annotation.name);
        else
            unexpected(annotation);
        return;
    case KeywordEnd:
        // Made once and used again for every KRO_END. It keeps m_Current from being null, so stray
        // members after the end raise no error, and nothing they set reaches the finished object.
        if (!m_Discarded)
            m_Discarded = QSharedPointer<MetaObject>::create();
        m_Current = m_Discarded;
        m_Ended = true;
        return;
    case KeywordParameter:
    case KeywordVariable:
        applyProperty(annotation);
        return;
    case KeywordWriter:
    case KeywordOutput:
    case KeywordSlot:
    case KeywordSignal:
        applyConnector(annotation);
        return;
    default:
        return;
    }
}

void AnnotationBuilder::applyProperty(Annotation& annotation)
{
    AnnotationAttributes& keys = annotation.attributes;
    bool const isVariable = annotation.keyword == KeywordVariable;
    // Read only for variables; on a parameter the key is not taken and stays a leftover.
    bool const isPrivate = isVariable && keys.takeFlag(QLatin1String("Private"), false);

    MetaProperty scratch;
    // A private variable is read like any other, but into a local that is then dropped, so its
    // keys are used up and no property appears. Otherwise an existing property of that name,
    // perhaps one from the prototype, is changed in place.
    MetaProperty& property = isPrivate ? scratch : m_Current->properties[annotation.name];

    property.displayName = keys.takeText(kDisplayName, annotation.name);
    property.description = descriptionText(annotation.description);
    property.type = keys.takeText(kType, QStringLiteral("int"));

    QString const roleText = keys.takeText(QLatin1String("EditRole"), QString());
    QString const roleLower = roleText.toLower();
    // The role comes from the EditRole key or, failing that, from the parameter's own name. An
    // unknown role warns and then falls back to the name as well.
    int role = MetaProperty::getPropertyRoleFromString(roleText);
    if (role == MetaProperty::RoleNone && !roleText.isEmpty() && roleLower != QLatin1String("none"))
        m_Log.warning(QStringLiteral("Unknown EditRole '%1' specified").arg(roleText), annotation.column);
    // Writing "none" is the way to stop a name from being taken as a role.
    if (role == MetaProperty::RoleNone && roleLower != QLatin1String("none"))
        role = MetaProperty::getPropertyRoleFromString(annotation.name);
    property.role = role;

    // Kept as written, without conversion to the property's type; an absent key leaves an invalid
    // value.
    property.defaultValue = keys.takeValue(QLatin1String("Default"));
    property.minimum = keys.takeValue(QLatin1String("Min"));
    property.maximum = keys.takeValue(QLatin1String("Max"));
    property.singleStep = keys.takeValue(QLatin1String("SingleStep"));
    property.array = keys.takeFlag(QLatin1String("Array"), false);

    if (!isPrivate) {
        property.readOnly = keys.takeFlag(QLatin1String("ReadOnly"), false);
        // The answer is not used; the key is taken so that it does not count as a leftover.
        // Together with ReadOnly it is left in the table.
        if (!property.readOnly)
            keys.takeFlag(QLatin1String("Public"), true);
    }
    // A read-only variable is hidden and internal unless its keys say otherwise: "ReadOnly, Hidden
    // = 0" shows it but keeps it internal.
    bool const hiddenByDefault = isVariable && property.readOnly;
    property.hidden = keys.takeFlag(QLatin1String("Hidden"), hiddenByDefault);
    property.internal = keys.takeFlag(QLatin1String("Internal"), hiddenByDefault);
    property.isStatic = keys.takeFlag(QLatin1String("Static"), false);
    property.variable = isVariable;

    // The parameter list records names in the order written, beside the properties. After KRO_END
    // the object is the throwaway one, and no list is touched.
    if (!m_Ended) {
        if (auto* function = dynamic_cast<MetaFunction*>(m_Current.data()))
            function->parameters.append(annotation.name);
    }
}

void AnnotationBuilder::applyConnector(Annotation& annotation)
{
    AnnotationAttributes& keys = annotation.attributes;
    // After KRO_END the connector is read into a scratch object and dropped.
    std::unique_ptr<MetaLogicObject> scratch;
    // Null for functions, enumerations and other objects without connectors, which are then
    // reported, unless KRO_END came first.
    MetaLogicObject* logic = dynamic_cast<MetaLogicObject*>(m_Current.data());
    if (m_Ended) {
        // Lives until the method returns, because logic points into it.
        scratch = std::make_unique<MetaLogicObject>();
        logic = scratch.get();
    } else if (!logic) {
        unexpected(annotation);
        return;
    }

    QString const displayName = keys.takeText(kDisplayName, annotation.name);
    QString const description = descriptionText(annotation.description);
    switch (annotation.keyword) {
    case KeywordWriter:
    case KeywordOutput: {
        // A connector named twice keeps one entry, with the texts of the later annotation.
        MetaVariable& variable = annotation.keyword == KeywordWriter ? logic->writerVariables[annotation.name]
                                                                     : logic->outputVariables[annotation.name];
        variable.displayName = displayName;
        variable.description = description;
        variable.type = keys.takeText(kType, QStringLiteral("int"));
        break;
    }
    case KeywordSlot:
    case KeywordSignal: {
        // Slots and signals carry only a name and a description; a Type key on them is not taken.
        MetaCallback& callback = annotation.keyword == KeywordSlot ? logic->slotCallbacks[annotation.name]
                                                                   : logic->signalCallbacks[annotation.name];
        callback.displayName = displayName;
        callback.description = description;
        break;
    }
    default:
        break;
    }
}

// --- End of file ------------------------------------------------------------

void AnnotationBuilder::hideActivityOfIdleActors()
{
    // One of these slots is enough to keep the activity switch visible. The check is useful only
    // after all members were applied, since slots are added after their actor was listed.
    static const QString kSlots[] = {QStringLiteral("Update"), QStringLiteral("Render"), QStringLiteral("Idle")};
    // Every actor and widget type met; one replaced by a later one of the
    // same name is changed to no effect.
    for (QSharedPointer<MetaObject> const& meta : m_Actors) {
        auto* actor = dynamic_cast<MetaActorObject*>(meta.data());
        if (!actor)
            continue;
        bool active = false;
        for (QString const& slot : kSlots)
            active = active || actor->slotCallbacks.contains(slot);
        // The property stays and keeps its value; it is only hidden.
        if (!active)
            actor->properties[kActive].hidden = true;
    }
}
