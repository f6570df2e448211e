/*
 * Converts project files of the older format and fills in default targets and library links.
 * convertOldFormat() works on the XML itself and completes its checks before the rename, the first
 * step that changes the disk. applyDefaultTargets() works on a loaded root instead, and calls
 * addLibraryLink() for the required libraries it does not find there. The methods are static and
 * keep no state between calls.
 */
#include "ProjectOpener.h"

#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace {

const QString kOldSuffix = QStringLiteral(".kro3");
const QString kRootLink = QStringLiteral("_ProjectRootLink");
const QString kOldWidgetsName = QStringLiteral("VX_Kro_Widgets.kro3");

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The link to the widgets library as the older format wrote it: named by its
// `_name`, or, where the name was left out, by the file its `fileName` names.
bool isOldWidgetsLink(const QDomElement& element)
{
    if (element.tagName() != kRootLink)
        return false;
    // A `_name` that is present decides alone: with a different name the link is rejected, even if
    // its `fileName` would match.
    if (element.hasAttribute(QStringLiteral("_name")))
        return element.attribute(QStringLiteral("_name")) == kOldWidgetsName;
    const QString fileName = element.attribute(QStringLiteral("fileName"));
    // Backslashes are turned first because QFileInfo does not split on them on every platform.
    // "..\Widgets\VX_Kro_Widgets.kro3" thus yields "VX_Kro_Widgets.kro3" and matches.
    return !fileName.isEmpty()
        && QFileInfo(QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName() == kOldWidgetsName;
}

} // namespace

bool ProjectOpener::isOldFormat(const QString& path)
{
    return path.endsWith(kOldSuffix, Qt::CaseInsensitive);
}

QString ProjectOpener::convertOldFormat(const QString& path, QString* error)
{
    if (!isOldFormat(path)) {
        setError(error, QStringLiteral("%1 is not a project file of the older format").arg(path));
        return QString();
    }
    // Read and check the file before anything is changed on disk, so that a
    // damaged file costs neither its name nor the derived folders.
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1 cannot be read: %2").arg(path, input.errorString()));
        return QString();
    }
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&input, &message, &line, &column)) {
        const QString text = message + QStringLiteral(" errorLine ") + QString::number(line)
            + QStringLiteral(" errorCol:") + QString::number(column);
        qWarning().noquote() << text;
        setError(error, text);
        return QString();
    }
    // Windows can refuse to rename a file that is still open, so the handle goes before the rename
    // below.
    input.close();
    QDomElement root = document.documentElement();
    if (root.isNull()) {
        setError(error, QStringLiteral("%1 holds no project").arg(path));
        return QString();
    }

    // The suffix may be in any case but has a fixed length, so cutting by count works: "Demo.KRO3"
    // loses five characters and becomes "Demo.kro".
    const QString newPath = path.left(path.size() - kOldSuffix.size()) + QStringLiteral(".kro");
    if (QFileInfo::exists(newPath)) {
        // Never overwrite a project that already has the new name.
        setError(error, QStringLiteral("%1 already exists").arg(newPath));
        return QString();
    }
    if (!QFile::rename(path, newPath) || !QFileInfo::exists(newPath)) {
        setError(error, QStringLiteral("%1 cannot be renamed to %2").arg(path, newPath));
        return QString();
    }

    // The derived folders are looked for beside the project file. The result of the removal is
    // ignored, so a folder that is absent or cannot be deleted does not stop the conversion.
    const QString dir = QFileInfo(newPath).absolutePath();
    for (const char* name : {"Build", "Generated", "Cache"})
        QDir(dir + QLatin1Char('/') + QLatin1String(name)).removeRecursively();

    // Looks at the direct children of the root, not at deeper elements, and goes on after a match
    // so that repeated links are updated too.
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (!isOldWidgetsLink(child))
            continue;
        child.setAttribute(QStringLiteral("_name"), QStringLiteral("VX_Kro_Widgets.kro"));
        child.setAttribute(
            QStringLiteral("fileName"), QStringLiteral("%KRO30_LIBRARIES%/VX_Kro_Widgets/VX_Kro_Widgets.kro"));
    }

    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failure on
    // the way leaves the renamed file whole.
    QSaveFile output(newPath);
    if (!output.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("%1 cannot be written: %2").arg(newPath, output.errorString()));
        // The old path no longer exists at this point, so the new one is returned despite the
        // error. Callers must check `error` as well: a non-empty path does not prove that the
        // updated link was written.
        return newPath;
    }
    QTextStream stream(&output);
    // Left alone, the stream would start with the locale's codec, so this has to come before the
    // first write.
    stream.setCodec("UTF-8");
    document.save(stream, 1);
    // The stream buffers its text; without the flush, commit() could put a truncated file in
    // place.
    stream.flush();
    if (!output.commit()) {
        // The renamed file keeps the old contents, which still open.
        setError(error, QStringLiteral("%1 cannot be written: %2").arg(newPath, output.errorString()));
        qWarning().noquote() << "Upgraded project" << newPath << "cannot be written:" << output.errorString();
    }
    return newPath;
}

