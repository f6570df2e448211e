#pragma once

#include "flowcore_export.h"

#include <MetaObject.h>

#include <QStringList>

// Description of a C function of a widget library, placed as a node.
struct FLOWCORE_EXPORT MetaFunction : MetaObject
{
    MetaFunction();
    MetaFunction(const MetaFunction& other);
    ~MetaFunction() override;

    QString returnType;
    QString include;
    bool buffered = false;
    bool isInline = false;
    // Names of the parameter properties, in declaration order.
    QStringList parameters;
};
