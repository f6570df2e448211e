#pragma once

#include "MetaObject.h"
#include "coreframe_export.h"

// A category of the library browser; a type names its category in `group`.
struct COREFRAME_EXPORT MetaObjectGroup : public MetaObject
{
    MetaObjectGroup() = default;
    MetaObjectGroup(MetaObjectGroup const& other) = default;
    ~MetaObjectGroup() override = default;
};
