#pragma once

#include "MetaLogicObject.h"

// Description of an actor type: a logic type that can be switched active.
struct FLOWCORE_EXPORT MetaActorObject : MetaLogicObject
{
    MetaActorObject();
    MetaActorObject(const MetaActorObject& other);
    ~MetaActorObject() override;
};
