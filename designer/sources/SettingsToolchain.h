#pragma once

#include "ToolchainEntry.h"
#include "designersources_export.h"

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QObject>

// Toolchain.config: the toolchains and the build targets each one serves.
struct DESIGNERSOURCES_EXPORT SettingsToolchain
{
    Q_GADGET
public:
    QList<ToolchainEntry> toolchains;
    QMap<QString, QStringList> includedTargets;
    QMap<QString, QStringList> excludedTargets;

    void load();
    void readToolchain(const QDomElement& element, ToolchainEntry& entry);
    void readToolchainTarget(const QDomElement& element);

    // The first toolchain of that name, else the first toolchain, else an
    // empty record.
    ToolchainEntry getToolchain(const QString& name) const;
    // Toolchains included for the target (by name or "*") and not excluded
    // (by name or "*"), sorted case-sensitively.
    QStringList listToolchainsForTarget(const QString& target) const;
};
