#pragma once

#include "stagecore_export.h"

#include "MetaFunction.h"

// Description of a render function of a widget library: a drawing call placed
// as a node in a widget document's node container.
struct STAGECORE_EXPORT MetaRenderFunction : public MetaFunction
{
    MetaRenderFunction();
    MetaRenderFunction(const MetaRenderFunction& other) = default;
    ~MetaRenderFunction() override;
};
