/*
 * Prints failures to standard error and writes files through QSaveFile, which replaces the target
 * only on commit; a short write or failed commit counts as failure.
 */
#include "ToolOutput.h"

#include <QSaveFile>

#include <cstdio>

namespace ToolOutput {

void fail(QString const& message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
}

bool write(QString const& path, QByteArray const& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        fail(QStringLiteral("Could not write '%1': %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace ToolOutput
