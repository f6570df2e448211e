/*
 * Gives out the owner's file name to holders of the carrier alone, with an empty string when there
 * is no owner or its lookup throws std::runtime_error.
 */
#include "ProjectFileSignals.h"

#include "ProjectFile.h"

#include <stdexcept>

ProjectFileSignals::ProjectFileSignals(ProjectFile* owner)
    : m_Owner(owner)
{ }

QString ProjectFileSignals::absoluteFileName() const
{
    if (!m_Owner)
        return QString();
    try {
        return m_Owner->getFileName();
    } catch (const std::runtime_error&) {
        return QString();
    }
}
