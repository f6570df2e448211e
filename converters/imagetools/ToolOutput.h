#pragma once

#include <QByteArray>
#include <QString>

// Exit codes of the image tools, and the writing of their output files.
namespace ToolOutput {

enum ExitCode {
    Success = 0,
    UsageError = 1, // missing or unknown arguments
    InputError = 2, // the image cannot be read, is corrupt or too large
    OutputError = 3, // an output file cannot be written
};

// Writes data to path as a whole or not at all (the old file stays when
// the write fails); prints the reason to standard error on failure.
bool write(QString const& path, QByteArray const& data);

// Prints one line to standard error.
void fail(QString const& message);

} // namespace ToolOutput
