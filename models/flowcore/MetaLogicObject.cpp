/*
 * Sets up the name, position and colours common to logic types; a subclass constructor runs later
 * and may replace the default colour.
 */
#include "MetaLogicObject.h"

#include <QColor>

MetaLogicObject::MetaLogicObject()
{
    // Nodes may be renamed freely by the user.
    properties["_name"].readOnly = false;
    builtinPropertyX();
    builtinPropertyY();
    builtinPropertyColor();
    builtinPropertyBackground();
    properties["_color"].defaultValue = QColor(33, 109, 175);
}

MetaLogicObject::MetaLogicObject(const MetaLogicObject& other) = default;

MetaLogicObject::~MetaLogicObject() = default;
