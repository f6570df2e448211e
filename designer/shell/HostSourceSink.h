#pragma once

#include "designershell_export.h"

#include <SourceSink.h>

#include <QPointer>

class SimulationHost;

// Hands the source manager's changed and removed files, its data folder and
// its stop to the simulation host the main window talks to; does nothing
// once the host is gone.
class DESIGNERSHELL_EXPORT HostSourceSink : public SourceSink
{
public:
    explicit HostSourceSink(SimulationHost* host);
    ~HostSourceSink() override;

    void updateSourceFiles(const QStringList& added, const QStringList& removed) override;
    void setDataPath(const QString& path) override;
    void stopAndEmpty() override;

private:
    QPointer<SimulationHost> m_Host;
};
