#pragma once

#include "flowcore_export.h"

#include <ContainerObject.h>

#include <functional>
#include <vector>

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

    // Visits every object below, the container excluded, in the order of
    // recurse, without the list that each level of recurse makes: the
    // children are sorted once on positions read once. The visitor may
    // change the tree.
    void visitBelow(const std::function<void(const QSharedPointer<BaseObject>&)>& visitor);

protected:
    // The order of `less`, with each child's position read once rather than
    // on every comparison: documents are walked in this order often.
    QList<QSharedPointer<BaseObject>> getSortedChildren() override;

private:
    // The children in the order of `less`, as places in the container's
    // own set; valid while the set does not change.
    std::vector<const QSharedPointer<BaseObject>*> sortedChildPlaces() const;
};
