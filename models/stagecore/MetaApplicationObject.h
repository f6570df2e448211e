#pragma once

#include "stagecore_export.h"

#include "MetaLogicObject.h"

// Marks a logic type description as an application type.
struct STAGECORE_EXPORT MetaApplicationObject : public MetaLogicObject
{
    MetaApplicationObject();
    MetaApplicationObject(const MetaApplicationObject& other) = default;
    ~MetaApplicationObject() override;
};
