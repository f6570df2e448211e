/*
 * Tries a fixed list of folders in order and takes the first that contains a TinyCC folder.
 * candidates() builds the list, find() tests it and findAndLog() reports the outcome; the position
 * in the list alone tells whether a folder counts as the program's or the working directory's.
 */
#include "DataFolderSearch.h"

#include <QDebug>
#include <QDir>

namespace {

QString folderPath(const QString& base, const QString& relative)
{
    // cleanPath resolves the dots: "../Distrib" from "/work/a/b" becomes "/work/a/Distrib/" once
    // the slash is added.
    QString path = QDir::cleanPath(QDir(base).absoluteFilePath(relative));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// How many candidates belong to the program's folder and install prefix.
constexpr int kProgramCandidates = 2;

} // namespace

QStringList DataFolderSearch::candidates(const QString& applicationDir, const QString& workingDir)
{
    return {
        folderPath(applicationDir, QStringLiteral(".")),
        folderPath(applicationDir, QStringLiteral("../share/Loomwright")),
        folderPath(workingDir, QStringLiteral(".")),
        folderPath(workingDir, QStringLiteral("Distrib")),
        folderPath(workingDir, QStringLiteral("../Distrib")),
        folderPath(workingDir, QStringLiteral("../../Distrib")),
        folderPath(workingDir, QStringLiteral("../../../Distrib")),
    };
}

DataFolderSearch::Result DataFolderSearch::find(const QString& applicationDir, const QString& workingDir)
{
    const QStringList folders = candidates(applicationDir, workingDir);
    for (int i = 0; i < folders.size(); ++i) {
        // Indexes 0 and 1 are the program's own, so a candidate added there needs
        // kProgramCandidates raised too.
        if (QDir(folders[i] + QStringLiteral("TinyCC")).exists())
            return {folders[i], i >= kProgramCandidates};
    }
    return {};
}

DataFolderSearch::Result DataFolderSearch::findAndLog(const QString& applicationDir, const QString& workingDir)
{
    const Result result = find(applicationDir, workingDir);
    // An empty folder means that no candidate matched; it goes to the caller without a log line.
    if (result.folder.isEmpty())
        return result;
    if (result.fromWorkingDirectory)
        qWarning().noquote() << "Data folder" << result.folder
                             << "found relative to the working directory, not beside the program in" << applicationDir;
    else
        qInfo().noquote() << "Data folder" << result.folder;
    return result;
}
