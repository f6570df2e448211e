/*
 * Orders a container's children by their y position and leaves ties to the base class. less states
 * the order for one pair, and sortedChildPlaces applies it to all children at once;
 * getSortedChildren and visitBelow copy its result before they hand objects out. A change to the
 * order must be made in both less and sortedChildPlaces.
 */
#include "YSortedContainerObject.h"

#include <ProxyObject.h>

#include <QVector>

#include <algorithm>
#include <typeinfo>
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
    // Children at 20, 10 and 10 come out as the two at 10, in base class order, and then the one
    // at 20.
    if (ya != yb)
        return ya < yb;
    return ContainerObject::less(a, b);
}

std::vector<const QSharedPointer<BaseObject>*> YSortedContainerObject::sortedChildPlaces() const
{
    // Sorted by reference: the children stay in the set while they are
    // sorted.
    std::vector<std::pair<int, const QSharedPointer<BaseObject>*>> keyed;
    keyed.reserve(static_cast<size_t>(getChildren().size()));
    for (const QSharedPointer<BaseObject>& child : getChildren())
        keyed.emplace_back(child->getY(), &child);
    std::sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        // The qualified call goes past the virtual less, which would read both positions again.
        return ContainerObject::less(*a.second, *b.second);
    });
    std::vector<const QSharedPointer<BaseObject>*> places;
    places.reserve(keyed.size());
    for (const auto& entry : keyed)
        places.push_back(entry.second);
    return places;
}

QList<QSharedPointer<BaseObject>> YSortedContainerObject::getSortedChildren()
{
    const std::vector<const QSharedPointer<BaseObject>*> places = sortedChildPlaces();
    QList<QSharedPointer<BaseObject>> children;
    children.reserve(static_cast<int>(places.size()));
    for (const QSharedPointer<BaseObject>* child : places)
        children.append(*child);
    return children;
}

void YSortedContainerObject::visitBelow(const std::function<void(const QSharedPointer<BaseObject>&)>& visitor)
{
    // Returning true lets recurse carry on below the object.
    auto visitAll = [&visitor](QSharedPointer<BaseObject> object) {
        visitor(object);
        return true;
    };
    // A subclass may order its children otherwise.
    if (typeid(*this) != typeid(YSortedContainerObject)) {
        // sortedChildPlaces knows only this class's order, so subclasses take the path through
        // recurse; false leaves the container itself out.
        recurse(visitAll, false);
        return;
    }
    // Copies, as recurse takes them, so that the visitor may change the set.
    QVector<QSharedPointer<BaseObject>> children;
    const std::vector<const QSharedPointer<BaseObject>*> places = sortedChildPlaces();
    children.reserve(static_cast<int>(places.size()));
    for (const QSharedPointer<BaseObject>* child : places)
        children.append(*child);
    for (const QSharedPointer<BaseObject>& child : qAsConst(children)) {
        // Only containers and proxies have more below them.
        BaseObject* const object = child.data();
        // With true, recurse reports the object itself too, so the visitor is called directly only
        // in the other branch.
        if (dynamic_cast<ContainerObject*>(object) || dynamic_cast<ProxyObject*>(object))
            object->recurse(visitAll, true);
        else
            visitor(child);
    }
}
