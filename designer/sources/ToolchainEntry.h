#pragma once

#include <QString>
#include <QStringList>

// One Toolchain element of Toolchain.config. The texts stay as written;
// users expand environment references when they use them.
struct ToolchainEntry
{
    QString Name;
    QStringList EnvironmentPath;
    QStringList IncludePath;
    QStringList LibraryPath;
    QStringList Definition;
    QStringList CompilerCommand;
    QStringList LinkerCommand;
};
