#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What an export reads of the open project and the data folder, gathered by
// the owner when the export starts.
struct ExportContext
{
    // The open project's file (absolute); empty when no project is open.
    QString projectFile;
    // The data folder's Libraries/ and Settings/ folders.
    QString librariesDir;
    QString settingsDir;
    // The current build target's project definitions, one text each.
    QStringList definitions;
    // Every source of the project: (absolute file, name of the project or
    // linked library it belongs to).
    QList<QPair<QString, QString>> sources;
    // The converted resource data of the current build target.
    QString buildDataDir;

    bool hasProject() const { return !projectFile.isEmpty(); }
    // The definitions joined with ";" and every "=(1)" removed.
    QString joinedDefinitions() const { return definitions.join(QLatin1Char(';')).remove(QStringLiteral("=(1)")); }
    // Whether the build target is meant for the desktop IDE.
    bool isMsvcTarget() const
    {
        return joinedDefinitions().contains(QLatin1String("MSVC_EXPORT"), Qt::CaseInsensitive);
    }
};
