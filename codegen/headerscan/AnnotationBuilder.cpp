#include "AnnotationBuilder.h"

#include "AnnotationKeyword.h"
#include "ScanLog.h"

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

const QString kInclude = QStringLiteral("Include");
const QString kDisplayName = QStringLiteral("DisplayName");
const QString kType = QStringLiteral("Type");
const QString kCallback = QStringLiteral("Callback");
const QString kDefaultSignal = QStringLiteral("DefaultSignal");
const QString kActive = QStringLiteral("_active");
const QString kColor = QStringLiteral("_color");
const QString kAllocation = QStringLiteral("_allocation");

} // namespace

AnnotationBuilder::AnnotationBuilder(QString const& includeDefault, ScanLog& log, QHash<QString, QIcon>& icons,
                                     std::function<void()> applicationSeen)
    : m_IncludeDefault(includeDefault)
    , m_Log(log)
    , m_Icons(icons)
    , m_ApplicationSeen(std::move(applicationSeen))
{
}

void AnnotationBuilder::apply(Annotation& annotation)
{
    if (isObjectKeyword(annotation.keyword))
        applyObject(annotation);
    else
        applyMember(annotation);
}

bool AnnotationBuilder::enumerationOpen() const
{
    return m_Current && !m_Ended && dynamic_cast<MetaEnum*>(m_Current.data());
}

void AnnotationBuilder::appendEnumerationValue(QString const& value)
{
    if (auto* enumeration = dynamic_cast<MetaEnum*>(m_Current.data()))
        enumeration->values.append(value);
}

QString AnnotationBuilder::descriptionText(QString const& description)
{
    QString text = description.trimmed();
    text.remove(QStringLiteral("*/"));
    return text;
}

QIcon AnnotationBuilder::icon(QString const& path)
{
    if (path.isEmpty())
        return QIcon();
    auto it = m_Icons.constFind(path);
    if (it != m_Icons.constEnd())
        return it.value();
    QIcon loaded(path);
    m_Icons.insert(path, loaded);
    return loaded;
}

// --- Objects ----------------------------------------------------------------

