#pragma once

#include "SimulationHost.h"
#include "designershell_export.h"

#include <memory>

class SimPortal;
class SimPortalSourceSink;

// The designer's real host: the host link that runs the simulation runner as
// a child process. The host link knows nothing of the shell; this adapter
// forwards the shell's requests to it and its signals to the shell. The host
// link is a child of this object, so the runner ends with the main window.
class DESIGNERSHELL_EXPORT SimPortalHost : public SimulationHost
{
    Q_OBJECT

public:
    // Wraps `portal` (created here when null) and takes ownership of it.
    explicit SimPortalHost(QObject* parent = nullptr, SimPortal* portal = nullptr);
    ~SimPortalHost() override;

    void start() override;
    void forceBuild() override;
    void softReset() override;
    void hardReset() override;
    void setToolchainDefinitions(const QStringList& definitions) override;
    void setProjectDefinitions(const QStringList& definitions) override;
    void stopAndEmpty() override;
    void updateSourceFiles(const QStringList& added, const QStringList& removed) override;
    void setDataPath(const QString& path) override;
    bool isConnected() const override;

    // The host link itself, for the preview and the editors.
    SimPortal* portal() const { return m_Portal; }

private:
    SimPortal* m_Portal;
    // The source manager's hand-over reaches the host link through here.
    std::unique_ptr<SimPortalSourceSink> m_Sink;
};
