#pragma once

#include "designershell_export.h"

#include <SettingsConverter.h>
#include <SettingsMain.h>
#include <SettingsProgrammer.h>
#include <SettingsTarget.h>
#include <SettingsTemplate.h>
#include <SettingsToolchain.h>

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

class EditorTabs;
class ExtendedPropertyBrowser;
class LibraryBrowser;
class MetaLibrary;
class ProblemLog;
class QAction;
class QComboBox;
class QDialog;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QSettings;
class QTabWidget;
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
    // first, then the new project's local state is read.
    void openProject(const QString& path);
    QString currentProjectPath() const { return m_ProjectPath; }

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
    QSettings* settings() const { return m_Settings; }
    const SettingsMain& settingsMain() const { return m_SettingsMain; }
    const QList<QAction*>& recentActions() const { return m_RecentActions; }
    const QSet<QUuid>& openedFiles() const { return m_OpenedFiles; }
    QString localBuildTarget() const { return m_LocalBuildTarget; }
    QString localToolchain() const { return m_LocalToolchain; }
    QString localProgrammer() const { return m_LocalProgrammer; }
    bool noOpenedFilesRecorded() const { return m_NoOpenedFilesRecorded; }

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

private:
    void createSettings();
    void createEditorTabs();
    void createDocks();
    void createStatusBar();
    void wireHost();
    void createConvertingDialog();
    void initialiseMenus(QDockWidget* project, QDockWidget* library, QDockWidget* properties,
                         QDockWidget* inspector, QDockWidget* errorList, QDockWidget* output);
    void initialiseFileMenu(const QString& projectFilter);
    void addNewEntry(const QString& text, const QString& typeName, const QString& filter);
    void initialiseSourceTemplates(QMenu* menu);
    void initialiseExport(QMenu* fileMenu, QAction* exportPosition);
    void initialiseToolbars();
    void onBuildStatus(uint status);
    void onDisplayList(const quint32* words);
    void onStdOut(const QString& text);
    QIcon metaIcon(const QString& typeName) const;
    void notAvailable(const QString& what);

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
    QList<QAction*> m_InsertTemplateActions;
    QMenu* m_BuildMenu = nullptr;
    QComboBox* m_BuildTargetCombo = nullptr;
    QComboBox* m_ToolchainCombo = nullptr;
    QComboBox* m_ProgrammerCombo = nullptr;

    QProgressBar* m_BuildProgressBar = nullptr;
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

    QString m_ProjectPath;
    QString m_LocalBuildTarget;
    QString m_LocalToolchain;
    QString m_LocalProgrammer;
    QTimer m_LocalStateTimer;
    // The project the pending save belongs to, so that a switch never writes
    // one project's state into another's file.
    QString m_LocalStatePendingFor;
    QString m_EmulatorVersionText = QStringLiteral("QB2XX Emulator Library Not Loaded");
};