void AnnotationBuilder::applyObject(Annotation& annotation)
{
    AnnotationAttributes& keys = annotation.attributes;
    QSharedPointer<MetaObject> meta;
    QString iconPath;
    QString category;

    switch (annotation.keyword) {
    case KeywordType:
        meta.reset(new MetaType());
        iconPath = QStringLiteral(":/icons/molecule.png");
        break;
    case KeywordEnum:
        meta.reset(new MetaEnum());
        iconPath = QStringLiteral(":/icons/tags-label.png");
        break;
    case KeywordFunction:
        meta.reset(new MetaFunction());
        break;
    case KeywordMethod:
        meta.reset(new MetaMethod());
        break;
    case KeywordUpdate:
        meta.reset(new MetaUpdateFunction());
        break;
    case KeywordRender:
        meta.reset(new MetaRenderFunction());
        break;
    case KeywordLogic:
        meta.reset(new MetaLogicObject());
        iconPath = QStringLiteral(":/icons/blueprint.png");
        category = QStringLiteral("_GroupUserLogic");
        break;
    case KeywordActor:
        meta.reset(new MetaActorObject());
        iconPath = QStringLiteral(":/icons/sticky-note.png");
        category = QStringLiteral("_GroupUserActors");
        break;
    case KeywordWidget:
        meta.reset(new MetaWidgetObject());
        break;
    case KeywordApplication:
        meta.reset(new MetaApplicationObject());
        break;
    case KeywordCategory:
        meta.reset(new MetaObjectGroup());
        iconPath = QStringLiteral(":/icons/book-brown.png");
        break;
    default:
        return;
    }
    if (annotation.keyword >= KeywordFunction && annotation.keyword <= KeywordRender) {
        iconPath = QStringLiteral(":/icons/script.png");
        category = QStringLiteral("_GroupUserFunctions");
    }

    if (annotation.keyword != KeywordApplication)
        m_Objects.insert(annotation.name, meta);
    m_Current = meta;
    m_Ended = false;

    switch (annotation.keyword) {
    case KeywordType:
        applyTypeKeys(annotation, static_cast<MetaType&>(*meta));
        break;
    case KeywordEnum: {
        auto& enumeration = static_cast<MetaEnum&>(*meta);
        enumeration.include = keys.takeText(kInclude, m_IncludeDefault);
        enumeration.type = MetaVariable::standardizeType(keys.takeText(kType, annotation.name));
        enumeration.flags = keys.takeFlag(QStringLiteral("Flags"), false);
        enumeration.zero = keys.takeFlag(QStringLiteral("Zero"), false);
        break;
    }
    case KeywordFunction:
    case KeywordMethod:
    case KeywordUpdate:
    case KeywordRender:
        applyFunctionKeys(annotation, static_cast<MetaFunction&>(*meta));
        break;
    case KeywordLogic: {
        auto& logic = static_cast<MetaLogicObject&>(*meta);
        applyLogicKeys(annotation, logic, false);
        bool const compact = keys.takeFlag(QStringLiteral("Compact"), false);
        logic.compact = compact;
        logic.compactSlots = compact;
        break;
    }
    case KeywordActor:
        applyLogicKeys(annotation, static_cast<MetaLogicObject&>(*meta), true);
        meta->properties[kColor].defaultValue = QColor(222, 195, 46);
        break;
    case KeywordWidget: {
        auto& widget = static_cast<MetaWidgetObject&>(*meta);
        applyLogicKeys(annotation, widget, true);
        widget.layout = keys.takeFlag(QStringLiteral("Layout"), false);
        bool const page = keys.takeFlag(QStringLiteral("Page"), false);
        widget.backToFront = keys.takeFlag(QStringLiteral("BackToFront"), false);
        widget.properties[QStringLiteral("_widgetX")].defaultValue = keys.takeInt(QStringLiteral("X"));
        widget.properties[QStringLiteral("_widgetY")].defaultValue = keys.takeInt(QStringLiteral("Y"));
        widget.properties[QStringLiteral("_widgetWidth")].defaultValue = keys.takeInt(QStringLiteral("Width"));
        widget.properties[QStringLiteral("_widgetHeight")].defaultValue = keys.takeInt(QStringLiteral("Height"));
        if (widget.layout) {
            MetaProperty& allocation = widget.properties[kAllocation];
            allocation.hidden = true;
            allocation.internal = true;
            widget.properties[kColor].defaultValue = QColor(133, 68, 165);
            iconPath = QStringLiteral(":/icons/layout-design.png");
            category = QStringLiteral("_GroupUserLayouts");
        } else {
            if (page) {
                widget.properties[kAllocation].defaultValue = QStringLiteral("Lazy");
                widget.properties[kColor].defaultValue = QColor(176, 33, 34);
            }
            iconPath = QStringLiteral(":/icons/ui-scroll-pane-block.png");
            category = page ? QStringLiteral("_GroupUserPages") : QStringLiteral("_GroupUserWidgets");
        }
        break;
    }
    case KeywordApplication:
        applyLogicKeys(annotation, static_cast<MetaLogicObject&>(*meta), true);
        m_HasApplication = true;
        if (m_ApplicationSeen)
            m_ApplicationSeen();
        break;
    default:
        break;
    }

    meta->displayName = keys.takeText(kDisplayName, annotation.name);
    meta->description = descriptionText(annotation.description);
    meta->group = keys.takeText(QStringLiteral("Category"), category);
    meta->icon = icon(keys.takeText(QStringLiteral("Icon"), iconPath));
    meta->properties[QStringLiteral("_name")].defaultValue = meta->displayName;

    if (annotation.keyword == KeywordType || annotation.keyword == KeywordCategory)
        m_Current.reset();
}

void AnnotationBuilder::applyTypeKeys(Annotation& annotation, MetaType& type)
{
    AnnotationAttributes& keys = annotation.attributes;
    type.include = keys.takeText(kInclude, m_IncludeDefault);

    QString const native = keys.takeText(QStringLiteral("Native"), QString());
    type.setNativeFromString(native);
    if (type.nativeType == MetaVariable::NativeVoid && !native.isEmpty()
        && native.toLower() != QLatin1String("void"))
        m_Log.warning(QStringLiteral("Unknown Native type '%1' specified").arg(native), annotation.column);

    QString const edit = keys.takeText(QStringLiteral("Edit"), QString());
    type.setEditFromString(edit);
    if (type.editType == MetaVariable::EditUnknown && !edit.isEmpty() && edit.toLower() != QLatin1String("none"))
        m_Log.warning(QStringLiteral("Unknown Edit type '%1' specified").arg(edit), annotation.column);
}

