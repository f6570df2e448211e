/*
 * Sets up the description that widget types start from: how an instance is created, which layout
 * values it has and how they appear. The constructor does all the work. Values marked as variable,
 * such as position and size, stand beside static ones such as allocation and depth. WidgetDocument
 * registers one of these descriptions as the root type _Widget.
 */
#include "MetaWidgetObject.h"

#include "WidgetObject.h"

#include <QColor>

MetaWidgetObject::MetaWidgetObject()
{
    // Default parent for widget types. The root type itself has to clear it, as
    // WidgetDocument::registerMetaObjects() does, or it would name itself as its parent.
    superTypeName = QStringLiteral("_Widget");
    factory = [](const MetaLibrary* library, const QString& type, const QString& super) {
        return (new WidgetObject(library, type, super))->getSharedPointer();
    };

    // Kept out of sight: the switch shown as Active is _widgetActive below, which is variable.
    MetaProperty& active = properties[QStringLiteral("_active")];
    active.hidden = true;
    active.internal = true;
    active.attribute = true;

    properties[QStringLiteral("_color")].defaultValue = QColor(98, 175, 33, 255);

    MetaProperty& allocation = properties[QStringLiteral("_allocation")];
    allocation.displayName = QStringLiteral("Allocation");
    allocation.type = QStringLiteral("_WidgetAllocation");
    allocation.defaultValue = QStringLiteral("Static");
    allocation.role = MetaProperty::RoleAllocation;
    allocation.isStatic = true;
    allocation.attribute = true;

    MetaProperty& z = properties[QStringLiteral("_z")];
    z.displayName = QStringLiteral("Depth Sort");
    z.type = QStringLiteral("float");
    z.defaultValue = 0;
    z.role = MetaProperty::RoleSort;
    z.isStatic = true;
    z.attribute = true;

    MetaProperty& widgetActive = properties[QStringLiteral("_widgetActive")];
    widgetActive.displayName = QStringLiteral("Active");
    widgetActive.type = QStringLiteral("vx_bool_t");
    widgetActive.defaultValue = true;
    widgetActive.variable = true;

    struct Geometry
    {
        const char* name;
        const char* displayName;
        MetaProperty::PropertyRole role;
    };
    const Geometry geometry[] = {
        {"_widgetX", "X", MetaProperty::RoleX},
        {"_widgetY", "Y", MetaProperty::RoleY},
        {"_widgetWidth", "Width", MetaProperty::RoleWidth},
        {"_widgetHeight", "Height", MetaProperty::RoleHeight},
    };
    // The four values differ only in name and role; _widgetWidth, for example, becomes Width with
    // RoleWidth, type vx_int16_t and default 0.
    for (const Geometry& g : geometry) {
        MetaProperty& property = properties[QLatin1String(g.name)];
        property.displayName = QLatin1String(g.displayName);
        property.type = QStringLiteral("vx_int16_t");
        property.defaultValue = 0;
        property.role = g.role;
        property.variable = true;
    }

    MetaProperty& globalRect = properties[QStringLiteral("_widgetGlobalRect")];
    globalRect.type = QStringLiteral("int");
    globalRect.hidden = true;
    globalRect.internal = true;
    globalRect.isStatic = true;
    globalRect.attribute = true;
}

MetaWidgetObject::~MetaWidgetObject() = default;
