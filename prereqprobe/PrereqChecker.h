#pragma once

#include "prereqprobecore_export.h"

#include <QString>

// The questions the set-up check puts to the machine. The program asks the
// machine itself (SystemPrereqChecker); tests hand in their own answers.
class PREREQPROBECORE_EXPORT PrereqChecker
{
public:
    virtual ~PrereqChecker();

    // True when the shared library of this file name (a soname such as
    // "libSDL2-2.0.so.0") can be loaded the way the designer loads it.
    virtual bool libraryLoads(const QString& fileName) const = 0;
    // True when the file exists and is a file.
    virtual bool fileExists(const QString& path) const = 0;
    // True when the folder exists.
    virtual bool folderExists(const QString& path) const = 0;
    // True when the program (an absolute path, or a name searched on PATH)
    // exists and can be run.
    virtual bool programFound(const QString& program) const = 0;
};