void AnnotationBuilder::applyFunctionKeys(Annotation& annotation, MetaFunction& function)
{
    AnnotationAttributes& keys = annotation.attributes;
    function.include = keys.takeText(kInclude, m_IncludeDefault);
    function.buffered = keys.takeFlag(QStringLiteral("Buffered"), false);
    bool const macro = keys.takeFlag(QStringLiteral("Macro"), false);
    function.isInline = keys.takeFlag(QStringLiteral("Inline"), macro);
    function.returnType = MetaVariable::standardizeType(keys.takeText(kType, QStringLiteral("void")));
    if (annotation.keyword == KeywordMethod)
        static_cast<MetaMethod&>(function).context = keys.takeText(QStringLiteral("Context"), QStringLiteral("void"));
    if (function.buffered && (annotation.keyword == KeywordFunction || annotation.keyword == KeywordMethod)) {
        MetaProperty& initial = function.properties[QStringLiteral("_initial")];
        initial.displayName = QStringLiteral("Initial Out");
        initial.type = function.returnType;
    }
}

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
    if (!m_Current) {
        unexpected(annotation);
        return;
    }
    switch (annotation.keyword) {
    case KeywordIdentifier:
        if (m_Ended)
            return;
        if (auto* enumeration = dynamic_cast<MetaEnum*>(m_Current.data()))
            enumeration->values.append(annotation.name);
        else
            unexpected(annotation);
        return;
    case KeywordEnd:
        m_Current.reset(new MetaObject());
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
    bool const isPrivate = isVariable && keys.takeFlag(QStringLiteral("Private"), false);

    MetaProperty scratch;
    MetaProperty& property = isPrivate ? scratch : m_Current->properties[annotation.name];

    property.displayName = keys.takeText(kDisplayName, annotation.name);
    property.description = descriptionText(annotation.description);
    property.type = keys.takeText(kType, QStringLiteral("int"));

    QString const roleText = keys.takeText(QStringLiteral("EditRole"), QString());
    QString const roleLower = roleText.toLower();
    int role = MetaProperty::getPropertyRoleFromString(roleText);
    if (role == MetaProperty::RoleNone && !roleText.isEmpty() && roleLower != QLatin1String("none"))
        m_Log.warning(QStringLiteral("Unknown EditRole '%1' specified").arg(roleText), annotation.column);
    if (role == MetaProperty::RoleNone && roleLower != QLatin1String("none"))
        role = MetaProperty::getPropertyRoleFromString(annotation.name);
    property.role = role;

    property.defaultValue = keys.takeValue(QStringLiteral("Default"));
    property.minimum = keys.takeValue(QStringLiteral("Min"));
    property.maximum = keys.takeValue(QStringLiteral("Max"));
    property.singleStep = keys.takeValue(QStringLiteral("SingleStep"));
    property.array = keys.takeFlag(QStringLiteral("Array"), false);

    if (!isPrivate) {
        property.readOnly = keys.takeFlag(QStringLiteral("ReadOnly"), false);
        if (!property.readOnly)
            keys.takeFlag(QStringLiteral("Public"), true);
    }
    bool const hiddenByDefault = isVariable && property.readOnly;
    property.hidden = keys.takeFlag(QStringLiteral("Hidden"), hiddenByDefault);
    property.internal = keys.takeFlag(QStringLiteral("Internal"), hiddenByDefault);
    property.isStatic = keys.takeFlag(QStringLiteral("Static"), false);
    property.variable = isVariable;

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
    MetaLogicObject* logic = dynamic_cast<MetaLogicObject*>(m_Current.data());
    if (m_Ended) {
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
        MetaVariable& variable = annotation.keyword == KeywordWriter ? logic->writerVariables[annotation.name]
                                                                     : logic->outputVariables[annotation.name];
        variable.displayName = displayName;
        variable.description = description;
        variable.type = keys.takeText(kType, QStringLiteral("int"));
        break;
    }
    case KeywordSlot:
    case KeywordSignal: {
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
    static const QString kSlots[] = {QStringLiteral("Update"), QStringLiteral("Render"), QStringLiteral("Idle")};
    for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it) {
        auto* actor = dynamic_cast<MetaActorObject*>(it.value().data());
        if (!actor)
            continue;
        bool active = false;
        for (QString const& slot : kSlots)
            active = active || actor->slotCallbacks.contains(slot);
        if (!active)
            actor->properties[kActive].hidden = true;
    }
}
