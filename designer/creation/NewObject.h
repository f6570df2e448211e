#pragma once

#include "designercreation_export.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class BaseObject;
class ProjectFile;
class ProjectFolder;
class QWidget;

// Makes one new file of the project: asks for its path in a save dialog
// (unless `fileName` is given, which skips the dialog and every name check),
// refuses paths outside the project folder, names of known object types and
// names the folder already holds, then builds the file proxy of
// `proxyType` holding a new `documentType` object. Unless `keepOutOfTree`,
// the proxy is added to its folder, the new file written and the project
// file saved. Returns null when the user cancelled, a refusal ended the
// dialog, no project is open or a type is unknown.
DESIGNERCREATION_EXPORT QSharedPointer<ProjectFile> newObject(QWidget* parent, QSharedPointer<ProjectFolder> root,
    const QString& proxyType, const QString& documentType, const QString& title, const QString& filter,
    const QString& fileName, bool keepOutOfTree, QSharedPointer<ProjectFolder>* folderOut = nullptr,
    QString* pathOut = nullptr);

// Every object of the tree below `root` (itself included), depth first,
// whose type name is `typeName`.
DESIGNERCREATION_EXPORT QList<QSharedPointer<BaseObject>> findObjectsOfType(
    QSharedPointer<BaseObject> root, const QString& typeName);

// True when `path` lies strictly inside `folder` (on a path boundary, so a
// sibling folder whose name merely begins like it is outside).
DESIGNERCREATION_EXPORT bool isInsideFolder(const QString& path, const QString& folder);
