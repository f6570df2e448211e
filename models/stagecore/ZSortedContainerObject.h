#pragma once

#include "stagecore_export.h"

#include "ContainerObject.h"

// A container whose children are ordered by depth: larger `_z` first, equal
// depths by uuid, then in the order they arrived. Used for the widget container, every widget and the page
// container of the application.
struct STAGECORE_EXPORT ZSortedContainerObject : public ContainerObject
{
    ZSortedContainerObject(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    ~ZSortedContainerObject() override;

    bool less(const QSharedPointer<BaseObject>& a, const QSharedPointer<BaseObject>& b) const override;
};
