#pragma once

#include <QString>
#include <QStringList>

// One Preset element of Target.config.
struct TargetPresetEntry
{
    QString Name;
    bool Default = false;
    QStringList Definitions;
};
