#pragma once

#include "designershell_export.h"

#include <QString>
#include <QStringList>

// Finds the programs the designer starts (the runner, the converters, the
// image tools) by absolute path in the designer's own folder or a configured
// tool folder; never through PATH or the working directory.
class DESIGNERSHELL_EXPORT ProgramResolver
{
public:
    // The absolute path of the first executable file `name` in `folders`
    // (relative folders are skipped); empty when there is none. A name with
    // a folder part is refused.
    static QString resolve(const QString& name, const QStringList& folders);
};
