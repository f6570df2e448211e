#pragma once

#include "designershell_export.h"

#include <QString>

// The designer's product name, version and build time, for the window
// title and the About box.
class DESIGNERSHELL_EXPORT VersionInfo
{
public:
    static QString productName();
    static QString productVersion();
    // "Mmm dd yyyy" and "hh:mm:ss", as the compiler writes them.
    static QString buildDate();
    static QString buildTime();
};
