#pragma once

#include "designersources_export.h"

#include <QObject>
#include <QSet>
#include <QString>

// Main.config: the switches that shape the shell.
struct DESIGNERSOURCES_EXPORT SettingsMain
{
    Q_GADGET
public:
    bool PortableSettings = false;
    bool MenuBarExport = true;
    bool SimplifiedExport = false;
    QSet<QString> HiddenTypes;
    bool EnableInspector = true;
    bool ShowBitmapHandleUsage = true;

    // Clears PortableSettings and HiddenTypes, then reads the file; the other
    // fields keep what they hold when the file is missing or broken.
    void load();
};
