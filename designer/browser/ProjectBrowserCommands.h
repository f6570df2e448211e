#pragma once

#include "designerbrowser_export.h"

#include <TemplateEntry.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWeakPointer>

#include <functional>

class BaseObject;
class MetaLibrary;
class ProjectFile;
class ProjectFileLink;
class ProjectFolder;
class QAction;
class QMenu;
class QWidget;
class SourceManager;

// The commands with which the user organises the open project from the
// project browser and File > New: the entries the browser's context menu
// gets for its selection (File > New with a New folder entry, File > Add,
// browsing to a file's generated sources or converted resources, removing
// an empty folder), making and removing folders, and new C source pairs
// expanded from the source templates.
class DESIGNERBROWSER_EXPORT ProjectBrowserCommands : public QObject
{
    Q_OBJECT

public:
    ProjectBrowserCommands(const MetaLibrary* library, QWidget* window);
    ~ProjectBrowserCommands() override;

    // The open project (null: none); only watched, never kept alive.
    void setProject(const QSharedPointer<ProjectFileLink>& project);
    // Main.config's HiddenTypes: a hidden "_ProjectFolder" has no New folder.
    void setHiddenTypes(const QSet<QString>& hiddenTypes) { m_HiddenTypes = hiddenTypes; }
    // File > New and File > Add, which the context menu repeats.
    void setMenus(QMenu* newMenu, QAction* addAction);
    // The keeper of the generated and converted files (may be null).
    std::function<SourceManager*()> sourceManager;

    // The project browser's menu hook: adds the entries for the selection.
    void buildMenu(QMenu* menu, const QList<QSharedPointer<BaseObject>>& selection);

    // Asks for a name and makes that folder on disk and in the project.
    void newFolder(const QWeakPointer<ProjectFolder>& folder);
    // Removes an empty folder from the project (and from disk when empty
    // there too).
    void removeFolder(const QWeakPointer<ProjectFolder>& folder);
    void browseToGeneratedSources(const QSharedPointer<ProjectFile>& file);
    void browseToConvertedResources();

    // New > <source template>: a C source and its header, both expanded
    // from the template's two files, written together and added together.
    void newFromTemplate(const TemplateEntry& entry);

    // True when `name` can name a sub-folder: not empty, not "." or "..",
    // and free of path separators.
    static bool isFolderName(const QString& name);

private:
    QSharedPointer<ProjectFolder> root() const;
    void critical(const QString& logLine, const QString& title, const QString& text);

    const MetaLibrary* m_Library;
    QPointer<QWidget> m_Window;
    QWeakPointer<ProjectFileLink> m_Project;
    QSet<QString> m_HiddenTypes;
    QPointer<QMenu> m_NewMenu;
    QPointer<QAction> m_AddAction;
};
