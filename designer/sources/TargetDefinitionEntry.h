#pragma once

#include <QString>
#include <QStringList>

// One Definition element of Target.config.
struct TargetDefinitionEntry
{
    QString Name;
    bool Default = false;
    // Bit masks of what the definition provides and what it needs.
    int Set = 0;
    int Require = 0;
    // Library build targets.
    QStringList Targets;
};
