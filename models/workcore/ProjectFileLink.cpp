/*
 * Connects an entry in the project tree to a document in a file of its own, and loads, reloads,
 * saves and closes that document. Loading runs inside a ProjectLoadGuard, so projects that link to
 * each other don't load without end. The result passes through `setObject`, which also records the
 * document's type; that type outlives closing and decides how the link behaves when the project is
 * next read. One class serves plain links and root links, told apart by type name, and root links
 * add a build target of their own.
 */
#include "ProjectFileLink.h"

#include "ProjectFileSignals.h"
#include "ProjectLoadGuard.h"

#include "MetaLibrary.h"
#include "MetaObject.h"

#include <QIcon>

#include <memory>
#include <QUndoStack>
#include <QtDebug>

namespace {
const QString kRootLinkType = QStringLiteral("_ProjectRootLink");
const QString kProjectRootType = QStringLiteral("_ProjectRoot");
} // namespace

ProjectFileLink::ProjectFileLink(const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : ProjectFile(library, typeName, superTypeName)
{
    // Each link has its own undo stack, which the ProjectFile destructor deletes.
    m_UndoStack = new QUndoStack();
}

ProjectFileLink::~ProjectFileLink() = default;

bool ProjectFileLink::isRootLink() const
{
    return getTypeName() == kRootLinkType;
}

void ProjectFileLink::reportCycle(const QString& fileName)
{
    qWarning().noquote() << QStringLiteral("Project file link ") + getName() + QStringLiteral(" links back to ")
            + fileName + QStringLiteral(", which is already being loaded; the link stays closed");
    // The message is HTML, so the path is escaped; a folder name with `&` or `<` would otherwise
    // break it.
    log(ErrorTypeWarning,
        QStringLiteral("<h1>Project link cycle</h1><p><b>Path: </b>") + fileName.toHtmlEscaped()
            + QStringLiteral("<br>The file is already being loaded; the link stays closed.</p>"));
}

void ProjectFileLink::open()
{
    open(getFileName());
}

void ProjectFileLink::open(const QString& fileName)
{
    // Both are asked for, so a link marked as opened that holds no document is still loaded.
    if (isOpened() && getObject())
        return;
    // The guard lives until the function returns and so covers links opened while this file is
    // being read. If A links to B and B back to A, the inner attempt on A is refused and returns
    // before its `opened` flag is touched.
    ProjectLoadGuard guard(fileName);
    if (!guard.entered()) {
        reportCycle(fileName);
        return;
    }
    // The class name is needed here: a plain `open()` is virtual and would lead back into this
    // function. The undo stack is cleared before the new document arrives.
    ProjectFile::open();
    setObject(BaseObject::internaliseFile(getMetaLibrary(), fileName, getSharedPointer()));
}

bool ProjectFileLink::reload()
{
    const QString fileName = getFileName();
    ProjectLoadGuard guard(fileName);
    if (!guard.entered()) {
        reportCycle(fileName);
        return false;
    }
    // Unlike `open`, this loads first and touches the link afterwards. If the file can't be read,
    // the current document and its undo steps stay as they were.
    QSharedPointer<BaseObject> document = BaseObject::internaliseFile(getMetaLibrary(), fileName, getSharedPointer());
    if (!document)
        return false;
    ProjectFile::open();
    setObject(document);
    return true;
}

void ProjectFileLink::close()
{
    // A linked project root stays loaded once it is open, so a request to close it is ignored.
    if (getObjectTypeName() == kProjectRootType)
        return;
    if (!isOpened())
        return;
    ProjectFile::close();
    setObject(QSharedPointer<BaseObject>());
}

void ProjectFileLink::setObject(QSharedPointer<BaseObject> object)
{
    // Written for a real document but not for null, so a closed link still knows what kind of
    // document it leads to.
    if (object)
        setProperty(QStringLiteral("type"), object->getTypeName());
    ProjectFile::setObject(object);
    if (isRootLink()) {
        qInfo().noquote() << QStringLiteral("Project file link ") + getName()
                + QStringLiteral(" opened or closed using sub target ") + getSubTarget()
                + QStringLiteral(" for target ") + getTarget();
    }
    if (object)
        setProperty(QStringLiteral("opened"), true);
}

QString ProjectFileLink::getObjectTypeName()
{
    return getProperty(QStringLiteral("type")).toString();
}

// Gives access to the document without opening the link. For a closed link the file is read on
// each call, and the result is handed to the caller without being stored here or changing the
// `opened` flag.
QSharedPointer<BaseObject> ProjectFileLink::getHiddenObject()
{
    if (QSharedPointer<BaseObject> object = getObject())
        return object;
    return BaseObject::internaliseFile(getMetaLibrary(), getFileName(), getSharedPointer());
}

bool ProjectFileLink::save()
{
    QSharedPointer<BaseObject> document = getObject();
    if (!document)
        return false;

    const QString path = getFileName();
    QString revision;
    QVariant previous;
    bool previousWasDefault = true;
    QSharedPointer<const MetaObject> meta = document->getSafeType();
    // The revision is raised before writing so that the file contains the new number. The old
    // value and whether it was just the default are kept for a failed write.
    if (const QString* name = meta->findEditRole(MetaProperty::RoleRevision)) {
        revision = *name;
        previousWasDefault = document->isPropertyDefault(revision);
        previous = document->getProperty(revision);
        document->setProperty(revision, previous.toInt() + 1);
    }

    if (!document->externaliseFile(path)) {
        // A failed save must leave no trace: a revision raised from 4 to 5 goes back to 4, and one
        // that had never been set becomes unset again, not an explicit value.
        if (!revision.isEmpty()) {
            if (previousWasDefault)
                document->setPropertyDefault(revision);
            else
                document->setProperty(revision, previous);
        }
        // The document has reported why it could not be written.
        return false;
    }

    emit getSignals()->fileChanged();
    // Marks the present undo position as the saved one, so undoing back to it later counts as
    // unmodified. This comes after the write has succeeded.
    if (ownsUndoStack())
        m_UndoStack->setClean();
    return true;
}

void ProjectFileLink::internalise(XmlElement& element)
{
    ProjectFile::internalise(element);
    // The flag read from the file says that the document was open when the project was saved, not
    // that it is loaded now. It is reset first so that a link refused as a cycle ends up closed.
    // Project roots are opened whatever the flag says.
    if (isOpened() || getObjectTypeName() == kProjectRootType) {
        setProperty(QStringLiteral("opened"), false);
        open();
    }
}

void ProjectFileLink::externalise(QXmlStreamWriter& writer)
{
    // Only the link itself goes into the project file; its document lives in
    // a file of its own.
    BaseObject::externalise(writer);
}

void ProjectFileLink::externalise(const QString&, QXmlStreamWriter& writer)
{
    // Writing the link's entry does not save its document, so its undo stack
    // keeps its state.
    externalise(writer);
}

void ProjectFileLink::postInternaliseProperties()
{
    ProjectFile::postInternaliseProperties();
    // Applies the stored sub target once the properties have been read, without waiting for a
    // change to `_target`.
    subTargetChanged(getProperty(QStringLiteral("_target")).toString());
}

void ProjectFileLink::targetChanged(const QString& target)
{
    if (isRootLink()) {
        // A linked project keeps the target chosen by its own `_target`.
        processTargetChanged(target);
        return;
    }
    ProjectFile::targetChanged(target);
}

void ProjectFileLink::connectSignals()
{
    ProjectFile::connectSignals();
    if (isRootLink()) {
        watchProperty(QStringLiteral("_target"), getSignals(),
            [this, initial = std::make_shared<bool>(true)](BaseObject*, const QString&, const QVariant& value) {
                const QString target = value.toString();
                // The first call takes over the stored target; only
                // changes are logged.
                if (!*initial)
                    qInfo().noquote() << QStringLiteral("Project file link ") + getName()
                            + QStringLiteral(" sub target changed to ") + target + QStringLiteral(" from ")
                            + getSubTarget() + QStringLiteral(" using target ") + getTarget();
                *initial = false;
                // Called after the log line, which still needs the old sub target from
                // `getSubTarget()`.
                subTargetChanged(target);
            });
    }
    // Comes on top of the base class's watcher on the same property, which updates the name; this
    // one tells listeners that the link now leads to another file.
    watchProperty(QStringLiteral("fileName"), getSignals(),
        [this](BaseObject*, const QString&, const QVariant&) { emit getSignals()->fileChanged(); });
}

void ProjectFileLink::registerMetaObjects(MetaLibrary* library)
{
    const QString linkName = QStringLiteral("_ProjectFileLink");
    if (!library->get(linkName)) {
        // Clones the `_ProjectFile` entry with its file name and open state, so that type has to
        // be registered before this function runs.
        QSharedPointer<MetaObject> meta = library->clone(QStringLiteral("_ProjectFile"));
        meta->displayName = QStringLiteral("Linked File Proxy");
        meta->icon = QIcon(QStringLiteral(":/icons/zodiac-pisces.png"));
        meta->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
            return (new ProjectFileLink(lib, type, super))->getSharedPointer();
        };
        MetaProperty& type = meta->properties[QStringLiteral("type")];
        type.displayName = QStringLiteral("Type");
        type.type = QStringLiteral("char *");
        type.hidden = true;
        type.readOnly = true;
        type.attribute = true;
        library->add(linkName, linkName, meta);
    }

    if (!library->get(kRootLinkType)) {
        // Sets no factory, so root links are built as ProjectFileLink too, and `isRootLink` tells
        // them apart by the type name passed in. The target property exists on this type alone and
        // starts as "Default".
        QSharedPointer<MetaObject> meta = library->clone(linkName);
        MetaProperty& target = meta->properties[QStringLiteral("_target")];
        target.displayName = QStringLiteral("Build Target");
        target.type = QStringLiteral("char *");
        target.defaultValue = QStringLiteral("Default");
        target.role = MetaProperty::RoleTarget;
        target.isStatic = true;
        library->add(kRootLinkType, kRootLinkType, meta);
    }
}
