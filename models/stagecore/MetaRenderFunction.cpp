/*
 * Fills in the properties that render functions start with: a visible active switch that is on, a
 * hidden depth of 0 for sorting, and a default colour.
 */
#include "MetaRenderFunction.h"

#include <QColor>

MetaRenderFunction::MetaRenderFunction()
{
    MetaProperty& active = properties[QStringLiteral("_active")];
    active.displayName = QStringLiteral("Active");
    active.type = QStringLiteral("_Bool");
    active.defaultValue = true;
    active.role = MetaProperty::RoleActive;
    active.isStatic = true;

    MetaProperty& z = properties[QStringLiteral("_z")];
    z.displayName = QStringLiteral("Depth Sort");
    z.type = QStringLiteral("float");
    z.defaultValue = 0;
    z.role = MetaProperty::RoleSort;
    // Hidden here, whereas MetaWidgetObject leaves its own depth visible.
    z.hidden = true;
    z.isStatic = true;
    z.attribute = true;

    properties[QStringLiteral("_color")].defaultValue = QColor(98, 175, 33, 255);
}

MetaRenderFunction::~MetaRenderFunction() = default;
