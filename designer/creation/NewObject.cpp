/*
 * Creates new project files and offers two lookups, one for paths and one for objects by type.
 * newObject gets a path from a save dialog or from its caller, creates the proxy and document
 * objects through the MetaLibrary, joins them and, unless told otherwise, adds the proxy to the
 * folder tree and saves it and the project. Failures that stop it are logged and shown before it
 * returns null, whereas a cancelled dialog returns null silently.
 */
#include "NewObject.h"

#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <ProjectFile.h>
#include <ProjectFolder.h>
#include <Prompt.h>
#include <WidgetDocument.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

// Free functions have no tr() of their own, so these texts are looked up in the QObject context.
QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

void refuse(QWidget* parent, const QString& title, const QString& text)
{
    qCritical().noquote() << text;
    Prompt::critical(parent, title, text);
}

// The folder object standing for the directory of `path`; null (reported)
// when it cannot be had.
QSharedPointer<ProjectFolder> folderOf(QWidget* parent, const QSharedPointer<ProjectFolder>& root, const QString& path)
{
    QSharedPointer<ProjectFolder> folder;
    try {
        // An exception and a null result are treated alike: both end in the refusal below.
        folder = root->buildFolder(QFileInfo(path).absolutePath());
    } catch (const std::exception&) {
        folder.reset();
    }
    if (!folder)
        refuse(parent, QStringLiteral("KRO"), QStringLiteral("Selected file must be inside the project folder"));
    return folder;
}

// Compares only the part before the first dot, so Main.a.b is looked up as "Main" and then as
// "Main_0".
bool isTypeName(const MetaLibrary* library, const QString& path)
{
    const QString base = QFileInfo(path).baseName();
    return library->get(base) || library->get(base + QStringLiteral("_0"));
}

} // namespace

// Compares the paths as text, so neither has to exist and symbolic links are not followed. An
// empty folder contains nothing.
bool isInsideFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString inner = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The closing slash keeps /work/app2/x from passing as part of /work/app. A root such as "/"
    // already ends in one and must not get a second.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    // The size test matters for the root, where the path "/" equals the prefix and would otherwise
    // count as being inside itself.
    return inner.startsWith(prefix) && inner.size() > prefix.size();
}

QList<QSharedPointer<BaseObject>> findObjectsOfType(QSharedPointer<BaseObject> root, const QString& typeName)
{
    QList<QSharedPointer<BaseObject>> found;
    if (!root)
        return found;
    root->recurse(
        [&found, &typeName](QSharedPointer<BaseObject> object) {
            if (object && object->getTypeName() == typeName)
                found.append(object);
            return true;
        },
        true);
    return found;
}

// Given a file name, skips the dialog and the checks in its loop. folderOut and pathOut may be
// null; folderOut is filled as soon as the folder is known, pathOut only on success.
QSharedPointer<ProjectFile> newObject(QWidget* parent, QSharedPointer<ProjectFolder> root, const QString& proxyType,
    const QString& documentType, const QString& title, const QString& filter, const QString& fileName,
    bool keepOutOfTree, QSharedPointer<ProjectFolder>* folderOut, QString* pathOut)
{
    if (!root)
        return {};
    const MetaLibrary* library = root->getMetaLibrary();

    QString path = fileName;
    const bool fromDialog = fileName.isEmpty();
    if (fromDialog) {
        auto project = root->getParent().dynamicCast<ProjectFile>();
        if (!project) {
            refuse(parent, QStringLiteral("KRO"), QStringLiteral("Project not opened"));
            return {};
        }
        const QString projectFolder = QFileInfo(project->getFileName()).absolutePath();
        // A refused choice brings the dialog up again; only cancelling or a path that passes the
        // checks leaves the loop.
        while (true) {
            const QString chosen = Prompt::saveFileName(parent, title, projectFolder, filter);
            if (chosen.isEmpty())
                return {};
            if (!isInsideFolder(chosen, projectFolder)) {
                refuse(
                    parent, QStringLiteral("KRO"), QStringLiteral("Selected file must be inside the project folder"));
                continue;
            }
            const QString suffix = QFileInfo(chosen).suffix();
            // C sources and headers are exempt, so a file such as Main.c may share its base name
            // with a type.
            if (suffix != QLatin1String("c") && suffix != QLatin1String("h") && isTypeName(library, chosen)) {
                refuse(parent, tr("Object name already exists"),
                    tr("An object type with the selected name already exists"));
                continue;
            }
            QSharedPointer<ProjectFolder> folder = folderOf(parent, root, chosen);
            if (!folder)
                continue;
            // Looks in the project tree, not on disk; a file that exists only on disk gets past
            // this point.
            if (folder->findChild(QFileInfo(chosen).fileName())) {
                refuse(parent, tr("File already exists"),
                    tr("A file with the selected name already exists in the project folder"));
                continue;
            }
            path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
            break;
        }
    }

    // Both types are checked before anything is written: an unknown one
    // would leave an orphan file behind.
    auto proxy = library->createObject(proxyType).dynamicCast<ProjectFile>();
    QSharedPointer<BaseObject> document = library->createObject(documentType);
    if (!proxy || !document) {
        refuse(parent, QStringLiteral("KRO"),
            QStringLiteral("Cannot create a file of the unknown type %1").arg(!proxy ? proxyType : documentType));
        return {};
    }

    // Only a source file is created empty here; other kinds are first written by proxy->save()
    // below.
    if (!keepOutOfTree && proxyType == QLatin1String("_ProjectFileResource")
        && documentType == QLatin1String("_SourceFile")) {
        // The dialog asked before replacing an existing file; a path given
        // by the caller leaves an existing file as it is.
        QFile file(path);
        if (fromDialog || !file.exists()) {
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                refuse(parent, QStringLiteral("KRO"),
                    QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
                return {};
            }
        }
    }

    QSharedPointer<ProjectFolder> folder = folderOf(parent, root, path);
    if (!folder)
        return {};
    if (folderOut)
        *folderOut = folder;

    proxy->setProperty(QStringLiteral("opened"), true);
    proxy->setFileName(folder, path);
    proxy->setObject(document);

    // A page starts with a fixed-position layout already in its widget container.
    if (documentType == QLatin1String("_PageDocument")) {
        if (auto page = document.dynamicCast<WidgetDocument>()) {
            QSharedPointer<BaseObject> layout
                = library->createObjectEx(QStringLiteral("Vx_Kro_Layout_Fixed"), QStringLiteral("_Widget"));
            layout->setName(QStringLiteral("Fixed Position"));
            page->getWidgetContainer()->add(layout);
        }
        document->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    }

    if (!keepOutOfTree) {
        // The proxy joins the tree before the saves, so the project is saved with the new file in
        // it. A failed save of the proxy is only logged, and the proxy is still returned.
        folder->add(proxy);
        // A source's text is its editor's to save.
        if (!proxy->save() && proxyType != QLatin1String("_ProjectFileResource"))
            qCritical().noquote() << "The new file" << path << "could not be written";
        if (QSharedPointer<ProxyObject> project = root->getRootProxy())
            project->save();
    }
    if (pathOut)
        *pathOut = path;
    return proxy;
}
