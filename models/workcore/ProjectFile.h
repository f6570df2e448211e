#pragma once

#include "workcore_export.h"

#include "ProxyObject.h"

#include <QPointer>
#include <QSharedPointer>
#include <QString>

class MetaLibrary;
class ProjectFileSignals;
class ProjectFolder;
class QUndoStack;

// A file of the project as it stands in the project tree: a proxy that names
// the file and may hold the object loaded from it. File names are stored
// relative to the directory of the project file, or below the widget-library
// directory with its placeholder, so that a project can be moved.
class WORKCORE_EXPORT ProjectFile : public ProxyObject
{
public:
    ProjectFile(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    ~ProjectFile() override;

    // Absolute, cleaned path of the file; empty when no name is set.
    QString getFileName();

    // The stored form of `fileName` for a proxy that lives, or is about to
    // live, in `folder` (which may be null).
    QString getRelativeFileName(QSharedPointer<ProjectFolder> folder, const QString& fileName);
    // The stored form of the current name, for the current parent folder.
    QString getRelativeFileName();

    void setFileName(const QString& fileName);
    void setFileName(QSharedPointer<ProjectFolder> folder, const QString& fileName);

    // The file's base name made a C identifier, never starting with "_".
    QString getBaseName();

    bool isOpened() const;

    void open() override;
    void close() override;
    virtual QSharedPointer<BaseObject> getHiddenObject() = 0;
    virtual void open(const QString& fileName);

    bool ownsUndoStack() override;
    QUndoStack* getUndoStack() override;

    ProjectFileSignals* getSignals();

    QString externalizeProperty(const QString& name) override;

    static void registerMetaObjects(MetaLibrary* library);

protected:
    void createQObject() override;
    void connectSignals() override;

    // The proxy's folder, or null when its parent is none.
    QSharedPointer<ProjectFolder> getParentFolder();

    QPointer<QUndoStack> m_UndoStack;
};
