#include "ZSortedContainerObject.h"

#include <cmath>

ZSortedContainerObject::ZSortedContainerObject(
    const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : ContainerObject(library, typeName, superTypeName)
{ }

ZSortedContainerObject::~ZSortedContainerObject() = default;

bool ZSortedContainerObject::less(const QSharedPointer<BaseObject>& a, const QSharedPointer<BaseObject>& b) const
{
    // A depth that is not a number sorts as 0: NaN compares unequal to
    // everything and would break the ordering the sort relies on.
    const auto depth = [](const QSharedPointer<BaseObject>& o) {
        const double z = o->getProperty(QStringLiteral("_z")).toDouble();
        return std::isnan(z) ? 0.0 : z;
    };
    const double depthA = depth(a);
    const double depthB = depth(b);
    if (depthA != depthB)
        return depthA > depthB;
    const QUuid uuidA = a->getUuid();
    const QUuid uuidB = b->getUuid();
    if (uuidA != uuidB)
        return uuidA < uuidB;
    return arrivedBefore(a.data(), b.data());
}
