/*
 * Rewrites an export's list of (file, folder name) pairs so that the platform files of the HAL fit
 * one target. Each factory fills tables of path fragments, and apply looks for them in the source
 * path of the pairs named after the HAL. The two factories mirror each other: what one gathers,
 * VX500 or MSVC, the other excludes, and both exclude Simulation.
 */
#include "HalSourceMapping.h"

namespace {
const QString HalName = QStringLiteral("VX_Ixa_Hal");
}

HalSourceMapping HalSourceMapping::eclipse()
{
    HalSourceMapping mapping;
    mapping.excludedPaths
        = QStringList{QStringLiteral("VX_Ixa_Hal/Hdr/MSVC"), QStringLiteral("/VX_Ixa_Hal/Hdr/Simulation"),
            QStringLiteral("VX_Ixa_Hal/Src/MSVC"), QStringLiteral("/VX_Ixa_Hal/Src/Simulation")};
    mapping.remappedPaths = {{QStringLiteral("VX_Ixa_Hal/Hdr/VX500"), QStringLiteral("VX_Ixa_Hal/VX500")},
        {QStringLiteral("VX_Ixa_Hal/Src/VX500"), QStringLiteral("VX_Ixa_Hal/VX500")}};
    return mapping;
}

HalSourceMapping HalSourceMapping::msvc()
{
    HalSourceMapping mapping;
    mapping.excludedPaths
        = QStringList{QStringLiteral("VX_Ixa_Hal/Hdr/VX500"), QStringLiteral("/VX_Ixa_Hal/Hdr/Simulation"),
            QStringLiteral("VX_Ixa_Hal/Src/VX500"), QStringLiteral("/VX_Ixa_Hal/Src/Simulation")};
    // The MSVC project names its folders the Windows way.
    mapping.remappedPaths = {{QStringLiteral("VX_Ixa_Hal/Hdr/MSVC"), QStringLiteral("VX_Ixa_Hal\\MSVC")},
        {QStringLiteral("VX_Ixa_Hal/Src/MSVC"), QStringLiteral("VX_Ixa_Hal\\MSVC")}};
    return mapping;
}

void HalSourceMapping::apply(QList<QPair<QString, QString>>& sources) const
{
    // Walks a snapshot, since the loop removes from and appends to sources; a moved pair is not
    // met again under its new name.
    const QList<QPair<QString, QString>> original = sources;
    for (const QPair<QString, QString>& pair : original) {
        if (pair.second.compare(HalName, Qt::CaseInsensitive) != 0)
            continue;
        bool remapped = false;
        // A remap wins over an exclusion. With msvc(), a file under Hdr/MSVC is appended as
        // VX_Ixa_Hal\MSVC, while one under Src/VX500 falls through to the exclusions and is
        // dropped.
        for (auto it = remappedPaths.cbegin(); it != remappedPaths.cend(); ++it) {
            if (!pair.first.contains(it.key(), Qt::CaseInsensitive))
                continue;
            // One move per pair, even where two remapped paths match.
            if (!remapped)
                sources.removeOne(pair);
            remapped = true;
            sources.append({pair.first, it.value()});
            break;
        }
        if (remapped)
            continue;
        for (const QString& excluded : excludedPaths) {
            if (pair.first.contains(excluded, Qt::CaseInsensitive)) {
                sources.removeOne(pair);
                break;
            }
        }
    }
}
