/*
 * Forwards each preview request to a SimPortal held through a QPointer, which is tested on every
 * call because the portal can be destroyed first.
 */
#include "SimPortalPreviewHost.h"

#include <SimPortal.h>

SimPortalPreviewHost::SimPortalPreviewHost(SimPortal* portal)
    : m_Portal(portal)
{ }

SimPortalPreviewHost::~SimPortalPreviewHost() = default;

void SimPortalPreviewHost::setRunState(RunState state)
{
    // The enums are converted by number, so SimPortal::RunState has to keep matching values;
    // Previewing, for example, is passed as 2.
    if (m_Portal)
        m_Portal->setRunState(SimPortal::RunState(int(state)));
}

void SimPortalPreviewHost::setPreviewContainer(QSharedPointer<ContainerObject> container)
{
    if (m_Portal)
        m_Portal->setPreviewContainer(container);
}

void SimPortalPreviewHost::addPreviewInstance(QSharedPointer<BaseObject> instance)
{
    if (m_Portal)
        m_Portal->addPreviewInstance(instance);
}

void SimPortalPreviewHost::setGlobalInt(const QString& name, int value)
{
    if (m_Portal)
        m_Portal->setGlobalInt(name, value);
}

void SimPortalPreviewHost::suppressSyncInt()
{
    if (m_Portal)
        m_Portal->suppressSyncInt();
}

void SimPortalPreviewHost::resumeSyncInt()
{
    if (m_Portal)
        m_Portal->resumeSyncInt();
}
