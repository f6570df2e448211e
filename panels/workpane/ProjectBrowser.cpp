/*
 * Shows the project's files in a tree and turns menu choices, double-clicks and drops into changes
 * on disk and in the project model. A menu action carries the selection it was built for to one of
 * the file operations, which narrows it to project files and handles them one by one. Renaming,
 * duplicating and moving act on the disk first and on the model only after that succeeded.
 * addRootProxy gathers the project files to save in a set, so saveAll writes each once.
 * fileDragData packs file names for a drag, and moveFiles matches them against the selection.
 */
#include "ProjectBrowser.h"

#include "FileNameCheck.h"

#include "ProjectFile.h"
#include "ProjectFileLink.h"
#include "ProjectFolder.h"

#include "BaseObject.h"
#include "ContainerObject.h"
#include "MetaLibrary.h"
#include "MetaObject.h"

#include "Prompt.h"

#include <QDebug>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

// The payload is the files' names joined by ";" in UTF-8. fileDragData writes it and dropEvent
// splits it, so the two must change together.
const char* const ProjectBrowser::projectFilesMime = "vnd.halvorn.kro4.project-files";

namespace {

// The payload is one type name in Latin-1. The drop handlers here don't look at this format.
const char* const objectNewMime = "vnd.halvorn.kro4.object-new";
const char* const projectRootType = "_ProjectRoot";

bool isProjectLink(const QSharedPointer<BaseObject>& object)
{
    auto proxy = object.dynamicCast<ProxyObject>();
    return proxy && proxy->getObjectTypeName() == QLatin1String(projectRootType);
}

// Keeps the order of the selection and drops whatever is not a project file, so the operations can
// be handed a mixed selection.
QList<QSharedPointer<ProjectFile>> filesOf(const QList<QSharedPointer<BaseObject>>& selection)
{
    QList<QSharedPointer<ProjectFile>> files;
    for (const QSharedPointer<BaseObject>& object : selection) {
        if (auto file = object.dynamicCast<ProjectFile>())
            files.append(file);
    }
    return files;
}

} // namespace

ProjectBrowser::ProjectBrowser(const MetaLibrary* library, QWidget* parent)
    : ObjectBrowser(library, parent)
    , closeHandler([](QSharedPointer<ProjectFile> file) { file->close(); })
{
    // Qt emits customContextMenuRequested, connected below, only under this policy.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &ObjectBrowser::objectDoubleClicked, this, &ProjectBrowser::doubleClicked);
    connect(this, &QWidget::customContextMenuRequested, this, &ProjectBrowser::contextMenu);
    setDragEnabled(true);
    setAcceptDrops(true);
}

ProjectBrowser::~ProjectBrowser() = default;

void ProjectBrowser::contextMenu(const QPoint& position)
{
    const QList<QSharedPointer<BaseObject>> selection = selectedObjects();
    QMenu* menu = new QMenu(this);
    buildMenu(menu, selection);
    // exec() blocks until the menu closes, and the chosen action's handler has run by then, so the
    // menu can be deleted straight after.
    menu->exec(mapToGlobal(position));
    delete menu;
}

