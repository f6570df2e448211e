/*
 * Reads target definitions and presets from one settings document into two lists in file order,
 * then builds the lookup maps by name from the lists. Definitions and presets may be mixed in the
 * file, since each element is sorted by its tag. Presets refer to definitions by name alone, and
 * nothing here checks that such a definition exists.
 */
#include "SettingsTarget.h"

#include "SettingsXml.h"

#include <BuildTargetName.h>

#include <QDebug>

void SettingsTarget::load()
{
    // All four containers are emptied before reading, so a failed read cannot leave maps that
    // still answer for entries missing from the lists.
    definitions.clear();
    presets.clear();
    definitionsByName.clear();
    presetsByName.clear();
    QDomDocument document;
    if (!SettingsXml::readDocument(QStringLiteral("Target.config"), document))
        return;
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("Definition")) {
            TargetDefinitionEntry entry;
            readDefinition(child, entry);
            definitions.append(entry);
        } else if (child.tagName() == QLatin1String("Preset")) {
            TargetPresetEntry entry;
            readPreset(child, entry);
            // A preset's name becomes a build target's, which names folders
            // of the project: a name that cannot is not offered.
            const QString problem = BuildTargetName::problem(entry.Name);
            // The skip comes before the append, so a rejected preset reaches neither the list nor
            // the map built from it. Definition names get no such check.
            if (!problem.isEmpty()) {
                qWarning().noquote() << QStringLiteral("Target.config: preset left out.") << problem;
                continue;
            }
            presets.append(entry);
        }
    }
    // Filled in file order, so inserting a repeated name replaces the earlier entry in the map,
    // while the list keeps both.
    for (const TargetDefinitionEntry& entry : definitions)
        definitionsByName.insert(entry.Name, entry);
    for (const TargetPresetEntry& entry : presets)
        presetsByName.insert(entry.Name, entry);
}

void SettingsTarget::readDefinition(const QDomElement& element, TargetDefinitionEntry& entry)
{
    entry.Name = element.attribute(QStringLiteral("Name"));
    // The attribute is read as a number, and a result other than zero counts as true.
    entry.Default = SettingsXml::integerValue(element.attribute(QStringLiteral("Default"))) != 0;
    entry.Set = SettingsXml::integerValue(element.attribute(QStringLiteral("Set")));
    entry.Require = SettingsXml::integerValue(element.attribute(QStringLiteral("Require")));
    for (QDomElement target = element.firstChildElement(QStringLiteral("Target")); !target.isNull();
         target = target.nextSiblingElement(QStringLiteral("Target")))
        entry.Targets.append(target.attribute(QStringLiteral("Name")));
}

void SettingsTarget::readPreset(const QDomElement& element, TargetPresetEntry& entry)
{
    entry.Name = element.attribute(QStringLiteral("Name"));
    entry.Default = SettingsXml::integerValue(element.attribute(QStringLiteral("Default"))) != 0;
    // Collects the names in file order, duplicates included.
    for (QDomElement definition = element.firstChildElement(QStringLiteral("Definition")); !definition.isNull();
         definition = definition.nextSiblingElement(QStringLiteral("Definition")))
        entry.Definitions.append(definition.attribute(QStringLiteral("Name")));
}
