#pragma once

#include "MetaLogicObject.h"

// Description of a built-in flow node; its colour follows the palette.
struct FLOWCORE_EXPORT MetaLogicBuiltin : MetaLogicObject
{
    MetaLogicBuiltin();
    MetaLogicBuiltin(const MetaLogicBuiltin& other);
    ~MetaLogicBuiltin() override;
};
