#pragma once

#include "designereditors_export.h"

#include <QSharedPointer>
#include <QString>

class BaseObject;
class ContainerObject;

// What the live preview asks of the simulation: which widget tree or widget
// instance to show, whether to run, and the sync and global values around
// the set-up. The designer's host link stands behind it; tests record calls.
class DESIGNEREDITORS_EXPORT PreviewHost
{
public:
    enum RunState {
        Stopped = 0,
        Running = 1,
        Previewing = 2
    };

    virtual ~PreviewHost();

    virtual void setRunState(RunState state) = 0;
    // Null removes the container from the preview.
    virtual void setPreviewContainer(QSharedPointer<ContainerObject> container) = 0;
    virtual void addPreviewInstance(QSharedPointer<BaseObject> instance) = 0;
    virtual void setGlobalInt(const QString& name, int value) = 0;
    virtual void suppressSyncInt() = 0;
    virtual void resumeSyncInt() = 0;
};
