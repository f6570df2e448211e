/*
 * Gives the requests empty bodies, so that a derived host overrides just those it supports, and
 * keeps the choice of the real host in createDefault().
 */
#include "SimulationHost.h"

#include "SimPortalHost.h"

SimulationHost::SimulationHost(QObject* parent)
    : QObject(parent)
{ }

SimulationHost::~SimulationHost() = default;

void SimulationHost::start()
{ }
void SimulationHost::forceBuild()
{ }
void SimulationHost::softReset()
{ }
void SimulationHost::hardReset()
{ }
void SimulationHost::setToolchainDefinitions(const QStringList&)
{ }
void SimulationHost::setProjectDefinitions(const QStringList&)
{ }
void SimulationHost::stopAndEmpty()
{ }
void SimulationHost::updateSourceFiles(const QStringList&, const QStringList&)
{ }
void SimulationHost::setDataPath(const QString&)
{ }
bool SimulationHost::isConnected() const
{
    return false;
}

SimulationHost* SimulationHost::createDefault(QObject* parent)
{
    // With a null `parent` nothing owns the new host, and the caller has to delete it.
    return new SimPortalHost(parent);
}
