/*
 * Checks candidates on disk in list order, so the earlier folder wins when two hold a program of
 * the same name.
 */
#include "ProgramResolver.h"

#include <QDir>
#include <QFileInfo>

QString ProgramResolver::resolve(const QString& name, const QStringList& folders)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QString& folder : folders) {
        if (folder.isEmpty() || QDir::isRelativePath(folder))
            continue;
        const QFileInfo info(QDir(folder).filePath(name));
        // A folder can carry the execute bit too, so isFile() is needed.
        if (info.isFile() && info.isExecutable())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}
