/*
 * Carries out the commands that organise the open project. buildMenu() looks at the selection and
 * connects menu entries to the methods that make or remove folders and open directories, while
 * newFromTemplate() starts from a template entry instead. The project and the folders are held
 * weakly between commands, so a method resolves them again and quits when they are gone. Changes
 * reach the disk first, then the project tree, and the project is saved last.
 */
#include "ProjectBrowserCommands.h"

#include "ActionButton.h"

#include <NewObject.h>

#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <ProjectFile.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <Prompt.h>
#include <SourceManager.h>

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>

namespace {

// The template's whole text with "$(BaseName)" expanded; false when the
// file cannot be read.
bool readTemplate(const QString& path, const QString& baseName, QByteArray* text)
{
    QFile file(path);
    // Text mode turns CRLF line ends into plain newlines on reading; newFromTemplate() writes
    // without it, so the new files hold plain newlines.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString content = QString::fromUtf8(file.readAll());
    // Replaces every occurrence: with the base name "Button", "$(BaseName).h" becomes "Button.h".
    content.replace(QStringLiteral("$(BaseName)"), baseName);
    *text = content.toUtf8();
    return true;
}

} // namespace

// The window is also the QObject parent and deletes this object with itself; the library is a
// plain pointer and must stay valid as long as menus are built.
ProjectBrowserCommands::ProjectBrowserCommands(const MetaLibrary* library, QWidget* window)
    : QObject(window)
    , m_Library(library)
    , m_Window(window)
{ }

ProjectBrowserCommands::~ProjectBrowserCommands() = default;

void ProjectBrowserCommands::setProject(const QSharedPointer<ProjectFileLink>& project)
{
    m_Project = project;
}

void ProjectBrowserCommands::setMenus(QMenu* newMenu, QAction* addAction)
{
    m_NewMenu = newMenu;
    m_AddAction = addAction;
}

QSharedPointer<ProjectFolder> ProjectBrowserCommands::root() const
{
    // Gives null when no project is open, when it has gone, or when its object is not a
    // ProjectFolder.
    QSharedPointer<ProjectFileLink> project = m_Project.toStrongRef();
    return project ? project->getObject().dynamicCast<ProjectFolder>() : QSharedPointer<ProjectFolder>();
}

void ProjectBrowserCommands::critical(const QString& logLine, const QString& title, const QString& text)
{
    qCritical().noquote() << logLine;
    Prompt::critical(m_Window, title, text);
}