// Builds the entries from what the whole selection has in common; without a root it adds nothing,
// not even the owner's entries.
void ProjectBrowser::buildMenu(QMenu* menu, const QList<QSharedPointer<BaseObject>>& selection)
{
    if (!getRoot())
        return;
    // Each flag starts true and a single object can clear it. A file selected together with a
    // widget of its document clears allFiles, which leaves just the owner's entries. An empty
    // selection clears none, so the file entries other than Close are added and have no files to
    // work on.
    bool allFiles = true;
    bool notProject = true;
    bool allClosed = true;
    bool allLinks = true;
    for (const QSharedPointer<BaseObject>& object : selection) {
        if (!object.dynamicCast<ProjectFile>())
            allFiles = false;
        if (!object.dynamicCast<ProjectFileLink>())
            allLinks = false;
        if (object->getProperty(QStringLiteral("opened")).toBool())
            allClosed = false;
    }
    if (allFiles) {
        for (const QSharedPointer<BaseObject>& object : selection) {
            if (isProjectLink(object))
                notProject = false;
        }
    }
    // The link to the project itself is a file too, but gets neither open and close nor duplicate,
    // rename and remove; Show in Explorer remains.
    const bool fileActions = allFiles && notProject;

    QPointer<ProjectBrowser> self(this);
    auto add = [&](const QString& text, void (ProjectBrowser::*handler)(const QList<QSharedPointer<BaseObject>>&)) {
        QAction* action = new QAction(text, menu);
        menu->addAction(action);
        // The selection is captured by value: the action works on the objects the menu was built
        // for, and keeps them alive, even if the tree's selection changes meanwhile. The guarded
        // pointer turns the action into a no-op once the browser is gone.
        connect(action, &QAction::triggered, menu, [self, selection, handler]() {
            if (self)
                (self.data()->*handler)(selection);
        });
        return action;
    };

    if (fileActions) {
        add(tr("&Open"), &ProjectBrowser::openFiles);
        // One opened file is enough for Close to appear; closeFiles passes over the closed ones.
        if (!allClosed)
            add(tr("&Close"), &ProjectBrowser::closeFiles);
        menu->addSeparator();
    }
    if (menuHook)
        menuHook(menu, selection);
    if (allFiles) {
        add(tr("Show in Explorer"), &ProjectBrowser::showInExplorer);
        menu->addSeparator();
    }
    if (fileActions) {
        QAction* duplicate = add(tr("Duplicate"), &ProjectBrowser::duplicateFiles);
        // duplicateFiles skips objects that are not ProjectFileLink, so the entry is hidden unless
        // the whole selection can be duplicated.
        duplicate->setVisible(allLinks);
        menu->addSeparator();
        add(tr("Rename"), &ProjectBrowser::renameFiles);
        add(tr("Remove"), &ProjectBrowser::removeFiles);
        menu->addSeparator();
    }
}

void ProjectBrowser::openFiles(const QList<QSharedPointer<BaseObject>>& selection)
{
    for (const QSharedPointer<ProjectFile>& file : filesOf(selection)) {
        // An opened file is not loaded again; its object is announced as if it had been
        // double-clicked. That signal also reaches doubleClicked below, which returns at once
        // unless the object is itself a project file.
        if (!file->isOpened())
            file->open();
        else
            emit objectDoubleClicked(file->getObject());
    }
}

void ProjectBrowser::closeFiles(const QList<QSharedPointer<BaseObject>>& selection)
{
    for (const QSharedPointer<ProjectFile>& file : filesOf(selection)) {
        // The handler is a public field that the owner may have emptied, and calling an empty
        // std::function throws.
        if (file->isOpened() && closeHandler)
            closeHandler(file);
    }
}

void ProjectBrowser::doubleClicked(QSharedPointer<BaseObject> object)
{
    auto file = object.dynamicCast<ProjectFile>();
    if (!file)
        return;
    if (file->isOpened()) {
        // Emitting here re-enters this slot with the held object. The recursion ends at the first
        // object that is not a project file.
        if (QSharedPointer<BaseObject> held = file->getObject())
            emit objectDoubleClicked(held);
        return;
    }
    file->open();
    // The document's items arrive with the load; the item is looked up again
    // when the timer fires, in case loading rebuilt it.
    QPointer<ProjectBrowser> self(this);
    // A weak reference, so that the waiting timer does not keep a file alive that is removed
    // before it fires.
    QWeakPointer<BaseObject> weak = file;
    // A zero delay runs the lambda once control is back in the event loop. By then the browser or
    // the file may be gone, hence both tests.
    QTimer::singleShot(0, [self, weak]() {
        QSharedPointer<BaseObject> opened = weak.toStrongRef();
        if (!self || !opened)
            return;
        if (QTreeWidgetItem* item = self->itemOf(opened.data()))
            item->setExpanded(true);
    });
}

void ProjectBrowser::showInExplorer(const QList<QSharedPointer<BaseObject>>& selection)
{
    // A set, so that three selected files from one folder open that folder once.
    QSet<QString> directories;
    for (const QSharedPointer<ProjectFile>& file : filesOf(selection))
        directories.insert(QFileInfo(file->getFileName()).absoluteDir().absolutePath());
    for (const QString& directory : qAsConst(directories))
        Prompt::openLocalPath(this, directory);
}

bool ProjectBrowser::askRetry(const QString& title, const QString& text)
{
    return Prompt::message(
               this, QMessageBox::Critical, title, text, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry)
        == QMessageBox::Retry;
}

