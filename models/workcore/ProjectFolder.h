#pragma once

#include "workcore_export.h"

#include "ContainerObject.h"

#include <QSharedPointer>
#include <QString>

class MetaLibrary;

// A folder of the project tree (`_ProjectFolder`) or its root
// (`_ProjectRoot`, the object of the project's root link). Every folder stands
// for a directory; every path is taken relative to the directory of the
// project file. The root keeps the project's current build target inside its
// list of build targets.
class WORKCORE_EXPORT ProjectFolder : public ContainerObject
{
public:
    ProjectFolder(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    ~ProjectFolder() override;

    // The folder standing for directory `path`, created with its parents when
    // missing; null when the directory lies outside the project directory.
    // Throws std::runtime_error when this folder is not inside a project.
    QSharedPointer<ProjectFolder> buildFolder(const QString& path);

    // The child folder called `name`, created when missing.
    QSharedPointer<ProjectFolder> subFolder(const QString& name);

    // Absolute path of the folder's directory, ending with "/"; "=" for a
    // folder that hangs outside a project tree.
    QString getFolderPath();

    // Absolute path of the directory of the project file, without a trailing
    // "/". Throws std::runtime_error outside a project.
    QString getWorkingDirectory();

    bool less(const QSharedPointer<BaseObject>& a, const QSharedPointer<BaseObject>& b) const override;

    static void registerMetaObjects(MetaLibrary* library);

protected:
    void postInternaliseProperties() override;
    void connectSignals() override;

private:
    QSharedPointer<ProjectFolder> buildFolderFromRoot(const QString& path);
    // The targets whose names can name folders; each one left out is
    // reported on the log and on this object's log.
    QVariantList usableTargets(const QVariantList& targets);
    // Keeps the current target inside `targets`; `prefix` starts the log line.
    void checkTarget(const QVariantList& targets, const QString& prefix);
};
