#pragma once

#include "MetaFunction.h"

// A function that takes a context argument.
struct FLOWCORE_EXPORT MetaMethod : MetaFunction
{
    MetaMethod();
    MetaMethod(const MetaMethod& other);
    ~MetaMethod() override;

    // C type of the context argument.
    QString context;
};
