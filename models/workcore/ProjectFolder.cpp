/*
 * Orders, finds and creates the folders of the project tree and keeps the root's current build
 * target inside its target list. A folder stores only its name; its directory is put together by
 * walking up the parents to the project file. In the other direction, `buildFolder` hands a path
 * to the root, which makes it relative to the project directory and descends with `subFolder`.
 * Target lists go through `usableTargets` and then `checkTarget`, once after loading and again on
 * later edits.
 */
#include "ProjectFolder.h"

#include "BuildTargetName.h"
#include "ProjectFile.h"

#include "MetaLibrary.h"
#include "MetaObject.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <memory>
#include <QtDebug>

#include <stdexcept>

namespace {
const QString kRootType = QStringLiteral("_ProjectRoot");
const QString kFolderType = QStringLiteral("_ProjectFolder");

// A proxy is sorted by the type of the document it stands for, so a link to a whole project counts
// as `_ProjectRoot` and not as a link.
QString kindKey(const QSharedPointer<BaseObject>& object)
{
    if (QSharedPointer<ProxyObject> proxy = object.dynamicCast<ProxyObject>())
        return proxy->getObjectTypeName();
    return object->getTypeName();
}
} // namespace

ProjectFolder::ProjectFolder(const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : ContainerObject(library, typeName, superTypeName)
{
    // Only the root keeps the name set by the base class; any other folder starts without one
    // until its creator or the loader names it.
    if (typeName != kRootType)
        setName(QString());
}

ProjectFolder::~ProjectFolder() = default;

// Puts projects first, folders second and the rest after them, leaving the order within a kind to
// the base class. Equal keys are dealt with before the loop, so at most one side can match in each
// round. Example: a folder against a document matches nothing in the `_ProjectRoot` round, then
// wins in the `_ProjectFolder` round.
bool ProjectFolder::less(const QSharedPointer<BaseObject>& a, const QSharedPointer<BaseObject>& b) const
{
    const QString keyA = kindKey(a);
    const QString keyB = kindKey(b);
    if (keyA == keyB)
        return ContainerObject::less(a, b);
    for (const QString& first : {kRootType, kFolderType}) {
        if (keyA == first)
            return true;
        if (keyB == first)
            return false;
    }
    return ContainerObject::less(a, b);
}

QString ProjectFolder::getWorkingDirectory()
{
    QSharedPointer<ProjectFile> file = getRootProxy().dynamicCast<ProjectFile>();
    // A project root that was read without a file link above it ends here, as there is no file
    // whose directory could be used.
    if (!file)
        throw std::runtime_error("Project folder outside project, no ProjectFile in root");
    return QDir::cleanPath(QFileInfo(file->getFileName()).absolutePath());
}

QString ProjectFolder::getFolderPath()
{
    // Each folder adds its own name to its parent's path, and the folder directly below the file
    // proxy adds none. With the project file at /p/Demo.kro, a folder "ui" inside "src" gives
    // "/p/" + "src/" + "ui/". The "=" of a detached top folder likewise stays in front of the
    // names below it.
    QSharedPointer<BaseObject> parent = getParent();
    if (QSharedPointer<ProjectFolder> folder = parent.dynamicCast<ProjectFolder>())
        return folder->getFolderPath() + getName() + QLatin1Char('/');
    if (QSharedPointer<ProjectFile> file = parent.dynamicCast<ProjectFile>()) {
        QString dir = QDir::cleanPath(QFileInfo(file->getFileName()).absolutePath());
        // A project file in the top directory already gives "/", and a second slash would spoil
        // every path built on it.
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        return dir;
    }
    return QStringLiteral("=");
}

QSharedPointer<ProjectFolder> ProjectFolder::buildFolder(const QString& path)
{
    QSharedPointer<ProjectFolder> root = getRoot().dynamicCast<ProjectFolder>();
    if (!root)
        throw std::runtime_error("Project folder outside project, no ProjectFolder in root");
    return root->buildFolderFromRoot(path);
}

QSharedPointer<ProjectFolder> ProjectFolder::buildFolderFromRoot(const QString& path)
{
    QString directory = path;
    directory.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir projectDir(getWorkingDirectory());
    // A relative path is taken relative to the project directory.
    const QString rel = projectDir.relativeFilePath(QDir::cleanPath(projectDir.absoluteFilePath(directory)));
    // With the project in /p, "/p/src/../ui" has become "ui" and is accepted, while "/q/x" has
    // become "../q/x" and is refused. A directory called "..x" passes, which is why the slash is
    // part of the test. An absolute result means that no relative path exists, as between two
    // Windows drives.
    if (QDir::isAbsolutePath(rel) || rel == QLatin1String("..") || rel.startsWith(QLatin1String("../")))
        return QSharedPointer<ProjectFolder>();

    QSharedPointer<ProjectFolder> folder = getSharedPointer().staticCast<ProjectFolder>();
    // The path names the project directory itself, which the root stands for.
    if (rel == QLatin1String(".") || rel == QLatin1String("./") || rel.isEmpty())
        return folder;
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        folder = folder->subFolder(part);
    return folder;
}

QSharedPointer<ProjectFolder> ProjectFolder::subFolder(const QString& name)
{
    // A child of another kind with the same name, such as a file link, is passed over, and a
    // folder is then created beside it.
    for (const QSharedPointer<BaseObject>& child : getUnsortedChildren()) {
        if (child->getName() != name)
            continue;
        if (QSharedPointer<ProjectFolder> folder = child.dynamicCast<ProjectFolder>())
            return folder;
    }
    QSharedPointer<ProjectFolder> folder
        = (new ProjectFolder(getMetaLibrary(), kFolderType, QString()))->getSharedPointer().staticCast<ProjectFolder>();
    folder->disconnectSignals();
    // Named before it is added, so the parent receives the folder with its final name.
    folder->setName(name);
    add(folder);
    return folder;
}

// Does nothing unless this is a root below a proxy, because the proxy is where the target is
// stored. An empty list also changes nothing. Otherwise a target missing from the list is replaced
// by the first entry: with "Default" current and the list "Debug", "Release", the project switches
// to "Debug".
void ProjectFolder::checkTarget(const QVariantList& targets, const QString& prefix)
{
    if (getTypeName() != kRootType)
        return;
    QSharedPointer<ProxyObject> link = getParent().dynamicCast<ProxyObject>();
    if (!link || targets.isEmpty())
        return;
    const QVariant current(getTarget());
    for (const QVariant& target : targets) {
        if (target == current)
            return;
    }
    const QString first = targets.first().toString();
    qInfo().noquote() << prefix + getTarget() + QStringLiteral("' to '") + first + QStringLiteral("'");
    // The link is updated before the tree is told, so both agree on the target by the time
    // `targetChanged` runs.
    link->setProperty(QStringLiteral("_target"), first);
    targetChanged(first);
}

// Keeps the order of the entries and only ever removes some, which lets the caller detect a change
// by comparing sizes. The reason quotes the user's name, so it is escaped for the HTML log but
// written as it is to the plain one.
QVariantList ProjectFolder::usableTargets(const QVariantList& targets)
{
    QVariantList usable;
    for (const QVariant& target : targets) {
        const QString problem = BuildTargetName::problem(target.toString());
        if (problem.isEmpty()) {
            usable.append(target);
            continue;
        }
        qWarning().noquote() << problem;
        log(ErrorTypeWarning,
            QStringLiteral("<h1>Build target left out</h1><p>") + problem.toHtmlEscaped() + QStringLiteral("</p>"));
    }
    return usable;
}

void ProjectFolder::postInternaliseProperties()
{
    ContainerObject::postInternaliseProperties();
    if (getTypeName() != kRootType)
        return;
    // A target whose name could not name its folders is dropped as the
    // project is read; one of the others (or the default) takes its place.
    const QVariantList stored = getProperty(QStringLiteral("_targets")).toList();
    QVariantList usable = usableTargets(stored);
    // The property is written back only when something was dropped. Stored "a/b", "Debug" becomes
    // "Debug"; a list holding nothing but ".." becomes the default list. A list stored empty has
    // equal sizes, stays empty and leaves the target alone.
    if (usable.size() != stored.size()) {
        if (usable.isEmpty())
            usable = getPropertyDefault(QStringLiteral("_targets")).toList();
        setProperty(QStringLiteral("_targets"), usable);
    }
    checkTarget(usable, QStringLiteral("Switch post internalise from unknown target '"));
}

void ProjectFolder::connectSignals()
{
    ContainerObject::connectSignals();
    if (getTypeName() != kRootType)
        return;
    // The flag sits behind a shared pointer so that the lambda can clear it without being mutable
    // and copies of the callback share one state. The edited list itself is not rewritten here; at
    // most the current target moves.
    watchProperty(QStringLiteral("_targets"), getSignals(),
        [this, initial = std::make_shared<bool>(true)](BaseObject*, const QString&, const QVariant& value) {
            // Only edits are checked here; a loaded list is checked
            // after loading, and attaching pushes a target anyway.
            if (*initial) {
                *initial = false;
                return;
            }
            // An edited name that cannot name folders is reported; the
            // current target is kept among the usable ones.
            checkTarget(usableTargets(value.toList()), QStringLiteral("Switch from unknown target '"));
        });
}

void ProjectFolder::registerMetaObjects(MetaLibrary* library)
{
    // One factory serves both types, since the type name handed to the constructor is what
    // separates a root from a folder.
    auto factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
        return (new ProjectFolder(lib, type, super))->getSharedPointer();
    };

    if (!library->get(kRootType)) {
        QSharedPointer<MetaObject> meta(new MetaObject());
        meta->displayName = QStringLiteral("Project");
        meta->icon = QIcon(QStringLiteral(":/icons/book.png"));
        meta->factory = factory;

        // Indexing creates the entry. Each reference is filled in completely before the next key
        // is inserted, so it does not matter whether the container moves its items as it grows.
        MetaProperty& targets = meta->properties[QStringLiteral("_targets")];
        targets.displayName = QStringLiteral("Build Targets");
        targets.type = QStringLiteral("char *");
        // `postInternaliseProperties` falls back to this list when no stored name is usable, so it
        // must hold at least one valid target name.
        targets.defaultValue = QVariantList{QStringLiteral("Default")};
        targets.role = MetaProperty::RoleTargets;
        targets.array = true;
        targets.isStatic = true;
        targets.waitFinished = true;

        MetaProperty& toolchain = meta->properties[QStringLiteral("_toolchain")];
        toolchain.displayName = QStringLiteral("Toolchain");
        toolchain.type = QStringLiteral("char *");
        toolchain.defaultValue = QString(QLatin1String(""));
        toolchain.hidden = true;
        toolchain.isStatic = true;

        MetaProperty& definitions = meta->properties[QStringLiteral("definitions")];
        definitions.displayName = QStringLiteral("Definitions");
        definitions.type = QStringLiteral("char *");
        definitions.defaultValue = QVariantList();
        definitions.array = true;
        definitions.isStatic = true;
        definitions.waitFinished = true;

        MetaProperty& version = meta->properties[QStringLiteral("_version")];
        version.displayName = QStringLiteral("Version");
        version.description = QStringLiteral("Application version used to save the document");
        version.type = QStringLiteral("int");
        version.defaultValue = 40001;
        version.hidden = true;
        version.readOnly = true;
        version.isStatic = true;
        version.attribute = true;

        MetaProperty& revision = meta->properties[QStringLiteral("_revision")];
        revision.displayName = QStringLiteral("Revision");
        revision.description = QStringLiteral("Document revision. Incremented automatically every time it is saved");
        revision.type = QStringLiteral("int");
        revision.defaultValue = 0;
        revision.role = MetaProperty::RoleRevision;
        revision.hidden = true;
        revision.readOnly = true;
        revision.isStatic = true;
        revision.attribute = true;

        library->add(kRootType, kRootType, meta);
    }

    if (!library->get(kFolderType)) {
        // A plain folder declares no properties here: targets, definitions, version and revision
        // belong to the root alone.
        QSharedPointer<MetaObject> meta(new MetaObject());
        meta->displayName = QStringLiteral("Folder");
        meta->icon = QIcon(QStringLiteral(":/icons/folder-horizontal.png"));
        meta->factory = factory;
        library->add(kFolderType, kFolderType, meta);
    }
}
