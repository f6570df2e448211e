#pragma once

#include "codesmith_export.h"

#include <QString>

// Writes one generated file: atomically (a failed write leaves the old file
// as it was), as UTF-8, and not at all when the file already holds exactly
// that text, so unchanged output keeps its time stamp.
class CODESMITH_EXPORT GeneratedFileWriter
{
public:
    enum class Result {
        Written,
        Unchanged,
        Failed,
    };

    // On failure, `error` receives the reason.
    static Result write(QString const& path, QString const& text, QString* error = nullptr);
};
