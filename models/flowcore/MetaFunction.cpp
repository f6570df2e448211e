/*
 * Gives function nodes a name the user may edit, a position and colours.
 */
#include "MetaFunction.h"

#include <MetaProperty.h>

MetaFunction::MetaFunction()
{
    properties["_name"].readOnly = false;
    builtinPropertyX();
    builtinPropertyY();
    builtinPropertyColor();
    builtinPropertyBackground();
}

MetaFunction::MetaFunction(const MetaFunction& other) = default;

MetaFunction::~MetaFunction() = default;
