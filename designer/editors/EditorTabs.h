#pragma once

#include "designereditors_export.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>

#include <memory>

class BaseObject;
class LivePreview;
class LogicDocument;
class LogicEditor;
class MetaLibrary;
class PreviewHost;
class ProblemLog;
class ProjectFile;
class ProjectFileLink;
class ProjectFolder;
class PropertyBrowser;
class QMenu;
class QSplitter;
class QTabWidget;
class QUndoStack;
class QsciLexer;
class SimPortal;
class SourceEditor;

// The tabs of the central area: one per open document (page and widget:
// canvas and graph side by side; application: canvas without rulers and
// graph; actor and logic: graph) and one code editor per open C source or
// header. Tabs are never opened directly: they follow the project tree, made
// when a file proxy loads its object and torn down when it goes. The titles
// carry "*" while the file has unsaved changes; the live preview follows the
// current tab.
class DESIGNEREDITORS_EXPORT EditorTabs : public QObject
{
    Q_OBJECT

public:
    // `tabs` is the central tab widget; editors and pages are made as
    // children of `editorParent` (the main window).
    EditorTabs(QTabWidget* tabs, MetaLibrary* library, QWidget* editorParent);
    ~EditorTabs() override;

    // What the tabs use of their surroundings; each may stay unset. The
    // host link draws the canvases and, unless another preview host is set,
    // runs the preview.
    void setSimPortal(SimPortal* portal);
    // Not owned.
    void setPreviewHost(PreviewHost* host);
    void setPropertyBrowser(PropertyBrowser* browser);
    void setProblemLog(ProblemLog* log);
    // The shared lexer; one is made when none is given.
    void setCodeLexer(QsciLexer* lexer) { m_Lexer = lexer; }
    QsciLexer* codeLexer();

    LivePreview* preview() const { return m_Preview; }
    QTabWidget* tabWidget() const { return m_Tabs; }

    // Follows `project` (its root link; null closes): the tabs of what is
    // loaded now are made at once, the rest as it loads. A previous
    // project's tabs go first.
    void setProject(const QSharedPointer<ProjectFile>& project);
    // Removes every tab and stops following the project.
    void clearProject();
    QSharedPointer<ProjectFile> project() const { return m_Project.toStrongRef(); }

    // The handlers of the project's child announcements.
    void setUpAddedObjects(BaseObject* parent, QSharedPointer<BaseObject> child);
    void clearRemovedLogs(BaseObject* parent, QSharedPointer<BaseObject> child);
    void tearDownRemovedObjects(BaseObject* parent, QSharedPointer<BaseObject> child);

    // Lookups; a missing key gives null.
    SourceEditor* sourceEditor(const QSharedPointer<BaseObject>& source) const;
    LogicEditor* logicEditor(const QSharedPointer<BaseObject>& document) const;
    QWidget* editorPage(const QSharedPointer<BaseObject>& document) const;
    QSharedPointer<BaseObject> pageObject(QWidget* page) const;
    QSharedPointer<BaseObject> currentObject() const;
    QSharedPointer<ProjectFile> currentTabFile() const;
    LogicEditor* currentLogicEditor() const;

    // Files whose document or source has unsaved changes.
    QList<QSharedPointer<ProjectFile>> unsavedFiles() const;
    bool hasUnsavedFiles() const { return !m_Unsaved.isEmpty(); }

    SourceEditor* currentCodeEditor() const;
    void setCurrentCodeEditor(SourceEditor* editor);

    // The tab's title: its file's name, with "*" while modified.
    void setTabModified(QWidget* page, bool modified);

    // Sizes a page's splitter for a screen `width` wide (0 is ignored): the
    // canvas gets the width, the graph the rest, at least 256.
    static void sizeSplitter(QSplitter* splitter, int width);
    // The sizes sizeSplitter gives a splitter `splitterWidth` wide; empty
    // when `width` is 0 (nothing changes).
    static QList<int> splitterSizes(int splitterWidth, int width);

    // The tab switch: property browser, preview and library filter follow
    // the now current tab.
    void tabWindowSwitched(int index);

signals:
    // "Save All" is to be enabled exactly while this is true.
    void unsavedFilesChanged(bool any);
    // A code editor's text became modified or saved; documents report
    // through their undo stacks.
    void sourceModified(QSharedPointer<ProjectFile> file, bool modified);
    // The current tab now shows `file` (null: nothing, or no tab), with the undo stack
    // and code editor the edit actions act on.
    void tabSwitched(QSharedPointer<ProjectFile> file, QUndoStack* undoStack, SourceEditor* codeEditor);
    // The edit actions are to be re-evaluated.
    void editActionsNeedUpdate();
    // A graph's selection changed (queued); the property browser shows it
    // already.
    void editorSelectionChanged(const QList<QSharedPointer<BaseObject>>& selection);
    // A node or widget was double-clicked (queued).
    void connectMethodRequested(QSharedPointer<BaseObject> object);
    // Met by the walk over added objects: every file proxy, every document
    // and the project's root folder, for the shell's own set-up.
    void projectFileAdded(QSharedPointer<ProjectFile> file);
    void documentAdded(QSharedPointer<LogicDocument> document);
    void rootFolderAdded(QSharedPointer<ProjectFolder> root);
    // A code editor's context menu is being built.
    void codeEditorContextMenu(QMenu* menu);

private:
    void clearTabs();
    void setUpSource(const QSharedPointer<BaseObject>& source);
    void setUpDocument(const QSharedPointer<LogicDocument>& document);
    void trackUndoStack(
        const QSharedPointer<BaseObject>& object, const QSharedPointer<ProjectFile>& file, QWidget* page);
    void setUnsaved(const QSharedPointer<ProjectFile>& file, bool unsaved);
    void addTab(QWidget* page, const QSharedPointer<ProjectFile>& file);
    void removePage(QWidget* page);

    QTabWidget* m_Tabs;
    MetaLibrary* m_Library;
    QWidget* m_EditorParent;
    QPointer<SimPortal> m_Portal;
    QPointer<PropertyBrowser> m_PropertyBrowser;
    QPointer<ProblemLog> m_ProblemLog;
    QsciLexer* m_Lexer = nullptr;
    LivePreview* m_Preview;
    std::unique_ptr<PreviewHost> m_OwnedHost;
    bool m_ExternalHost = false;
    QWeakPointer<ProjectFile> m_Project;
    QList<QMetaObject::Connection> m_ProjectConnections;

    QHash<BaseObject*, QPointer<SourceEditor>> m_SourceEditors;
    QHash<BaseObject*, QPointer<LogicEditor>> m_LogicEditors;
    QHash<BaseObject*, QPointer<QWidget>> m_EditorPages;
    QHash<QWidget*, QWeakPointer<BaseObject>> m_PageObjects;
    QHash<QWidget*, QWeakPointer<ProjectFile>> m_PageFiles;
    QHash<ProjectFile*, QWeakPointer<ProjectFile>> m_Unsaved;
    QPointer<SourceEditor> m_CurrentCodeEditor;
};
