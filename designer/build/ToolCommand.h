#pragma once

#include <QString>
#include <QStringList>

// One process of a build: the program to start and its arguments, made from
// a command template of the settings files.
struct ToolCommand
{
    QString program;
    QStringList arguments;

    // The program, then a space and the arguments joined by single spaces
    // when there are any: how the build shows a command line.
    QString displayLine() const
    {
        return arguments.isEmpty() ? program : program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    }
};
