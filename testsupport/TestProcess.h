#pragma once

#include <QString>
#include <QStringList>

// Runs a program to its end for a test (a compiler, a compiled check) and
// hands back what it printed on both channels.
class TestProcess
{
public:
    // exitCode is -1 when the program did not start, crashed or ran longer
    // than a minute; the text then says why.
    static QString run(QString const& program, QStringList const& arguments, int& exitCode);
};
