/*
 * Defines the special members of the method description, which adds no properties.
 */
#include "MetaMethod.h"

MetaMethod::MetaMethod() = default;

MetaMethod::MetaMethod(const MetaMethod& other) = default;

MetaMethod::~MetaMethod() = default;
