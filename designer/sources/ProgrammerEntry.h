#pragma once

#include <QString>
#include <QStringList>

// One Programmer element of Programmer.config; texts stay unexpanded.
struct ProgrammerEntry
{
    QString Name;
    QStringList EnvironmentPath;
    QStringList ProgrammerCommand;
};
