#pragma once

#include "TargetDefinitionEntry.h"
#include "TargetPresetEntry.h"
#include "designersources_export.h"

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QObject>

// Target.config: the target definitions and the presets made of them.
struct DESIGNERSOURCES_EXPORT SettingsTarget
{
    Q_GADGET
public:
    QList<TargetDefinitionEntry> definitions;
    QList<TargetPresetEntry> presets;
    // By name; of equal names the later entry wins. The maps hold copies, so
    // a copied record never refers into another one.
    QMap<QString, TargetDefinitionEntry> definitionsByName;
    QMap<QString, TargetPresetEntry> presetsByName;

    void load();
    void readDefinition(const QDomElement& element, TargetDefinitionEntry& entry);
    void readPreset(const QDomElement& element, TargetPresetEntry& entry);
};
