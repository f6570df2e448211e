#pragma once

#include "workpane_export.h"

#include "ObjectBrowser.h"

#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <functional>

class BaseObject;
struct MetaObject;
class ProjectFile;
class ProjectFolder;
class QMenu;
class QMimeData;

// The tree of the open project: its folders, files and, below an opened
// file, the objects of its document. It adds what belongs to files: a
// context menu of file operations (open, close, show the folder, duplicate,
// rename, remove, plus the owner's entries), opening by double-click, moving
// files between folders by drag and drop, and dragging files out as a
// project-files drag (also an object-new drag when a file names a type).
//
// File operations change the files on disk and the project model, then save
// the project file once; they are not undoable. A step that fails on disk
// leaves the project as it was and says why.
class WORKPANE_EXPORT ProjectBrowser : public ObjectBrowser
{
    Q_OBJECT

public:
    ProjectBrowser(const MetaLibrary* library, QWidget* parent);
    ~ProjectBrowser() override;

    // Adds the owner's entries for the selection, after the Open/Close group.
    std::function<void(QMenu*, const QList<QSharedPointer<BaseObject>>&)> menuHook;
    // Closes an opened file; by default the file's own close().
    std::function<void(QSharedPointer<ProjectFile>)> closeHandler;
    // Told of a rename (old name, new name) just before the file is renamed
    // on disk; told again with the names swapped when that rename fails, so
    // that the owner shows the file's real name.
    std::function<void(const QString& oldName, const QString& newName)> renameHook;

    virtual void buildMenu(QMenu* menu, const QList<QSharedPointer<BaseObject>>& selection);

    // What a drag of these objects carries; null when no file of them can
    // be dragged. The caller owns it. `meta`, when given, receives the type
    // whose icon and title the drag shows.
    QMimeData* fileDragData(
        const QList<QSharedPointer<BaseObject>>& selection, QSharedPointer<const MetaObject>* meta = nullptr) const;

    // The file operations of the menu, on the given objects.
    void openFiles(const QList<QSharedPointer<BaseObject>>& selection);
    void closeFiles(const QList<QSharedPointer<BaseObject>>& selection);
    void showInExplorer(const QList<QSharedPointer<BaseObject>>& selection);
    void duplicateFiles(const QList<QSharedPointer<BaseObject>>& selection);
    void renameFiles(const QList<QSharedPointer<BaseObject>>& selection);
    void removeFiles(const QList<QSharedPointer<BaseObject>>& selection);

    static const char* const projectFilesMime;

protected:
    QSharedPointer<BaseObject> getObjectAt(const QPoint& position) const;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void contextMenu(const QPoint& position);
    void doubleClicked(QSharedPointer<BaseObject> object);
    QSharedPointer<ProjectFolder> dropTarget(const QPoint& position) const;
    // Moves the selected files named in the payload into the folder.
    void moveFiles(const QSet<QString>& names, const QSharedPointer<ProjectFolder>& target);
    // Asks again for the same file (true) or goes on with the next.
    bool askRetry(const QString& title, const QString& text);
    void saveAll(const QSet<QSharedPointer<ProjectFile>>& files);
    static void addRootProxy(QSet<QSharedPointer<ProjectFile>>& files, const QSharedPointer<BaseObject>& object);
};
