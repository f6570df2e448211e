#pragma once

#include "SourceSink.h"
#include "designersources_export.h"

#include <QPointer>

class SimPortal;

// Passes the source manager's hand-overs to the simulation host link; does
// nothing once the host link is gone.
class DESIGNERSOURCES_EXPORT SimPortalSourceSink : public SourceSink
{
public:
    explicit SimPortalSourceSink(SimPortal* portal);
    ~SimPortalSourceSink() override;

    void updateSourceFiles(const QStringList& added, const QStringList& removed) override;
    void setDataPath(const QString& path) override;
    void stopAndEmpty() override;

private:
    QPointer<SimPortal> m_Portal;
};
