/*
 * Forwards each of the three calls unchanged to a portal it does not own; the QPointer turns null
 * when that object is destroyed, hence the test before each call.
 */
#include "SimPortalSourceSink.h"

#include <SimPortal.h>

SourceSink::~SourceSink() = default;

SimPortalSourceSink::SimPortalSourceSink(SimPortal* portal)
    : m_Portal(portal)
{ }

SimPortalSourceSink::~SimPortalSourceSink() = default;

void SimPortalSourceSink::updateSourceFiles(const QStringList& added, const QStringList& removed)
{
    if (m_Portal)
        m_Portal->updateSourceFiles(added, removed);
}

void SimPortalSourceSink::setDataPath(const QString& path)
{
    if (m_Portal)
        m_Portal->setDataPath(path);
}

void SimPortalSourceSink::stopAndEmpty()
{
    if (m_Portal)
        m_Portal->stopAndEmpty();
}
