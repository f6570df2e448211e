#pragma once

#include "workcore_export.h"

#include <QString>

// The rule for the name of a build target. The name becomes a folder of its
// own below the project ("Generated/", "Cache/" and "Build/" each hold one
// per target), so it must be one plain folder name: not empty, not "." or
// "..", without "/" or "\", without control characters, without white space
// at either end, and no longer than a folder name may be.
class WORKCORE_EXPORT BuildTargetName
{
public:
    // Empty when the name can be used; otherwise a sentence for the user
    // that names the name and says what is wrong with it.
    static QString problem(const QString& name);
};
