#pragma once

#include "designershell_export.h"

#include <QString>
#include <QStringList>

// Where the designer's data folder (TinyCC/, Libraries/, Settings/, ...) is.
// The program's own folder and the install prefix beside it come first: a
// folder found relative to the working directory supplies build commands
// and compiler headers, so it is taken only when neither of those holds one.
class DESIGNERSHELL_EXPORT DataFolderSearch
{
public:
    struct Result
    {
        // Absolute, with "/" separators and a trailing "/"; empty when none.
        QString folder;
        // True when the folder was found relative to the working directory.
        bool fromWorkingDirectory = false;
    };

    // The folders tried, in order, as absolute paths (each ending in "/").
    static QStringList candidates(const QString& applicationDir, const QString& workingDir);

    // The first candidate holding TinyCC/. Pure: only reads the file system.
    static Result find(const QString& applicationDir, const QString& workingDir);

    // find() and a log line naming the chosen folder (a warning when it was
    // found relative to the working directory).
    static Result findAndLog(const QString& applicationDir, const QString& workingDir);
};
