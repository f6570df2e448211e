#pragma once

#include "MetaObject.h"
#include "MetaVariable.h"
#include "coreframe_export.h"

#include <QString>

// A C type of the target's libraries: how its values are stored and edited.
struct COREFRAME_EXPORT MetaType : public MetaObject
{
    int nativeType = MetaVariable::NativeVoid;
    int editType = MetaVariable::EditUnknown;
    // Fraction bits when editType is EditFixed, else 0.
    int fixedBits = 0;
    // The header file that declares the type.
    QString include;

    MetaType() = default;
    MetaType(MetaType const& other) = default;
    ~MetaType() override = default;

    void setNativeFromString(QString const& text);
    // "fixed" followed by a number sets EditFixed with that many fraction
    // bits; any other text is an edit keyword.
    void setEditFromString(QString const& text);
};
