/*
 * Adds a container of widgets to an actor document and registers the types that widget documents
 * use. validate() lets the base class finish and then runs WidgetDocumentUpgrade, which gets its
 * containers from this document and changes them in place. getWidgetContainer() may change the
 * document, while iterateNodes() only looks. Creating a container needs the type that
 * registerMetaObjects() adds to the library.
 */
#include "WidgetDocument.h"

#include "MetaRenderFunction.h"
#include "MetaWidgetObject.h"
#include "WidgetDocumentUpgrade.h"
#include "ZSortedContainerObject.h"

#include "ContainerObject.h"
#include "MetaEnum.h"
#include "MetaLibrary.h"
#include "MetaLogicBuiltin.h"

#include <QIcon>

WidgetDocument::WidgetDocument(const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : ActorDocument(library, typeName, superTypeName)
{ }

WidgetDocument::~WidgetDocument() = default;

QSharedPointer<ContainerObject> WidgetDocument::getWidgetContainer()
{
    const QString type = QStringLiteral("_WidgetContainer");
    QSharedPointer<ContainerObject> container = findChildByType(type).dynamicCast<ContainerObject>();
    // A missing container is created and attached at once, so later calls find the same one. The
    // result is null when the library cannot create the type or makes something that is no
    // ContainerObject, so callers have to check.
    if (!container) {
        container = getMetaLibrary()->createObject(type).dynamicCast<ContainerObject>();
        if (container)
            add(container);
    }
    return container;
}

void WidgetDocument::iterateNodes(std::function<void(QSharedPointer<BaseObject>)> visit)
{
    ActorDocument::iterateNodes(visit);
    // Looks the container up directly instead of calling getWidgetContainer(), so that a walk does
    // not add a child to the document.
    QSharedPointer<ContainerObject> container
        = findChildByType(QStringLiteral("_WidgetContainer")).dynamicCast<ContainerObject>();
    if (!container)
        return;
    container->recurse(
        [&visit](QSharedPointer<BaseObject> object) {
            visit(object);
            return true;
        },
        false);
}

void WidgetDocument::validate()
{
    // The base class goes first because the upgrade gives up when the node or connection container
    // is missing.
    ActorDocument::validate();
    WidgetDocumentUpgrade(this).run();
}

namespace {

// The name doubles as the enum's type and, at the callers, as its library key. Properties refer to
// the entries by their text, as the default Static of _allocation does.
QSharedPointer<MetaEnum> makeEnum(const QString& name, const QString& displayName, const QStringList& values)
{
    QSharedPointer<MetaEnum> meta(new MetaEnum());
    meta->displayName = displayName;
    meta->type = name;
    meta->values = values;
    return meta;
}

// Describes the node that offers a widget's layout values to its logic. WidgetDocumentUpgrade
// creates this node for old documents and connects to the global entries by name, so renaming one
// here breaks those connections.
void addWidgetInterface(MetaLibrary* library)
{
    const QString name = QStringLiteral("_WidgetInterface");
    QSharedPointer<MetaLogicBuiltin> meta(new MetaLogicBuiltin());
    meta->displayName = QStringLiteral("Widget Interface");
    meta->icon = QIcon(QStringLiteral(":/icons/ticket.png"));
    meta->group = QStringLiteral("_GroupLogicInterface");
    meta->description = QStringLiteral("Interface for accessing widget layout properties");

    struct Entry
    {
        const char* name;
        const char* displayName;
        const char* type;
        bool variable;
        bool readOnly;
    };
    // Local values can be written, global ones are read-only. For example, _widgetX and
    // _widgetGlobalX are both variable, but only the first accepts a value.
    const Entry entries[] = {
        {"_widgetActive", "Active", "vx_bool_t", true, false},
        {"_widgetPointer", "Pointer", "Vx_Kro_Widget *", false, true},
        {"_widgetContainer", "Container", "Vx_Kro_Widget *", false, false},
        {"_widgetX", "Local X", "vx_int16_t", true, false},
        {"_widgetY", "Local Y", "vx_int16_t", true, false},
        {"_widgetWidth", "Local Width", "vx_int16_t", true, false},
        {"_widgetHeight", "Local Height", "vx_int16_t", true, false},
        {"_widgetRect", "Local Rect", "Vx_Kro_Rect16", true, false},
        {"_widgetGlobalX", "Global X", "vx_int16_t", true, true},
        {"_widgetGlobalY", "Global Y", "vx_int16_t", true, true},
        {"_widgetGlobalWidth", "Global Width", "vx_int16_t", true, true},
        {"_widgetGlobalHeight", "Global Height", "vx_int16_t", true, true},
        {"_widgetGlobalRect", "Global Rect", "Vx_Kro_Rect16", true, true},
    };
    for (const Entry& e : entries) {
        MetaProperty& property = meta->properties[QLatin1String(e.name)];
        property.displayName = QLatin1String(e.displayName);
        property.type = QLatin1String(e.type);
        property.variable = e.variable;
        property.hidden = true;
        property.readOnly = e.readOnly;
        property.internal = true;
    }
    library->add(name, name, meta);
}

void addWidgetContainer(MetaLibrary* library)
{
    const QString name = QStringLiteral("_WidgetContainer");
    QSharedPointer<MetaObject> meta(new MetaObject());
    meta->displayName = QStringLiteral("Widgets");
    meta->icon = QIcon(QStringLiteral(":/icons/ui-layered-pane.png"));
    meta->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
        return (new ZSortedContainerObject(lib, type, super))->getSharedPointer();
    };

    struct Entry
    {
        const char* name;
        const char* displayName;
        const char* description;
        MetaProperty::PropertyRole role;
        QVariant defaultValue;
    };
    // X and Y have no default, which reads as 0 when taken as a number, so the description stands
    // for 400 by 300 at the origin. The upgrade writes to these same names when it takes over an
    // old document's geometry.
    const Entry entries[] = {
        {"x", "X", "Default X", MetaProperty::RoleX, QVariant()},
        {"y", "Y", "Default Y", MetaProperty::RoleY, QVariant()},
        {"width", "Width", "Default Width", MetaProperty::RoleWidth, QVariant(400)},
        {"height", "Height", "Default Height", MetaProperty::RoleHeight, QVariant(300)},
    };
    for (const Entry& e : entries) {
        MetaProperty& property = meta->properties[QLatin1String(e.name)];
        property.displayName = QLatin1String(e.displayName);
        property.description = QLatin1String(e.description);
        property.type = QStringLiteral("vx_int16_t");
        property.role = e.role;
        property.defaultValue = e.defaultValue;
        property.isStatic = true;
    }
    library->add(name, name, meta);
}

} // namespace

