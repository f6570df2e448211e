#pragma once

#include "designercreation_export.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

struct SettingsTarget;
class MetaLibrary;
class ProjectFile;
class ProjectFileLink;
class ProjectFolder;
class QSettings;

// Writes a complete, runnable starter project: the project file with its
// build targets, their definitions and the three library links, a first
// page with a label, an application screen switching to it, a default
// theme and the application logic that makes the theme current.
class DESIGNERCREATION_EXPORT ProjectCreator
{
public:
    // The files a new project puts into its folder, besides the project file.
    static const QStringList StarterFiles;

    ProjectCreator(MetaLibrary* library, const SettingsTarget* targets, QSettings* settings);

    // The project file of a location: the location's base name (before its
    // first dot) with ".kro", inside the location.
    static QString projectFileFor(const QString& location);

    // Builds and saves the project `projectFile` for the build targets
    // `targets` (the first is current) linking `libraries`. The caller has
    // checked the location; the project link is returned.
    QSharedPointer<ProjectFileLink> create(
        const QString& projectFile, const QStringList& targets, const QStringList& libraries);

    // The starter documents, made in the folder of the root's project file.
    void fillNewProject(QSharedPointer<ProjectFolder> root);

    // A link to the library project `name` of the widget-library folder,
    // added to `folder` and opened; null for a null folder.
    static QSharedPointer<ProjectFile> addLibraryLink(
        const MetaLibrary* library, QSharedPointer<ProjectFolder> folder, const QString& name);

private:
    QStringList definitionsFor(const QString& target) const;

    MetaLibrary* m_Library;
    const SettingsTarget* m_Targets;
    QSettings* m_Settings;
};
