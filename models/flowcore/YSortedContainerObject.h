#pragma once

#include "flowcore_export.h"

#include <ContainerObject.h>

// A container whose children are ordered from top to bottom of the logic
// canvas (by `_y`), so nodes and actors are listed and saved in that order.
class FLOWCORE_EXPORT YSortedContainerObject : public ContainerObject
{
public:
    YSortedContainerObject(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    YSortedContainerObject(const YSortedContainerObject& other);
    YSortedContainerObject& operator=(const YSortedContainerObject& other);
    ~YSortedContainerObject() override;

    bool less(const QSharedPointer<BaseObject>& a, const QSharedPointer<BaseObject>& b) const override;

protected:
    // The order of `less`, with each child's position read once rather than
    // on every comparison: documents are walked in this order often.
    QList<QSharedPointer<BaseObject>> getSortedChildren() override;
};
