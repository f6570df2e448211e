#include "YSortedContainerObject.h"

YSortedContainerObject::YSortedContainerObject(const MetaLibrary* library, const QString& typeName,
                                               const QString& superTypeName)
    : ContainerObject(library, typeName, superTypeName)
{
}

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
