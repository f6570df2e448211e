/*
 * Gives the constructor and destructor their default bodies outside the header.
 */
#include "MetaApplicationObject.h"

MetaApplicationObject::MetaApplicationObject() = default;

MetaApplicationObject::~MetaApplicationObject() = default;
