#pragma once

#include "designershell_export.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

class BaseObject;
class MetaLibrary;
class ProjectFile;
class ProjectFolder;

// What opening a project needs besides the main window's own state: the
// conversion of a project file of the older format, the build targets and
// library links a project without targets gets, and the library links
// themselves.
class DESIGNERSHELL_EXPORT ProjectOpener
{
public:
    // The older project format, told by the file's suffix alone (any case).
    static bool isOldFormat(const QString& path);

    // Converts a project file of the older format: the file is read and
    // checked first, then renamed to the current suffix, the folders of
    // derived files are deleted, the link to the widgets library is brought
    // up to date, and the file is written back. Returns the new path; empty
    // when nothing could be converted (`error` then says why, and a file that
    // cannot be read or parsed is left as it was, derived folders included).
    static QString convertOldFormat(const QString& path, QString* error = nullptr);

    // The widget libraries every project links to, in the order they are added.
    static QStringList requiredLibraries();

    // A link to the library project `name`, added to `folder` and opened;
    // null when the folder is null.
    static QSharedPointer<ProjectFile> addLibraryLink(
        const MetaLibrary* library, const QSharedPointer<ProjectFolder>& folder, const QString& name);

    // A project without build targets (none, or only "Default"), or every
    // project when `force` is set, gets the two generic targets with their
    // definitions and a link to each required library it lacks (under either
    // suffix). Returns true when it changed the project.
    static bool applyDefaultTargets(const MetaLibrary* library, const QSharedPointer<BaseObject>& root, bool force);
};