bool ProjectBrowserCommands::isFolderName(const QString& name)
{
    // Only a whole name of dots is refused: ".." fails and so does "a/b", but "a..b" and ".cache"
    // pass. A NUL is refused because it would cut the name short in a C-level path call.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// ---------------------------------------------------------------- menu

void ProjectBrowserCommands::buildMenu(QMenu* menu, const QList<QSharedPointer<BaseObject>>& selection)
{
    // Both flags survive an empty selection, which therefore still gets the New and Add entries;
    // one file together with one plain folder clears both, and neither entry appears.
    bool allFiles = true;
    bool allFolders = true;
    for (const QSharedPointer<BaseObject>& object : selection) {
        if (!object.dynamicCast<ProjectFile>())
            allFiles = false;
        if (!object.dynamicCast<ProjectFolder>())
            allFolders = false;
    }
    const bool single = selection.size() == 1;
    // The project's own entry stands for its root folder.
    QSharedPointer<ProjectFolder> folder;
    if (single) {
        folder = selection.first().dynamicCast<ProjectFolder>();
        if (!folder) {
            if (auto file = selection.first().dynamicCast<ProjectFile>())
                folder = file->getObject().dynamicCast<ProjectFolder>();
        }
    }

    if ((allFiles || allFolders) && m_NewMenu) {
        QMenu* sub = menu->addMenu(m_NewMenu->title());
        copyMenu(sub, m_NewMenu);
        QSharedPointer<const MetaObject> meta = m_Library->get(QStringLiteral("_ProjectFolder"));
        if (single && folder && !m_HiddenTypes.contains(QStringLiteral("_ProjectFolder"))) {
            // Owned by the sub-menu and deleted with it, unlike the shared actions that copyMenu()
            // added. Without metadata the entry falls back to an empty icon and a plain title.
            auto* action = new QAction(meta ? meta->icon : QIcon(), meta ? meta->displayName : tr("Folder"), sub);
            action->setObjectName(QStringLiteral("NewFolderAction"));
            // Puts the folder entry first. In an empty sub-menu value(0) is null, and
            // insertAction() then appends.
            sub->insertAction(sub->actions().value(0), action);
            // The connection must not keep the folder alive, so it holds a weak pointer that
            // newFolder() resolves when triggered.
            QWeakPointer<ProjectFolder> weak = folder;
            connect(action, &QAction::triggered, this, [this, weak] { newFolder(weak); });
        }
    }
    if ((allFiles || allFolders) && m_AddAction)
        menu->addAction(m_AddAction);
    menu->addSeparator();

    if (single) {
        if (auto file = selection.first().dynamicCast<ProjectFile>()) {
            // An unset hook and a null manager are treated alike: both browse entries are left
            // out.
            SourceManager* sources = sourceManager ? sourceManager() : nullptr;
            if (sources && sources->hasGeneratedSources(file)) {
                connect(menu->addAction(tr("Browse to Generated Sources")), &QAction::triggered, this,
                    [this, file] { browseToGeneratedSources(file); });
            }
            if (sources && sources->isConverterResource(file)) {
                connect(menu->addAction(tr("Browse to Converted Resources")), &QAction::triggered, this,
                    [this] { browseToConvertedResources(); });
            }
            // QMenu collapses neighbouring separators by default, so it does not matter whether an
            // entry was added since the last one.
            menu->addSeparator();
        }
    }
    // The folder may have come from a project's own entry; the second cast keeps Remove off such
    // an entry and offers it only for a folder selected as itself.
    if (folder && selection.first().dynamicCast<ProjectFolder>()) {
        QWeakPointer<ProjectFolder> weak = folder;
        connect(menu->addAction(tr("Remove")), &QAction::triggered, this, [this, weak] { removeFolder(weak); });
        menu->addSeparator();
    }
}

// ---------------------------------------------------------------- folders

void ProjectBrowserCommands::newFolder(const QWeakPointer<ProjectFolder>& weak)
{
    // The strong pointer also keeps the folder alive while the prompt below is open.
    QSharedPointer<ProjectFolder> folder = weak.toStrongRef();
    if (!folder)
        return;
    bool ok = false;
    const QString name = Prompt::text(m_Window, tr("New Folder"), tr("Create a new folder"), QString(), &ok);
    // Cancelling or leaving the name empty ends quietly, without an error box.
    if (!ok || name.isEmpty())
        return;
    const QString base = folder->getFolderPath();
    // A name that would leave the folder (or name it again) is no folder of
    // it: the project tree would stand for a directory elsewhere.
    if (!isFolderName(name)) {
        critical(QStringLiteral("Failed to make folder"), QStringLiteral("Failed to make folder"),
            QStringLiteral(
                "'%1' cannot name a folder: a folder name may not be \".\" or \"..\" nor hold \"/\" or \"\\\".")
                .arg(name));
        return;
    }
    // mkdir() also fails when the directory is already there, so its existence is tested before
    // giving up, and an existing directory is taken into the project. A plain file of that name
    // does not pass, as QDir::exists() accepts directories only.
    bool made = QDir(base).mkdir(name);
    if (!made)
        made = QDir(base + QLatin1Char('/') + name).exists();
    if (!made) {
        critical(QStringLiteral("Failed to make folder"), QStringLiteral("Failed to make folder"),
            QStringLiteral("Unable to make directory '") + base + name + QStringLiteral("/'."));
        return;
    }
    folder->subFolder(name);
    if (QSharedPointer<ProxyObject> proxy = folder->getRootProxy())
        proxy->save();
}

void ProjectBrowserCommands::removeFolder(const QWeakPointer<ProjectFolder>& weak)
{
    QSharedPointer<ProjectFolder> folder = weak.toStrongRef();
    if (!folder)
        return;
    // This asks what the project lists, not what the directory holds.
    if (!folder->getChildren().isEmpty()) {
        critical(QStringLiteral("Failed to remove folder"), QStringLiteral("Failed to remove folder"),
            QStringLiteral("Folder '") + folder->getName() + QStringLiteral("' is not empty"));
        return;
    }
    // A folder whose parent is not a ProjectFolder has nothing to be taken out of, so it is left
    // alone.
    QSharedPointer<ProjectFolder> parent = folder->getParent().dynamicCast<ProjectFolder>();
    if (!parent)
        return;
    // Files the project does not list keep the folder on disk.
    QDir(parent->getFolderPath()).rmdir(folder->getName());
    // Runs whatever rmdir() returned: the folder leaves the project even where its directory
    // stays.
    parent->remove(folder);
    if (QSharedPointer<ProxyObject> proxy = parent->getRootProxy())
        proxy->save();
}

// ---------------------------------------------------------------- browsing

void ProjectBrowserCommands::browseToGeneratedSources(const QSharedPointer<ProjectFile>& file)
{
    // Asked for at each use instead of being stored, so the manager may change or vanish between
    // building the menu and choosing the entry.
    SourceManager* sources = sourceManager ? sourceManager() : nullptr;
    if (sources && file)
        Prompt::openLocalPath(m_Window, sources->getGeneratedDir(file));
}

void ProjectBrowserCommands::browseToConvertedResources()
{
    if (SourceManager* sources = sourceManager ? sourceManager() : nullptr)
        Prompt::openLocalPath(m_Window, sources->getBuildDataDir());
}

// ---------------------------------------------------------------- templates

void ProjectBrowserCommands::newFromTemplate(const TemplateEntry& entry)
{
    QSharedPointer<ProjectFolder> projectRoot = root();
    if (!projectRoot)
        return;
    QSharedPointer<ProjectFolder> folder;
    QString path;
    // The last two arguments bring back the chosen folder and path, on which the header's path and
    // both add() calls rest.
    QSharedPointer<ProjectFile> source
        = newObject(m_Window, projectRoot, QStringLiteral("_ProjectFileResource"), QStringLiteral("_SourceFile"),
            tr("New ") + entry.DisplayName, tr("C source file (*.c)"), QString(), true, &folder, &path);
    if (!source || !folder)
        return;
    const QFileInfo info(path);
    // The header sits beside the source. completeBaseName() cuts at the last dot only, so
    // "/p/my.part.c" gives "/p/my.part.h".
    const QString headerPath = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".h");

    // A chosen header would be written twice and listed twice.
    if (headerPath == path) {
        critical(QStringLiteral("KRO"), QStringLiteral("KRO"),
            tr("A template makes a C source and its header: choose the name of the source (\".c\")."));
        return;
    }
    // Both files are new: a template never replaces a file on disk or a
    // second proxy of one already in the project.
    for (const QString& file : {path, headerPath}) {
        // The disk is asked for the whole path, the project folder for the bare file name, because
        // a file may be listed without existing or exist without being listed.
        if (QFileInfo::exists(file) || folder->findChild(QFileInfo(file).fileName())) {
            critical(QStringLiteral("KRO"), QStringLiteral("KRO"),
                tr("The file '%1' already exists; a template only makes new files.").arg(file));
            return;
        }
    }

    // Both templates are read before anything is written.
    const QString templates = qEnvironmentVariable("KRO30_TEMPLATES");
    QByteArray sourceText;
    QByteArray headerText;
    // The variable is joined to the entry's name without a separator: "/t/" and "Button" give
    // "/t/Button.c". An empty one stops here, since the bare name would be looked up in the
    // working directory.
    if (templates.isEmpty()
        || !readTemplate(templates + entry.Name + QStringLiteral(".c"), source->getBaseName(), &sourceText)) {
        critical(QStringLiteral("KRO"), QStringLiteral("KRO"), QStringLiteral("Cannot access template source"));
        return;
    }
    QSharedPointer<ProjectFile> header = newObject(m_Window, projectRoot, QStringLiteral("_ProjectFileResource"),
        QStringLiteral("_SourceFile"), QString(), tr("C source file (*.c);;C header file (*.h)"), headerPath, true);
    if (!header)
        return;
    // The header's own base name is expanded into its text, so this can only be read once the
    // header object exists.
    if (!readTemplate(templates + entry.Name + QStringLiteral(".h"), header->getBaseName(), &headerText)) {
        critical(QStringLiteral("KRO"), QStringLiteral("KRO"), QStringLiteral("Cannot access template header"));
        return;
    }

    // Both or neither: the source is taken back when the header fails.
    QSaveFile sourceFile(path);
    // QSaveFile writes to a temporary file that commit() renames, so a failure here leaves no
    // half-written source. The order of the tests matters: commit() runs only after a full write.
    if (!sourceFile.open(QIODevice::WriteOnly) || sourceFile.write(sourceText) != sourceText.size()
        || !sourceFile.commit()) {
        critical(QStringLiteral("KRO"), QStringLiteral("KRO"), QStringLiteral("Cannot write template source"));
        return;
    }
    QSaveFile headerFile(headerPath);
    if (!headerFile.open(QIODevice::WriteOnly) || headerFile.write(headerText) != headerText.size()
        || !headerFile.commit()) {
        // The source is already committed by now, so only an explicit delete takes it back; the
        // path was found free further up.
        QFile::remove(path);
        critical(QStringLiteral("KRO"), QStringLiteral("KRO"), QStringLiteral("Cannot write template header"));
        return;
    }

    // Reached only with both files on disk, so the project never gains one half of a pair whose
    // other half failed to be written.
    folder->add(source);
    source->save();
    folder->add(header);
    header->save();
    if (QSharedPointer<ProjectFileLink> project = m_Project.toStrongRef())
        project->save();
}