// Finds the project file that has to be saved after a change to the object. A null object, or one
// whose root proxy is not a project file, adds nothing, and many files of one project add a single
// entry.
void ProjectBrowser::addRootProxy(QSet<QSharedPointer<ProjectFile>>& files, const QSharedPointer<BaseObject>& object)
{
    if (!object)
        return;
    if (auto file = object->getRootProxy().dynamicCast<ProjectFile>())
        files.insert(file);
}

void ProjectBrowser::saveAll(const QSet<QSharedPointer<ProjectFile>>& files)
{
    for (const QSharedPointer<ProjectFile>& file : files) {
        // A failed save is reported and the loop goes on, so one project that cannot be written
        // does not keep the others from being saved.
        if (!file->save()) {
            // The files on disk have changed already; the user must know
            // that the project file does not say so yet.
            Prompt::critical(this, tr("Failed to save project"), tr("Could not save '%1'.").arg(file->getFileName()));
        }
    }
}

void ProjectBrowser::duplicateFiles(const QList<QSharedPointer<BaseObject>>& selection)
{
    QSet<QSharedPointer<ProjectFile>> toSave;
    for (const QSharedPointer<BaseObject>& object : selection) {
        auto file = object.dynamicCast<ProjectFileLink>();
        if (!file)
            continue;
        // Each pass is one attempt at the same file: "continue" asks for a name again, "break"
        // goes on to the next selected file. Cancelling, or leaving the name as it was, ends the
        // attempts without a message.
        for (;;) {
            bool ok = false;
            const QString name = file->getName();
            const QString typed = Prompt::text(this, tr("Duplicate"), tr("Choose a file name"), name, &ok);
            if (!ok || typed == name)
                break;
            // A copy outside the folder, or under a name the generator
            // cannot use, is refused as a rename would be.
            if (!FileNameCheck::followsRule(typed)) {
                qWarning().noquote() << QStringLiteral("File [") + typed
                        + QStringLiteral("] fail to duplicate in project, due to its Regex "
                                         "[_a-zA-Z][ _a-zA-Z0-9]{0,30} checks fails.");
                Prompt::warning(this, QStringLiteral("Duplicate File fails"),
                    QStringLiteral("Name can only contains alphanumeric, '_' and space characters(a "
                                   "max 30 characters and numeric only allowed from 2nd characters "
                                   "onwards)."));
                break;
            }
            QString title;
            QString text;
            if (!FileNameCheck::isFree(*file, typed, &title, &text)) {
                if (askRetry(title, text))
                    continue;
                break;
            }
            const QString oldPath = file->getFileName();
            const QString newPath = FileNameCheck::newPath(*file, typed);
            QFile source(oldPath);
            // QFile::copy does not overwrite, so a file that appeared after the isFree test makes
            // this fail instead of being lost.
            if (!source.copy(newPath)) {
                if (askRetry(tr("Failed to duplicate file"),
                        tr("Could not duplicate the file") + QStringLiteral("\n") + source.errorString()))
                    continue;
                break;
            }
            auto copy = getLibrary()->createObject(file->getTypeName()).dynamicCast<ProjectFile>();
            auto folder = file->getParent().dynamicCast<ContainerObject>();
            if (!copy || !folder) {
                // Without a project object or a folder to hold it the copy would be an orphan on
                // disk, so it is deleted again.
                QFile::remove(newPath);
                break;
            }
            // Loading the copy once records its document type in the link.
            // The absolute name lets it load before it has a folder.
            copy->setFileName(newPath);
            copy->open();
            copy->close();
            // The name is set a second time, now together with the folder, before the link joins
            // that folder.
            copy->setFileName(folder.dynamicCast<ProjectFolder>(), newPath);
            folder->add(copy);
            // The original stands in for the copy here: both lie in the same folder, so the same
            // project file has to be saved.
            addRootProxy(toSave, file);
            break;
        }
    }
    saveAll(toSave);
}

