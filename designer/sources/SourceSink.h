#pragma once

#include "designersources_export.h"

#include <QString>
#include <QStringList>

// What the source manager hands to the live simulation: the paths of added
// or changed and of removed sources after each batch of updates, the build
// data folder, and the stop when the project goes. The host link is reached
// through SimPortalSourceSink; tests record the calls.
class DESIGNERSOURCES_EXPORT SourceSink
{
public:
    virtual ~SourceSink();

    virtual void updateSourceFiles(const QStringList& added, const QStringList& removed) = 0;
    virtual void setDataPath(const QString& path) = 0;
    virtual void stopAndEmpty() = 0;
};
