#pragma once

#include "MetaLogicBuiltin.h"

// Description of a built-in node that carries a typed value: its value
// properties take their C type, edit role and limits from the node's own
// `_type`, `_editRole`, `_min`, `_max` and `_singleStep`.
struct FLOWCORE_EXPORT MetaLogicProperty : MetaLogicBuiltin
{
    MetaLogicProperty();
    MetaLogicProperty(const MetaLogicProperty& other);
    ~MetaLogicProperty() override;

    // Moves the typing details into the property browser's advanced view.
    void flagAdvancedProperties();
    // For nodes without a name of their own: `_displayName` is neither
    // shown nor saved.
    void noDisplayName();
};
