#pragma once

#include "MetaObject.h"
#include "coreframe_export.h"

#include <QString>
#include <QStringList>

// An enumeration of the target's libraries.
struct COREFRAME_EXPORT MetaEnum : public MetaObject
{
    // The header file that declares the enumeration.
    QString include;
    // The standardized C type of its values.
    QString type;
    // The value names in declaration order.
    QStringList values;
    // The values are bit flags.
    bool flags = false;
    // "0" is offered before the values as a further choice.
    bool zero = false;

    MetaEnum() = default;
    MetaEnum(MetaEnum const& other) = default;
    ~MetaEnum() override = default;
};
