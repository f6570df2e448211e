#pragma once

#include "stagecore_export.h"

#include "ZSortedContainerObject.h"

// One widget placed in a widget or page document; its children are the
// widgets nested in it.
struct STAGECORE_EXPORT WidgetObject : public ZSortedContainerObject
{
    WidgetObject(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    ~WidgetObject() override;
};
