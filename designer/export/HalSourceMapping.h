#pragma once

#include "designerexport_export.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Which sources of the chip HAL library an export leaves out and which it
// gathers under another folder name, by the text their path contains.
struct DESIGNEREXPORT_EXPORT HalSourceMapping
{
    QStringList excludedPaths;
    QHash<QString, QString> remappedPaths;

    static HalSourceMapping eclipse();
    static HalSourceMapping msvc();

    // Every (file, name) pair of the HAL library present on entry is looked
    // at once: a remapped path moves it to the end under the new name;
    // otherwise an excluded path drops it. Other names stay as they are.
    void apply(QList<QPair<QString, QString>>& sources) const;
};
