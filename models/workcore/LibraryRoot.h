#pragma once

#include "workcore_export.h"

#include <QString>

// The widget-library directory named by KRO30_LIBRARIES, and the placeholder
// that stands for it in stored file names so that a project survives being
// opened on a machine whose libraries live elsewhere. The environment is read
// on every call: the designer may set the variable after start-up.
class WORKCORE_EXPORT LibraryRoot
{
public:
    // The text written in place of the library directory.
    static QString placeholder();

    // The cleaned absolute library directory when the variable is set and
    // names an existing directory; empty otherwise.
    static QString directory();

    // `name` with every placeholder replaced by the library directory and the
    // result cleaned; unchanged when the library directory is not usable.
    static QString expand(const QString& name);

    // The placeholder form of `absolutePath` when it lies in the library
    // directory (on a path boundary); otherwise `absolutePath` unchanged.
    static QString collapse(const QString& absolutePath);
};
