#pragma once

#include "PreviewHost.h"
#include "designereditors_export.h"

#include <QPointer>

class SimPortal;

// The live preview's requests passed to the designer's host link; nothing
// happens once the host link has gone.
class DESIGNEREDITORS_EXPORT SimPortalPreviewHost : public PreviewHost
{
public:
    explicit SimPortalPreviewHost(SimPortal* portal);
    ~SimPortalPreviewHost() override;

    void setRunState(RunState state) override;
    void setPreviewContainer(QSharedPointer<ContainerObject> container) override;
    void addPreviewInstance(QSharedPointer<BaseObject> instance) override;
    void setGlobalInt(const QString& name, int value) override;
    void suppressSyncInt() override;
    void resumeSyncInt() override;

private:
    QPointer<SimPortal> m_Portal;
};
