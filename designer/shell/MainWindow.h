#pragma once

#include "designershell_export.h"

#include <ExportContext.h>

#include <SettingsConverter.h>
#include <SettingsMain.h>
#include <SettingsProgrammer.h>
#include <SettingsTarget.h>
#include <SettingsTemplate.h>
#include <SettingsToolchain.h>

#include <QList>
#include <QMainWindow>
#include <QSharedPointer>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <memory>

class BaseObject;
class DlgFindReplace;
class DlgGenerateClassId;
class DlgNewProject;
class EclipseExport;
class EditActions;
class EclipseLauncher;
class EditorTabs;
class ExtendedPropertyBrowser;
class Inspector;
class LibraryBrowser;
class MetaLibrary;
class MsvcExport;
class ObjectCreation;
class ProjectBuilder;
class ProjectCloser;
class ProjectFile;
class ProjectFolder;
class ProjectUpgrade;
class SourceManager;
class SourceEditor;
class SourceSink;
class UndoFollower;
class SourceStubEditor;
class TargetSwitcher;
struct BuildRequest;
class ProblemLog;
class ProjectBrowserCommands;
class QAction;
class QComboBox;
class QDialog;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QSettings;
class QTabWidget;
class QUndoStack;
class QTextEdit;
class QToolBar;
class QToolButton;
class ScreenProjectBrowser;
class SimulationHost;