QStringList ProjectOpener::requiredLibraries()
{
    return {QStringLiteral("VX_Kro_Framework"), QStringLiteral("VX_Ixa_Hal"), QStringLiteral("VX_Kro_Widgets")};
}

QSharedPointer<ProjectFile> ProjectOpener::addLibraryLink(
    const MetaLibrary* library, const QSharedPointer<ProjectFolder>& folder, const QString& name)
{
    if (!folder)
        return {};
    // The cast gives null both for a missing object and for one of another type. `library` is used
    // unchecked and must not be null.
    auto link = library->createObject(kRootLink).dynamicCast<ProjectFileLink>();
    if (!link)
        return {};
    link->disconnectSignals();
    // The name serves as folder and as file: "VX_Ixa_Hal" becomes
    // "%KRO30_LIBRARIES%/VX_Ixa_Hal/VX_Ixa_Hal.kro".
    link->setFileName(
        folder, QStringLiteral("%KRO30_LIBRARIES%/") + name + QLatin1Char('/') + name + QStringLiteral(".kro"));
    folder->add(link);
    link->open();
    return link;
}

bool ProjectOpener::applyDefaultTargets(const MetaLibrary* library, const QSharedPointer<BaseObject>& root, bool force)
{
    if (!root)
        return false;
    const QVariantList targets = root->getProperty(QStringLiteral("_targets")).toList();
    // Only the first entry is compared, so a list that starts with "Default" is replaced whole,
    // whatever follows it. An unset property converts to an empty list and counts as no targets.
    if (!force && !targets.isEmpty() && targets.first().toString() != QLatin1String("Default"))
        return false;

    root->setProperty(
        QStringLiteral("_targets"), QVariantList{QStringLiteral("QB215 Generic"), QStringLiteral("VX111 Generic")});
    // The last argument repeats a name from `_targets`; renaming a target means changing both.
    root->setPropertyTarget(
        QStringLiteral("definitions"), QVariantList{QStringLiteral("QB215_GENERIC")}, QStringLiteral("QB215 Generic"));
    root->setPropertyTarget(
        QStringLiteral("definitions"), QVariantList{QStringLiteral("VX111_GENERIC")}, QStringLiteral("VX111 Generic"));

    auto folder = root.dynamicCast<ProjectFolder>();
    // A root that is not a folder cannot take links, but its targets have changed by now, hence
    // true.
    if (!folder)
        return true;
    // Look every library up before adding any, under either suffix, so a
    // project that links a library already never gets a second link.
    QStringList missing;
    // A project that links just "VX_Ixa_Hal.kro3" ends up with the framework and the widgets in
    // `missing`, in that order.
    for (const QString& name : requiredLibraries()) {
        if (!folder->findChild(name + QStringLiteral(".kro")) && !folder->findChild(name + kOldSuffix))
            missing.append(name);
    }
    for (const QString& name : missing)
        addLibraryLink(library, folder, name);
    return true;
}
