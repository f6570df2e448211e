/*
 * Reads the toolchains and the rules for which targets each may build, then answers lookups on
 * both. The rules are kept by toolchain name in an include and an exclude map, apart from the
 * toolchain list. Nothing ties the two together, so a rule may name a toolchain that the list
 * lacks.
 */
#include "SettingsToolchain.h"

#include "SettingsXml.h"

#include <algorithm>

void SettingsToolchain::load()
{
    toolchains.clear();
    includedTargets.clear();
    excludedTargets.clear();
    QDomDocument document;
    if (!SettingsXml::readDocument(QStringLiteral("Toolchain.config"), document))
        return;
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("Toolchain")) {
            ToolchainEntry entry;
            readToolchain(child, entry);
            toolchains.append(entry);
        } else if (child.tagName() == QLatin1String("ToolchainTarget")) {
            readToolchainTarget(child);
        }
    }
}

void SettingsToolchain::readToolchain(const QDomElement& element, ToolchainEntry& entry)
{
    entry.Name = element.attribute(QStringLiteral("Name"));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("EnvironmentPath"))
            entry.EnvironmentPath.append(child.text());
        else if (tag == QLatin1String("IncludePath"))
            entry.IncludePath.append(child.text());
        else if (tag == QLatin1String("LibraryPath"))
            entry.LibraryPath.append(child.text());
        else if (tag == QLatin1String("Definition"))
            entry.Definition.append(child.text());
        else if (tag == QLatin1String("CompilerCommand"))
            entry.CompilerCommand.append(child.text());
        else if (tag == QLatin1String("LinkerCommand"))
            entry.LinkerCommand.append(child.text());
    }
}

// Each child element stands for one toolchain, whatever its tag. Rules for the same name in
// several ToolchainTarget elements add up.
void SettingsToolchain::readToolchainTarget(const QDomElement& element)
{
    for (QDomElement toolchain = element.firstChildElement(); !toolchain.isNull();
         toolchain = toolchain.nextSiblingElement()) {
        const QString name = toolchain.attribute(QStringLiteral("Name"));
        // The subscripts create a list in both maps even when it stays empty; an empty list
        // matches no target. The references point into two different maps, so the second insertion
        // does not disturb the first.
        QStringList& included = includedTargets[name];
        QStringList& excluded = excludedTargets[name];
        for (QDomElement target = toolchain.firstChildElement(); !target.isNull();
             target = target.nextSiblingElement()) {
            // A tag other than IncludeTarget counts as an exclusion, not just one particular tag.
            if (target.tagName() == QLatin1String("IncludeTarget"))
                included.append(target.attribute(QStringLiteral("Name")));
            else
                excluded.append(target.attribute(QStringLiteral("Name")));
        }
    }
}

// The first entry of that name wins. An unknown name falls back to the first toolchain in the
// file, or to an empty entry when there is none, so callers cannot take a result as proof that the
// name exists.
ToolchainEntry SettingsToolchain::getToolchain(const QString& name) const
{
    for (const ToolchainEntry& entry : toolchains) {
        if (entry.Name == name)
            return entry;
    }
    return toolchains.isEmpty() ? ToolchainEntry() : toolchains.first();
}

QStringList SettingsToolchain::listToolchainsForTarget(const QString& target) const
{
    // An asterisk in a rule stands for every target.
    const QString all = QStringLiteral("*");
    QStringList result;
    for (auto it = includedTargets.cbegin(); it != includedTargets.cend(); ++it) {
        if (it.value().contains(target) || it.value().contains(all))
            result.append(it.key());
    }
    // Exclusions run after inclusions and so override them. If A includes "*" and excludes "x",
    // and B includes "x", then "x" yields B alone, while "y" yields A alone. A toolchain with no
    // matching inclusion is not listed.
    for (auto it = excludedTargets.cbegin(); it != excludedTargets.cend(); ++it) {
        if (it.value().contains(target) || it.value().contains(all))
            result.removeAll(it.key());
    }
    // Sorting by name makes the order independent of the order of the rules in the file.
    std::sort(result.begin(), result.end());
    return result;
}
