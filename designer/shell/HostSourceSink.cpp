/*
 * Forwards each call to the simulation host, which it does not own: the QPointer turns null when
 * the host is deleted, and later calls then do nothing.
 */
#include "HostSourceSink.h"

#include "SimulationHost.h"

HostSourceSink::HostSourceSink(SimulationHost* host)
    : m_Host(host)
{ }

HostSourceSink::~HostSourceSink() = default;

void HostSourceSink::updateSourceFiles(const QStringList& added, const QStringList& removed)
{
    if (m_Host)
        m_Host->updateSourceFiles(added, removed);
}

void HostSourceSink::setDataPath(const QString& path)
{
    if (m_Host)
        m_Host->setDataPath(path);
}

void HostSourceSink::stopAndEmpty()
{
    if (m_Host)
        m_Host->stopAndEmpty();
}
