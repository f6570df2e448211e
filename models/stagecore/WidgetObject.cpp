/*
 * Passes construction straight to the depth-ordered container base and adds no state of its own.
 */
#include "WidgetObject.h"

WidgetObject::WidgetObject(const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : ZSortedContainerObject(library, typeName, superTypeName)
{ }

WidgetObject::~WidgetObject() = default;