// Runs the steps for each file in a fixed order: name rule, collisions, the owner's hook, the
// disk, then the model. A refusal by the rule ends the attempt for that file, while a collision or
// a disk error offers a retry.
void ProjectBrowser::renameFiles(const QList<QSharedPointer<BaseObject>>& selection)
{
    QSet<QSharedPointer<ProjectFile>> toSave;
    for (const QSharedPointer<ProjectFile>& file : filesOf(selection)) {
        for (;;) {
            bool ok = false;
            const QString name = file->getName();
            const QString typed = Prompt::text(this, tr("Rename"), tr("Choose a new file name"), name, &ok);
            if (!ok)
                break;
            if (!FileNameCheck::followsRule(typed)) {
                qWarning().noquote() << QStringLiteral("File [") + typed
                        + QStringLiteral("] fail to rename in project, due to its Regex "
                                         "[_a-zA-Z][ _a-zA-Z0-9]{0,30} checks fails.");
                Prompt::warning(this, QStringLiteral("Rename File fails"),
                    QStringLiteral("Name can only contains alphanumeric, '_' and space characters(a "
                                   "max 30 characters and numeric only allowed from 2nd characters "
                                   "onwards)."));
                break;
            }
            if (typed == name)
                break;
            QString title;
            QString text;
            if (!FileNameCheck::isFree(*file, typed, &title, &text)) {
                if (askRetry(title, text))
                    continue;
                break;
            }
            if (renameHook)
                renameHook(name, typed);
            const QString oldPath = file->getFileName();
            const QString newPath = FileNameCheck::newPath(*file, typed);
            QFile disk(oldPath);
            // QFile::rename does not replace an existing file. The model still holds the old path
            // at this point, so a failure leaves nothing to undo in it, and a retry starts from
            // the same name.
            if (!disk.rename(newPath)) {
                // The owner heard of the new name already: tell it the file
                // kept its old one.
                if (renameHook)
                    renameHook(typed, name);
                if (askRetry(tr("Failed to rename file"),
                        tr("Could not rename the file") + QStringLiteral("\n") + disk.errorString()))
                    continue;
                break;
            }
            file->setFileName(newPath);
            addRootProxy(toSave, file);
            break;
        }
    }
    saveAll(toSave);
}

