#pragma once

#include <QString>

// The compiled program's file access: a name is always taken relative to
// the data folder, must name an existing file, and may not leave the
// folder. Both paths are canonicalised (links resolved) and compared on a
// path boundary, so a sibling folder whose name starts with the data
// folder's name is outside.
class DataSandbox
{
public:
    // The canonical path to open, or the null string when refused.
    static QString resolve(QString const& dataPath, QString const& name);
};
