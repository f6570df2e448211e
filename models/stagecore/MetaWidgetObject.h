#pragma once

#include "stagecore_export.h"

#include "MetaActorObject.h"

// Description of a widget type: an actor type with layout values. The header
// parser makes one per widget type of a widget library.
class STAGECORE_EXPORT MetaWidgetObject : public MetaActorObject
{
public:
    MetaWidgetObject();
    MetaWidgetObject(const MetaWidgetObject& other) = default;
    ~MetaWidgetObject() override;

    // A layout widget (annotation key `Layout`).
    bool layout = false;
    // The layout is updated and rendered from back to front (`BackToFront`).
    bool backToFront = false;
};