// Takes the files out of their folders in the project after one question for the whole selection.
// It makes no call of its own to delete them from disk.
void ProjectBrowser::removeFiles(const QList<QSharedPointer<BaseObject>>& selection)
{
    if (Prompt::question(this, tr("Remove files"), tr("Are you sure you want to remove the selected files?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    QSet<QSharedPointer<ProjectFile>> toSave;
    for (const QSharedPointer<ProjectFile>& file : filesOf(selection)) {
        // Asked for before the file leaves its container, while its place in the project still
        // leads to the project file.
        addRootProxy(toSave, file);
        if (auto container = file->getParent().dynamicCast<ContainerObject>())
            container->remove(file);
    }
    saveAll(toSave);
}

QSharedPointer<BaseObject> ProjectBrowser::getObjectAt(const QPoint& position) const
{
    // itemAt expects viewport coordinates, which is what the drag events deliver.
    return objectOf(itemAt(position));
}

// Packs every draggable file's name and picks one type to represent the drag. With Home.page and
// Gauge.widget selected and only "Gauge" in the library, both names go into the payload, while
// "Gauge" becomes the object-new type and gives the title. If no base name is a type, the first
// file's object type gives the title and icon, and the object-new format is left out.
QMimeData* ProjectBrowser::fileDragData(
    const QList<QSharedPointer<BaseObject>>& selection, QSharedPointer<const MetaObject>* metaOut) const
{
    QStringList names;
    QString typeName;
    QSharedPointer<const MetaObject> meta;
    QSharedPointer<ProjectFile> primary;
    for (const QSharedPointer<ProjectFile>& file : filesOf(selection)) {
        // The project itself cannot be dragged; a selection of nothing else ends in a null result.
        if (file->getObjectTypeName() == QLatin1String(projectRootType))
            continue;
        names.append(file->getFileName());
        if (typeName.isEmpty()) {
            const QString base = file->getBaseName();
            if (QSharedPointer<const MetaObject> found = getLibrary()->get(base)) {
                meta = found;
                typeName = base;
                primary = file;
            }
        }
        // Remembers the first file for the fallback below, which runs only when no base name
        // matched a type.
        if (!primary)
            primary = file;
    }
    if (names.isEmpty())
        return nullptr;
    if (typeName.isEmpty()) {
        meta = getLibrary()->get(primary->getObjectTypeName());
        if (!meta)
            meta = primary->getSafeType();
    }
    auto* data = new QMimeData;
    if (!typeName.isEmpty())
        data->setData(QString::fromLatin1(objectNewMime), typeName.toLatin1());
    data->setData(QString::fromLatin1(projectFilesMime), names.join(QLatin1Char(';')).toUtf8());
    data->setText(meta->displayName);
    if (metaOut)
        *metaOut = meta;
    return data;
}

void ProjectBrowser::startDrag(Qt::DropActions)
{
    QSharedPointer<const MetaObject> meta;
    QMimeData* data = fileDragData(selectedObjects(), &meta);
    if (!data)
        return;
    // meta is set whenever data was returned, so it needs no test of its own.
    const QPixmap pixmap = meta->icon.pixmap(16, 16);
    auto* drag = new QDrag(this);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    // The result is not used: when the drop lands in this tree, moveFiles has already moved the
    // files, so there is nothing left to remove here.
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void ProjectBrowser::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the format is tested on entry. Whether a folder lies under the pointer changes as it
    // moves, so dragMoveEvent decides that; refusing here would stop the move events from coming.
    if (event->mimeData()->hasFormat(QString::fromLatin1(projectFilesMime))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Gives the folder under the pointer, or the folder a file holds as its object. Any other file, a
// document object or a place without an object gives null, which refuses the drop.
QSharedPointer<ProjectFolder> ProjectBrowser::dropTarget(const QPoint& position) const
{
    QSharedPointer<BaseObject> object = getObjectAt(position);
    if (auto folder = object.dynamicCast<ProjectFolder>())
        return folder;
    if (auto file = object.dynamicCast<ProjectFile>())
        return file->getObject().dynamicCast<ProjectFolder>();
    return {};
}

void ProjectBrowser::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(projectFilesMime)) && dropTarget(event->pos())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        // Accepted with no action: a drop is not offered at this spot, but the drag can still go
        // on to a folder further along.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
}

void ProjectBrowser::dropEvent(QDropEvent* event)
{
    const QString format = QString::fromLatin1(projectFilesMime);
    QSharedPointer<ProjectFolder> target;
    if (event->mimeData()->hasFormat(format))
        target = dropTarget(event->pos());
    // The target is worked out afresh from the drop position, and nothing is moved without one.
    if (!target) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const QStringList names = QString::fromUtf8(event->mimeData()->data(format)).split(QLatin1Char(';'));
    moveFiles(QSet<QString>(names.cbegin(), names.cend()), target);
}

void ProjectBrowser::moveFiles(const QSet<QString>& names, const QSharedPointer<ProjectFolder>& target)
{
    QSet<QSharedPointer<ProjectFile>> toSave;
    addRootProxy(toSave, target);
    bool moved = false;
    // The payload only filters the current selection: a name in it that is not selected in this
    // tree is passed over.
    for (const QSharedPointer<ProjectFile>& file : filesOf(selectedObjects())) {
        const QString oldPath = file->getFileName();
        if (!names.contains(oldPath))
            continue;
        auto from = file->getParent().dynamicCast<ProjectFolder>();
        // Dropping a file on the folder it is already in does nothing, and would otherwise be
        // reported as a name collision.
        if (!from || from == target)
            continue;
        // The parts are joined without a separator, so getFolderPath() has to end in one.
        const QString newPath = target->getFolderPath() + QFileInfo(oldPath).fileName();
        QString reason;
        // A move never replaces a file that is there already, on disk or in
        // the project folder.
        if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink() || target->findChild(file->getName())) {
            reason = tr("A file with this name already exists in the target folder.");
        } else {
            QFile disk(oldPath);
            if (!disk.rename(newPath))
                reason = disk.errorString();
        }
        if (!reason.isEmpty()) {
            Prompt::critical(this, QStringLiteral("Failed to move file"),
                QStringLiteral("Unable to move file '") + oldPath + QStringLiteral("' to '") + newPath
                    + QStringLiteral("'.") + QStringLiteral("\n") + reason);
            continue;
        }
        // The source folder may belong to another project file than the target; both are then
        // saved. The file's shared pointer keeps it alive between leaving one folder and joining
        // the other.
        addRootProxy(toSave, from);
        from->remove(file);
        file->setFileName(target, newPath);
        target->add(file);
        moved = true;
    }
    // The target's project file is in the set from the start, so this test is what prevents a save
    // when no file moved.
    if (moved)
        saveAll(toSave);
}
