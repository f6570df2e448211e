/*
 * Resolves a requested name with three refusals: an empty data path, a missing data folder, and a
 * target that is missing or outside.
 */
#include "DataSandbox.h"

#include <QDir>
#include <QFileInfo>

QString DataSandbox::resolve(QString const& dataPath, QString const& name)
{
    if (dataPath.isEmpty())
        return QString();
    QString const base = QFileInfo(dataPath).canonicalFilePath();
    if (base.isEmpty())
        return QString();
    QString const full = QFileInfo(dataPath + QLatin1Char('/') + name).canonicalFilePath();
    if (full.isEmpty() || !full.startsWith(base + QLatin1Char('/')))
        return QString();
    return full;
}
