#include "ZSortedContainerObject.h"

ZSortedContainerObject::ZSortedContainerObject(const MetaLibrary* library, const QString& typeName,
                                               const QString& superTypeName)
    : ContainerObject(library, typeName, superTypeName)
{
}

ZSortedContainerObject::~ZSortedContainerObject() = default;

bool ZSortedContainerObject::less(const QSharedPointer<BaseObject>& a, const QSharedPointer<BaseObject>& b) const
{
    const QString z = QStringLiteral("_z");
    const double depthA = a->getProperty(z).toDouble();
    const double depthB = b->getProperty(z).toDouble();
    if (depthA != depthB)
        return depthA > depthB;
    return a->getUuid() < b->getUuid();
}
