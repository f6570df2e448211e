#pragma once

#include "MetaFunction.h"

// An update function placed in actor graphs; it can be switched active.
struct FLOWCORE_EXPORT MetaUpdateFunction : MetaFunction
{
    MetaUpdateFunction();
    MetaUpdateFunction(const MetaUpdateFunction& other);
    ~MetaUpdateFunction() override;
};
