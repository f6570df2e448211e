#pragma once

#include <QString>
#include <QStringList>

// What a build needs to know of the open project, gathered by the shell when
// a build starts.
struct BuildRequest
{
    QString projectFile; // absolute path of the project file; empty when no project is open
    QString target; // the project's current build target
    QStringList sources; // the project's generated and own sources and headers
    QStringList definitions; // the project definitions of the target, NAME=VALUE
    QString dataDir; // the converted data files of the target
};