// The designer's one top-level window: it owns the meta library, the
// settings records, the settings store, the problem log, the simulation host
// link, the docks, menus, toolbars and status-bar gauges, and the local
// state of the open project.
class DESIGNERSHELL_EXPORT MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `host` (taken over) stands for the simulation; null makes the
    // program's default host.
    explicit MainWindow(SimulationHost* host = nullptr, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~MainWindow() override;

    // Recent projects.
    void addRecentProject(const QString& path);
    void replaceRecentProject(const QString& oldPath, const QString& newPath);
    void updateRecentProjectsMenu();

    // Opens a project: the local state of the project it replaces is written
    // first, then the new project's local state is read. A project file of
    // the older format is offered the upgrade first.
    void openProject(const QString& path);
    QString currentProjectPath() const { return m_ProjectPath; }

    // The open project's root link (null: none). setProject is the one
    // place where the project is set and cleared; projectChanged follows
    // every change, before the new project's documents load.
    void setProject(const QSharedPointer<ProjectFile>& project);
    QSharedPointer<ProjectFile> project() const { return m_Project; }

    // Unsaved changes: a file's document or source became unsaved or clean
    // (documents with an undo stack are followed here already).
    void setFileModified(const QSharedPointer<ProjectFile>& file, bool modified);
    // Asks about every unsaved file; false when the user cancelled or a
    // save failed.
    bool confirmSaveAll();
    // Asks about one file and closes it.
    void confirmSave(const QSharedPointer<ProjectFile>& file);
    // File > Save All, File > Close, File > Close Project.
    void actSaveAll();
    void actFileClose();
    void closeProject();
    // The file whose state the Save and Close actions show: Save is enabled
    // while its document's undo stack is not clean or its code editor holds
    // unsaved text.
    void setCurrentFile(const QSharedPointer<ProjectFile>& file);
    // The current tab's file: remembered, and shown by Save and Close.
    void setCurrentDocument(const QSharedPointer<ProjectFile>& file);
    QSharedPointer<ProjectFile> currentTabFile() const { return m_CurrentTabFile; }
    // What Undo and Redo act on and follow: the current tab's undo stack
    // and code editor (either may be null).
    void setUndoSource(QUndoStack* stack, SourceEditor* editor = nullptr);
    // The whole text of a file in the folder named by an environment
    // variable; empty (after a critical box) when it cannot be read.
    QString readTextFile(const char* variable, const QString& fileName);
    // A toolchain build is running: closing is refused meanwhile.
    void setBuildRunning(bool running) { m_BuildRunning = running; }
    // A tab's close button: its file is closed as File > Close would (asking
    // to save first); a tab without a file just goes.
    void tabWindowCloseReq(int index);

    QSharedPointer<ProjectFile> addLibraryLink(const QSharedPointer<ProjectFolder>& folder, const QString& name);
    void upgradeProject();

    // Local state.
    static QString localStateFileName(const QString& projectPath);
    void loadLocalState(const QString& projectPath);
    void saveLocalState(const QString& projectPath);
    void resetLocalState();
    // Restarts the 500 ms save timer.
    void localStateChanged();
    // Writes a pending save at once (before a project switch and on close).
    void flushLocalState();

    QString windowTitleText() const;

    // Progress of the resource conversions (the source manager's report: the
    // file being converted, or none when one has ended, and how many remain).
    void convertingResources(const QString& file, int remaining);

    // Read access for the shell's parts and tests.
    MetaLibrary* metaLibrary() const { return m_MetaLibrary; }
    SimulationHost* simulationHost() const { return m_Host; }
    // The document tabs; the project is handed to them when it is set.
    EditorTabs* documentTabs() const { return m_DocumentTabs; }
    ProblemLog* problemLog() const { return m_ProblemLog; }
    // The display-list panel; null when Main.config disables it.
    Inspector* inspector() const { return m_Inspector; }
    QSettings* settings() const { return m_Settings; }
    const SettingsMain& settingsMain() const { return m_SettingsMain; }
    const QList<QAction*>& recentActions() const { return m_RecentActions; }
    const QSet<QUuid>& openedFiles() const { return m_OpenedFiles; }
    QString localBuildTarget() const { return m_LocalBuildTarget; }
    QString localToolchain() const { return m_LocalToolchain; }
    QString localProgrammer() const { return m_LocalProgrammer; }
    bool noOpenedFilesRecorded() const { return m_NoOpenedFilesRecorded; }
    SourceManager* sourceManager() const { return m_SourceManager; }
    ProjectCloser* projectCloser() const { return m_Closer; }
    TargetSwitcher* targetSwitcher() const { return m_TargetSwitcher; }

    // New Project, New > <document>, File > Add and Connect method; the
    // open project is handed to it with ObjectCreation::setProject.
    DlgNewProject* newProjectDialog() const { return m_NewProjectDialog; }
    ObjectCreation* objectCreation() const { return m_ObjectCreation; }
    // The project browser's context-menu entries, folders and template
    // sources; the Find and Replace and Generate Class ID panels.
    ProjectBrowserCommands* browserCommands() const { return m_BrowserCommands; }
    DlgFindReplace* findReplacePanel() const { return m_FindReplace; }
    DlgGenerateClassId* generateClassIdPanel() const { return m_GenerateClassId; }
    // The Edit menu's actions on the current tab.
    EditActions* editActions() const { return m_EditActions; }

    // The toolchain build: running from Build Executable or Build and Upload
    // until its last step has ended.
    bool isBuilding() const;
    ProjectBuilder* builder() const { return m_Builder; }
    // What a build of the open project needs; no project file when none is open.
    BuildRequest buildRequest() const;

signals:
    void projectChanged(QSharedPointer<ProjectFile> project);
    void buildStatusChanged(bool building);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void manual();
    void about();
    void aboutQt();
    void needVx5xxToolchain();
    void maybeSaveLocalState();
    void setEmulatorVersion(QString version);
    void renameTabTitle(QString oldName, QString newName);
    // Brings the tab of the object's code editor, or else of its editor, to
    // the front; nothing when it has none.
    void slotFocusObjectTab(QSharedPointer<BaseObject> object);

private:
    void createSettings();
    void createEditorTabs();
    void createDocks();
    void createStatusBar();
    void wireHost();
    void createConvertingDialog();
    void initialiseMenus(QDockWidget* project, QDockWidget* library, QDockWidget* properties, QDockWidget* inspector,
        QDockWidget* errorList, QDockWidget* output);
    void initialiseEditActions();
    void initialiseFileMenu(const QString& projectFilter);
    void addNewEntry(const QString& text, const QString& typeName, const QString& filter);
    void initialiseSourceTemplates(QMenu* menu);
    void initialiseProjectBrowserBuildMenu();
    void initialiseDialogs();
    void initialiseExport(QMenu* fileMenu, QAction* exportPosition);
    ExportContext exportContext() const;
    void createInspector(QDockWidget* dock);
    void initialiseToolbars();
    void onBuildStatus(uint status);
    void onDisplayList(const quint32* words);
    void onStdOut(const QString& text);
    QIcon metaIcon(const QString& typeName) const;
    // The project's life cycle (MainWindowProject.cpp).
    void createProjectParts();
    void connectProject(const QSharedPointer<ProjectFile>& project);
    void setUpAddedObjects(BaseObject* parent, QSharedPointer<BaseObject> child);
    void clearRemovedLogs(BaseObject* parent, QSharedPointer<BaseObject> child);
    void tearDownRemovedObjects(BaseObject* parent, QSharedPointer<BaseObject> child);
    void openFileAsLoaded(const QSharedPointer<ProjectFile>& file);
    void openOldProject(const QString& path);
    void exitRequested();
    bool refuseWhileBuilding(const char* text);
    void createBuilder();
    // Shows a floating tool panel; the first time over the middle of the
    // window, afterwards where the user left it.
    void showPanel(QDockWidget* panel);

    MetaLibrary* m_MetaLibrary = nullptr;
    QTabWidget* m_EditorTabs = nullptr;
    EditorTabs* m_DocumentTabs = nullptr;
    ProblemLog* m_ProblemLog = nullptr;
    SimulationHost* m_Host = nullptr;

    SettingsMain m_SettingsMain;
    SettingsToolchain m_SettingsToolchain;
    SettingsProgrammer m_SettingsProgrammer;
    SettingsConverter m_SettingsConverter;
    SettingsTarget m_SettingsTarget;
    SettingsTemplate m_SettingsTemplate;

    bool m_SimulationRebuildForced = false;
    ScreenProjectBrowser* m_ProjectBrowser = nullptr;
    LibraryBrowser* m_LibraryBrowser = nullptr;
    ExtendedPropertyBrowser* m_PropertyBrowser = nullptr;
    QSet<QUuid> m_OpenedFiles;
    bool m_NoOpenedFilesRecorded = false;
    QComboBox* m_OutputSelector = nullptr;
    QTextEdit* m_SimulationOutput = nullptr;
    QTextEdit* m_BuildOutput = nullptr;

    QToolBar* m_EmulatorToolBar = nullptr;
    QToolBar* m_ToolchainToolBar = nullptr;
    QMenu* m_NewMenu = nullptr;
    QAction* m_NewMenuAction = nullptr;
    QToolButton* m_NewButton = nullptr;
    QAction* m_AddAction = nullptr;
    QAction* m_SimulationAction = nullptr;
    QAction* m_SaveAllAction = nullptr;
    QAction* m_SaveAction = nullptr;
    QAction* m_CloseAction = nullptr;
    QAction* m_UndoAction = nullptr;
    QAction* m_RedoAction = nullptr;
    QAction* m_BuildExecutableAction = nullptr;
    QAction* m_BuildUploadAction = nullptr;
    QAction* m_ApplicationLogicAction = nullptr;
    EditActions* m_EditActions = nullptr;
    UndoFollower* m_UndoFollower = nullptr;
    QMenu* m_BuildMenu = nullptr;
    QComboBox* m_BuildTargetCombo = nullptr;
    QComboBox* m_ToolchainCombo = nullptr;
    QComboBox* m_ProgrammerCombo = nullptr;

    QProgressBar* m_BuildProgressBar = nullptr;
    ProjectBuilder* m_Builder = nullptr;
    QSettings* m_Settings = nullptr;
    QStringList m_RecentProjects;
    QList<QAction*> m_RecentActions;
    QProgressBar* m_HandleGauge = nullptr;
    QProgressBar* m_RamDlGauge = nullptr;
    QProgressBar* m_RamGGauge = nullptr;
    QLabel* m_CompileStatusIcon = nullptr;
    QProgressBar* m_CompileProgressBar = nullptr;
    QLabel* m_RenderIndicator = nullptr;
    QPixmap m_RenderFrames[4];
    int m_RenderFrame = 0;
    QDialog* m_ConvertingDialog = nullptr;
    DlgNewProject* m_NewProjectDialog = nullptr;
    ObjectCreation* m_ObjectCreation = nullptr;
    ProjectBrowserCommands* m_BrowserCommands = nullptr;
    DlgFindReplace* m_FindReplace = nullptr;
    DlgGenerateClassId* m_GenerateClassId = nullptr;
    // The panel's actions; the code editor's search drives them.
    QAction* m_FindNextAction = nullptr;
    QAction* m_FindPreviousAction = nullptr;
    QAction* m_ReplaceOneAction = nullptr;
    QAction* m_ReplaceAllAction = nullptr;

    Inspector* m_Inspector = nullptr;
    EclipseExport* m_EclipseExport = nullptr;
    MsvcExport* m_MsvcExport = nullptr;
    EclipseLauncher* m_EclipseLauncher = nullptr;

    QString m_ProjectPath;
    QString m_LocalBuildTarget;
    QString m_LocalToolchain;
    QString m_LocalProgrammer;
    QTimer m_LocalStateTimer;
    // The project the pending save belongs to, so that a switch never writes
    // one project's state into another's file.
    QString m_LocalStatePendingFor;
    QSharedPointer<ProjectFile> m_Project;
    QSharedPointer<ProjectFile> m_CurrentFile;
    // The code editor of the current file, if any, and what keeps Save in
    // step with it and with the file's undo stack.
    QPointer<SourceEditor> m_CurrentFileEditor;
    QList<QMetaObject::Connection> m_SaveFollowers;
    QSet<QDockWidget*> m_PlacedPanels;
    QSharedPointer<ProjectFile> m_CurrentTabFile;
    std::unique_ptr<SourceStubEditor> m_StubEditor;
    SourceSink* m_SourceSink = nullptr;
    SourceManager* m_SourceManager = nullptr;
    ProjectCloser* m_Closer = nullptr;
    ProjectUpgrade* m_Upgrade = nullptr;
    TargetSwitcher* m_TargetSwitcher = nullptr;
    bool m_BuildRunning = false;
    // Set only for the reopening that follows a conversion of the older format.
    bool m_UpgradeMark = false;
    // The user has already answered for the close that follows (File > Exit).
    bool m_CloseConfirmed = false;
    QString m_EmulatorVersionText = QStringLiteral("QB2XX Emulator Library Not Loaded");
};
