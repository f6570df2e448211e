/*
 * Adapts a SimPortal to the SimulationHost interface. Requests go straight to the portal, except
 * source files and the data path, which pass through the sink built on the same portal. In the
 * other direction the constructor connects the portal's signals to the host's own, clamping
 * unsigned counts on the way. The connections exist before start() can be called, so no early
 * message is lost.
 */
#include "SimPortalHost.h"

#include <SimPortal.h>
#include <SimPortalSourceSink.h>

#include <limits>

namespace {

// The host link counts in unsigned numbers, the gauges in int.
int gaugeValue(uint value)
{
    // Values above the int range stop at its maximum: 3000000000 becomes 2147483647, where a plain
    // conversion would turn negative.
    return int(qMin<uint>(value, uint(std::numeric_limits<int>::max())));
}

} // namespace

SimPortalHost::SimPortalHost(QObject* parent, SimPortal* portal)
    : SimulationHost(parent)
    , m_Portal(portal ? portal : new SimPortal(this))
{
    // Built on m_Portal, not on the parameter, which may be null. As a member the sink is
    // destroyed before the QObject base deletes its children, so the portal outlives it.
    m_Sink = std::make_unique<SimPortalSourceSink>(m_Portal);
    // Qt requires parent and child to live in the same thread, so a portal passed in must belong
    // to this object's thread.
    m_Portal->setParent(this);
    connect(m_Portal, &SimPortal::log, this, &SimulationHost::log);
    connect(m_Portal, &SimPortal::beginLog, this, &SimulationHost::beginLog);
    connect(m_Portal, &SimPortal::endLog, this, &SimulationHost::endLog);
    connect(m_Portal, &SimPortal::clearLog, this, &SimulationHost::clearLog);
    connect(m_Portal, &SimPortal::buildStatus, this, &SimulationHost::buildStatus);
    // A lambda is needed for the conversion from uint to int; `this` as context ends the
    // connection together with the host.
    connect(m_Portal, &SimPortal::buildProgress, this,
        [this](uint complete, uint total) { emit buildProgress(gaugeValue(complete), gaugeValue(total)); });
    connect(m_Portal, &SimPortal::gpuAllocTotals, this,
        [this](uint used, uint total) { emit gpuAllocTotals(gaugeValue(used), gaugeValue(total)); });
    connect(m_Portal, &SimPortal::handleTotals, this,
        [this](uint used, uint total) { emit handleTotals(gaugeValue(used), gaugeValue(total)); });
    // The words are valid only during the emission: forwarded directly.
    connect(m_Portal, &SimPortal::displayList, this, &SimulationHost::displayList, Qt::DirectConnection);
    connect(m_Portal, &SimPortal::graphics, this, &SimulationHost::graphics);
    connect(m_Portal, &SimPortal::stdOut, this, &SimulationHost::stdOut);
    connect(m_Portal, &SimPortal::emulatorVersion, this, &SimulationHost::emulatorVersion);
}

// The host link (and with it the runner) goes with this object.
SimPortalHost::~SimPortalHost() = default;

void SimPortalHost::start()
{
    m_Portal->start();
}
void SimPortalHost::forceBuild()
{
    m_Portal->forceBuild();
}
void SimPortalHost::softReset()
{
    m_Portal->softReset();
}
void SimPortalHost::hardReset()
{
    m_Portal->hardReset();
}
void SimPortalHost::setToolchainDefinitions(const QStringList& definitions)
{
    m_Portal->setToolchainDefinitions(definitions);
}
void SimPortalHost::setProjectDefinitions(const QStringList& definitions)
{
    m_Portal->setProjectDefinitions(definitions);
}
void SimPortalHost::stopAndEmpty()
{
    m_Portal->stopAndEmpty();
}
void SimPortalHost::updateSourceFiles(const QStringList& added, const QStringList& removed)
{
    // Goes through the sink, not directly to the portal, as setDataPath() does.
    m_Sink->updateSourceFiles(added, removed);
}
void SimPortalHost::setDataPath(const QString& path)
{
    m_Sink->setDataPath(path);
}
bool SimPortalHost::isConnected() const
{
    return m_Portal->isConnected();
}