void WidgetDocument::registerMetaObjects(MetaLibrary* library)
{
    // Each type is added only while its name is free, so a second call changes nothing and a type
    // registered earlier under the same name is kept.
    const QString purposeName = QStringLiteral("_WidgetPurpose");
    if (!library->get(purposeName)) {
        library->add(purposeName, purposeName,
            makeEnum(purposeName, QStringLiteral("Widget Purpose"),
                {QStringLiteral("Widget"), QStringLiteral("Layout"), QStringLiteral("Page")}));
    }

    const QString documentName = QStringLiteral("_WidgetDocument");
    if (!library->get(documentName)) {
        // Starts from the _ActorDocument description, which therefore has to be registered before
        // this call.
        QSharedPointer<MetaObject> meta = library->clone(QStringLiteral("_ActorDocument"));
        meta->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
            // init() is a separate step after construction, and this factory is the place that
            // calls it; an object made with new alone has not gone through it.
            QSharedPointer<BaseObject> object = (new WidgetDocument(lib, type, super))->getSharedPointer();
            object.staticCast<WidgetDocument>()->init();
            return object;
        };
        meta->icon = QIcon(QStringLiteral(":/icons/ui-scroll-pane-block.png"));

        // The possible values match what WidgetDocumentUpgrade::setPurpose() writes into old
        // documents, so the names have to change together.
        MetaProperty& purpose = meta->properties[QStringLiteral("purpose")];
        purpose.displayName = QStringLiteral("Purpose");
        purpose.type = QStringLiteral("_WidgetPurpose");
        purpose.defaultValue = QStringLiteral("Widget");
        purpose.isStatic = true;
        purpose.attribute = true;
        purpose.description = QStringLiteral(
            "This widget is primarily used as a layouting mechanism, enables dragging into the widget in the "
            "layout editor.");

        MetaProperty& backToFront = meta->properties[QStringLiteral("backToFront")];
        backToFront.displayName = QStringLiteral("Back To Front");
        backToFront.type = QStringLiteral("_Bool");
        backToFront.isStatic = true;
        backToFront.attribute = true;
        backToFront.description = QStringLiteral(
            "Only for layout widgets. This layouting widget is updated and rendered from back to front, causes "
            "the layout editor to add the widget on top rather than at the bottom of the layout.");

        library->add(documentName, documentName, meta);
        // Pages are registered with the same description object as widget documents, and the
        // upgrade tells the two apart by type name. This part is reached only when _WidgetDocument
        // was added in the same call.
        const QString pageName = QStringLiteral("_PageDocument");
        if (!library->get(pageName))
            library->add(pageName, pageName, meta);
    }

    const QString widgetName = QStringLiteral("_Widget");
    if (!library->get(widgetName)) {
        QSharedPointer<MetaWidgetObject> meta(new MetaWidgetObject());
        // The constructor names _Widget as the parent, which would make this root type its own
        // parent.
        meta->superTypeName.clear();
        library->add(widgetName, widgetName, meta);
    }

    const QString allocationName = QStringLiteral("_WidgetAllocation");
    if (!library->get(allocationName)) {
        QSharedPointer<MetaEnum> meta = makeEnum(allocationName, QStringLiteral("Allocation"),
            {QStringLiteral("Static"), QStringLiteral("Lazy"), QStringLiteral("Lazy Persistent")});
        meta->group = QStringLiteral("_GroupLogicFlow");
        library->add(allocationName, allocationName, meta);
    }

    if (!library->get(QStringLiteral("_WidgetInterface")))
        addWidgetInterface(library);

    if (!library->get(QStringLiteral("_WidgetContainer")))
        addWidgetContainer(library);
}
