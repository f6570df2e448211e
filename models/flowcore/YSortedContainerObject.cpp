#include "YSortedContainerObject.h"

#include <algorithm>
#include <utility>
#include <vector>

YSortedContainerObject::YSortedContainerObject(
    const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : ContainerObject(library, typeName, superTypeName)
{ }

YSortedContainerObject::YSortedContainerObject(const YSortedContainerObject& other) = default;

YSortedContainerObject& YSortedContainerObject::operator=(const YSortedContainerObject& other) = default;

YSortedContainerObject::~YSortedContainerObject() = default;

bool YSortedContainerObject::less(const QSharedPointer<BaseObject>& a, const QSharedPointer<BaseObject>& b) const
{
    const int ya = a->getY();
    const int yb = b->getY();
    if (ya != yb)
        return ya < yb;
    return ContainerObject::less(a, b);
}

QList<QSharedPointer<BaseObject>> YSortedContainerObject::getSortedChildren()
{
    // Sorted by reference: the children stay in the set while they are
    // sorted, and only the list handed out holds copies.
    std::vector<std::pair<int, const QSharedPointer<BaseObject>*>> keyed;
    keyed.reserve(static_cast<size_t>(getChildren().size()));
    for (const QSharedPointer<BaseObject>& child : getChildren())
        keyed.emplace_back(child->getY(), &child);
    std::sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return ContainerObject::less(*a.second, *b.second);
    });
    QList<QSharedPointer<BaseObject>> children;
    children.reserve(static_cast<int>(keyed.size()));
    for (const auto& entry : keyed)
        children.append(*entry.second);
    return children;
}
