/*
 * Builds the designer's main window and joins its parts. The constructor goes in a fixed order,
 * from settings, docks and registered types to the host, the menus, the builder and the wiring of
 * the document tabs, and starts the host last. From then on signals and hooks drive it: host
 * reports feed the problem list, the gauges and the output, selections decide which file Save and
 * Close act on, and the builder asks back for the project's data. Recent projects are kept in
 * QSettings, while each user's state for a project goes into a file beside it, written after a
 * short delay.
 */
#include "MainWindow.h"

#include "SimulationHost.h"
#include "SimPortalHost.h"
#include "ThirdPartyNotices.h"
#include "platform/VersionInfo.h"

#include <ProjectFile.h>
#include <ProjectFileSignals.h>
#include <SourceManager.h>
#include "HostSourceSink.h"
#include "SourceStubEditor.h"
#include "TargetSwitcher.h"

#include <ActorDocument.h>
#include <CodeTemplates.h>
#include <EditActions.h>
#include <EditorTabs.h>
#include <UndoFollower.h>
#include <SourceEditor.h>
#include <LivePreview.h>
#include <ApplicationDocument.h>
#include <DlgFindReplace.h>
#include <DlgGenerateClassId.h>
#include <DlgNewProject.h>
#include <EclipseExport.h>
#include <EclipseLauncher.h>
#include <ExtendedPropertyBrowser.h>
#include <Inspector.h>
#include <LibraryBrowser.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <ObjectCreation.h>
#include <MsvcExport.h>
#include <ProblemLog.h>
#include <ActionButton.h>
#include <ProjectBuilder.h>
#include <ProjectBrowserCommands.h>
#include <Prompt.h>
#include <ScreenProjectBrowser.h>
#include <SourceFile.h>
#include <WidgetDocument.h>
#include <WorkcoreMetaObjects.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDockWidget>
#include <QDomDocument>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Used by addRecentProject, replaceRecentProject and updateRecentProjectsMenu, which all work on
// the same stored list, newest first.
const QString kRecentKey = QStringLiteral("MainWindow/RecentProjects");
// Bounds the list in addRecentProject and also sets how many menu actions initialiseFileMenu
// makes. updateRecentProjectsMenu indexes those actions up to this count, so both uses have to
// agree.
constexpr int kRecentCount = 10;

void setGauge(QProgressBar* gauge, int value, int maximum)
{
    // The maximum first: a value above the old maximum would be ignored.
    gauge->setMaximum(maximum);
    gauge->setValue(value);
}

// The maximum is only a starting value: callers pass 1 where the real total arrives later from the
// host through setGauge, and 2048 for RAM_DL, whose size does not change.
QProgressBar* makeGauge(QWidget* parent, const QString& name, int maximum, int maxHeight)
{
    auto* gauge = new QProgressBar(parent);
    gauge->setObjectName(name);
    gauge->setRange(0, maximum);
    gauge->setValue(0);
    gauge->setMinimumSize(60, 8);
    gauge->setMaximumSize(120, maxHeight);
    return gauge;
}

} // namespace

// Later steps dereference what earlier ones made, so they cannot be swapped freely: the docks need
// the settings, the library and the problem log, the menus need the registered types, the edit
// actions and the browser commands, and the builder needs the output view from the docks.
MainWindow::MainWindow(SimulationHost* host, QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/ixa-puzzle-16.png")));
    setWindowTitle(windowTitleText());
    statusBar()->showMessage(tr("Initialising"));

    setTabPosition(Qt::LeftDockWidgetArea, QTabWidget::West);
    setTabPosition(Qt::RightDockWidgetArea, QTabWidget::East);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    // Made without a parent, so the destructor has to see to it. It must exist before the
    // converter settings are loaded, because they are handed the library.
    m_MetaLibrary = new MetaLibrary();

    // The main settings have to be loaded before createSettings, which reads PortableSettings to
    // choose where the window's own QSettings are kept.
    m_SettingsMain.load();
    m_SettingsToolchain.load();
    m_SettingsProgrammer.load();
    m_SettingsConverter.load(m_MetaLibrary);
    m_SettingsTarget.load();
    m_SettingsTemplate.load();

    createSettings();

    m_BuildProgressBar = new QProgressBar(this);
    m_BuildProgressBar->setMinimumSize(60, 8);
    m_BuildProgressBar->setMaximumSize(120, 17);
    m_BuildProgressBar->hide();
    statusBar()->addPermanentWidget(m_BuildProgressBar);

    createEditorTabs();
    m_ProblemLog = new ProblemLog(this);
    createDocks();

    // Types are registered before the menus are built: addNewEntry leaves out a type the library
    // does not know, and the New menu is filled only once.
    registerWorkcoreMetaObjects(m_MetaLibrary);
    LogicDocument::registerMetaObjects(m_MetaLibrary);
    SourceFile::registerMetaObjects(m_MetaLibrary);
    ActorDocument::registerMetaObjects(m_MetaLibrary);
    WidgetDocument::registerMetaObjects(m_MetaLibrary);
    ApplicationDocument::registerMetaObjects(m_MetaLibrary);

    // A host passed in by the caller is taken over, since setParent makes the window delete it.
    // Further down, the live preview gets a portal only when the host is a SimPortalHost; with
    // another kind of host that step is skipped.
    m_Host = host ? host : SimulationHost::createDefault(this);
    m_Host->setParent(this);
    connect(m_Host, &SimulationHost::emulatorVersion, this, &MainWindow::setEmulatorVersion);

    createStatusBar();
    wireHost();
    createConvertingDialog();

    m_NewProjectDialog = new DlgNewProject(m_MetaLibrary, &m_SettingsTarget, m_Settings, this);
    // The dialog asks through these hooks at the moment it needs an answer, so it sees the project
    // that is open then and not the state at construction.
    m_NewProjectDialog->currentProject = [this] { return m_ProjectPath; };
    m_NewProjectDialog->confirmSaveAll = [this] { return confirmSaveAll(); };
    // The record of opened files still belongs to the project before, so it is cleared first; then
    // the new project is listed as recent and opened like any other.
    m_NewProjectDialog->projectCreated = [this](const QString& projectFile) {
        resetLocalState();
        addRecentProject(projectFile);
        openProject(projectFile);
    };
    m_ObjectCreation = new ObjectCreation(m_MetaLibrary, &m_SettingsConverter, this);
    m_BrowserCommands = new ProjectBrowserCommands(m_MetaLibrary, this);
    m_BrowserCommands->setHiddenTypes(m_SettingsMain.HiddenTypes);
    m_BrowserCommands->sourceManager = [this] { return m_SourceManager; };

    // createDocks does not keep its dock pointers, so the docks are found again by object name. A
    // name changed there but not here leaves a null entry, and initialiseMenus dereferences these
    // pointers without a check.
    QDockWidget* dock[6] = {};
    for (QDockWidget* widget : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = widget->objectName();
        if (name == QLatin1String("ProjectDock"))
            dock[0] = widget;
        else if (name == QLatin1String("LibraryDock"))
            dock[1] = widget;
        else if (name == QLatin1String("PropertiesDock"))
            dock[2] = widget;
        else if (name == QLatin1String("InspectorDock"))
            dock[3] = widget;
        else if (name == QLatin1String("ProblemLogDock"))
            dock[4] = widget;
        else if (name == QLatin1String("OutputDock"))
            dock[5] = widget;
    }
    // createDocks left this dock empty, because the inspector listens to the host and the host did
    // not exist at that time.
    createInspector(dock[3]);
    // The document tabs of the open project; the edit actions act on the
    // current one.
    m_DocumentTabs = new EditorTabs(m_EditorTabs, m_MetaLibrary, this);
    // The edit actions come before the menus, which place them, and before the dialogs, which hand
    // four of them to the find panel.
    initialiseEditActions();
    initialiseMenus(dock[0], dock[1], dock[2], dock[3], dock[4], dock[5]);
    initialiseDialogs();
    createProjectParts();
    createBuilder();

    // The live preview follows the current one of the document tabs.
    if (auto* portalHost = qobject_cast<SimPortalHost*>(m_Host))
        m_DocumentTabs->setSimPortal(portalHost->portal());
    m_DocumentTabs->setPropertyBrowser(m_PropertyBrowser);
    m_DocumentTabs->setProblemLog(m_ProblemLog);
    m_DocumentTabs->preview()->setLibraryBrowser(m_LibraryBrowser);
    m_DocumentTabs->preview()->setHiddenTypes(m_SettingsMain.HiddenTypes);
    // An address inside m_SettingsConverter is passed, so that member has to stay in place for as
    // long as the preview uses the table.
    m_DocumentTabs->preview()->setConverters(&m_SettingsConverter.convertersByMetaType);
    m_DocumentTabs->preview()->setEmulatorControls(m_EmulatorToolBar, m_SimulationAction, this);
    m_DocumentTabs->preview()->setOutputSelector(m_OutputSelector);
    // One signal moves two things together: the current document and the source that Undo and Redo
    // work on. Setting only one of them would let the undo actions follow another tab than the one
    // in front.
    connect(m_DocumentTabs, &EditorTabs::tabSwitched, this,
        [this](QSharedPointer<ProjectFile> file, QUndoStack* undoStack, SourceEditor* codeEditor) {
            setCurrentDocument(file);
            setUndoSource(undoStack, codeEditor);
        });
    connect(m_DocumentTabs, &EditorTabs::editActionsNeedUpdate, m_EditActions, &EditActions::updateEditActions);
    // A selection in a graph or canvas makes Save and Close follow the tab's
    // file again.
    connect(m_DocumentTabs, &EditorTabs::editorSelectionChanged, this, [this] { setCurrentFile(m_CurrentTabFile); });
    connect(m_DocumentTabs, &EditorTabs::editorSelectionChanged, m_EditActions, &EditActions::updateEditActions);
    connect(m_DocumentTabs, &EditorTabs::codeEditorContextMenu, m_EditActions, &EditActions::addContextInsertMenu);
    connect(m_DocumentTabs, &EditorTabs::sourceModified, this, &MainWindow::setFileModified);
    connect(m_EditorTabs, &QTabWidget::tabCloseRequested, this, &MainWindow::tabWindowCloseReq);

    // Double-clicking a node or widget connects a method: its stub is
    // written into the code editor of the source it lands in.
    m_StubEditor = std::make_unique<SourceStubEditor>([this](SourceEditor* editor) {
        // An editor that is not one of the tabs gives -1, and the current tab then stays in front.
        const int index = m_EditorTabs->indexOf(editor);
        if (index >= 0)
            m_EditorTabs->setCurrentIndex(index);
    });
    // Tells the object creation where a method stub for this source is to be written. A single
    // stub editor serves all sources and is pointed at the right code editor on each call, so the
    // result stays owned by the window and an earlier result follows the newest call. Null means
    // that the source has no editor.
    m_ObjectCreation->stubEditor = [this](QSharedPointer<BaseObject> source) -> MethodStubEditor* {
        SourceEditor* editor = m_DocumentTabs->sourceEditor(source);
        if (!editor)
            return nullptr;
        m_StubEditor->setEditor(editor);
        return m_StubEditor.get();
    };
    connect(m_DocumentTabs, &EditorTabs::connectMethodRequested, m_ObjectCreation, &ObjectCreation::connectMethod);
    connect(m_ProjectBrowser, &QTreeWidget::itemSelectionChanged, this, [this] {
        // An empty selection still goes to the preview and refreshes the edit actions, but the
        // current file is left as it was, so clearing the selection does not change what Save and
        // Close act on.
        const QList<QSharedPointer<BaseObject>> selection = m_ProjectBrowser->selectedObjects();
        m_DocumentTabs->preview()->showSelection(selection, m_DocumentTabs->currentLogicEditor());
        // Save and Close act on what was selected: a file, or the file that
        // holds the selected object.
        if (!selection.isEmpty()) {
            // Only the first selected object counts. If it is not a file itself, its root proxy is
            // tried; if that is no project file either, the cast gives null and setCurrentFile
            // receives null.
            QSharedPointer<ProjectFile> file = selection.first().dynamicCast<ProjectFile>();
            if (!file)
                file = selection.first()->getRootProxy().dynamicCast<ProjectFile>();
            setCurrentFile(file);
        }
        m_EditActions->updateEditActions();
    });
    // Double-clicking a file that is open already brings its tab to the front.
    connect(m_ProjectBrowser, &ObjectBrowser::objectDoubleClicked, this, &MainWindow::slotFocusObjectTab);

    // No project yet.
    m_NewMenuAction->setVisible(false);
    m_AddAction->setVisible(false);
    m_SaveAction->setVisible(false);
    m_SaveAllAction->setVisible(false);
    m_NewButton->setEnabled(false);

    // Single shot, so that each call of localStateChanged restarts the wait and a burst of changes
    // ends in one write.
    m_LocalStateTimer.setSingleShot(true);
    m_LocalStateTimer.setInterval(500);
    connect(&m_LocalStateTimer, &QTimer::timeout, this, &MainWindow::maybeSaveLocalState);

    m_EditActions->updateEditActions();
    // Started after the log, the gauges and the inspector have been connected, so that what the
    // host reports from here on finds its receivers.
    m_Host->start();
    statusBar()->showMessage(tr("Ready"));
}

MainWindow::~MainWindow()
{
    // The project goes before the parts that follow it.
    delete m_SourceManager;
    // The sourceManager hook of the browser commands returns this member and lives on until the
    // child objects are deleted, so it must not keep pointing at the deleted manager.
    m_SourceManager = nullptr;
    // Disconnected before the reference is dropped, so that signals sent while the project goes
    // down do not reach a window that is being destroyed.
    if (m_Project)
        QObject::disconnect(m_Project->getSignals(), nullptr, this, nullptr);
    m_Project.reset();
    m_CurrentFile.reset();
    delete m_SourceSink;
    // The base class deletes the child widgets after this body has ended, and several of them were
    // built with this library. Deleting it directly here would leave them with a dangling pointer.
    m_MetaLibrary->deleteLater();
}

// ---------------------------------------------------------------- building

void MainWindow::createSettings()
{
    // Portable settings live in an ini file in the folder named by KRO30_DIR. The file name is
    // appended as it is, so the variable's value has to end with a path separator. Otherwise
    // QSettings uses the platform's usual place under the organisation and application names,
    // which have to be set before the window is built.
    if (m_SettingsMain.PortableSettings)
        m_Settings = new QSettings(
            qEnvironmentVariable("KRO30_DIR") + QStringLiteral("Loomwright.ini"), QSettings::IniFormat, this);
    else
        m_Settings = new QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName(), this);
}

// Makes only the bare tab widget. The EditorTabs object built later in the constructor works on
// it, and a click on a tab's close button is wired there to tabWindowCloseReq.
void MainWindow::createEditorTabs()
{
    m_EditorTabs = new QTabWidget(this);
    m_EditorTabs->setTabsClosable(true);
    m_EditorTabs->setMovable(true);
    m_EditorTabs->setDocumentMode(true);
    setCentralWidget(m_EditorTabs);
}

// The object names given here are a contract with the constructor, which finds the docks by them.
// All docks are made whatever the settings say; a disabled inspector is only closed, because its
// dock is still passed on to createInspector and initialiseMenus.
void MainWindow::createDocks()
{
    auto makeDock = [this](const QString& name, const QString& title, Qt::DockWidgetAreas areas,
                        Qt::DockWidgetArea area, QWidget* widget) {
        auto* dock = new QDockWidget(title, this);
        dock->setObjectName(name);
        dock->setAllowedAreas(areas);
        // The inspector's dock passes null here and gets its widget later, from createInspector.
        if (widget)
            dock->setWidget(widget);
        addDockWidget(area, dock);
        return dock;
    };

    QDockWidget* errors = makeDock(QStringLiteral("ProblemLogDock"), QStringLiteral("Error List"),
        Qt::BottomDockWidgetArea, Qt::BottomDockWidgetArea, m_ProblemLog);
    QDockWidget* inspector = makeDock(QStringLiteral("InspectorDock"), QStringLiteral("Inspector"),
        Qt::BottomDockWidgetArea, Qt::BottomDockWidgetArea, nullptr);
    tabifyDockWidget(errors, inspector);
    // Docks put into one tab group cover each other, so the error list is raised to be the one in
    // view.
    errors->raise();
    if (!m_SettingsMain.EnableInspector)
        inspector->close();

    auto* output = new QWidget(this);
    auto* outputLayout = new QVBoxLayout(output);
    outputLayout->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout();
    auto* clear = new QPushButton(tr("Clear"), output);
    m_OutputSelector = new QComboBox(output);
    // The order is fixed by the code that uses it: index 0 is the simulation output and 1 the
    // build output, here, in the Clear button and in the builder's lock hook.
    m_OutputSelector->addItems({QStringLiteral("Simulation"), QStringLiteral("Build")});
    row->addWidget(clear);
    row->addStretch();
    row->addWidget(m_OutputSelector);
    outputLayout->addLayout(row);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_SimulationOutput = new QTextEdit(output);
    m_SimulationOutput->setObjectName(QStringLiteral("simulationOutput"));
    m_BuildOutput = new QTextEdit(output);
    for (QTextEdit* view : {m_SimulationOutput, m_BuildOutput}) {
        view->setReadOnly(true);
        view->setFont(mono);
        outputLayout->addWidget(view);
    }
    // Matches the selector, which stands at index 0. The items were added before the selector's
    // signal was connected, so the first state has to be set by hand.
    m_BuildOutput->hide();
    // Clears just the view that the selector shows; the text of the other one is kept.
    connect(clear, &QPushButton::clicked, this,
        [this] { (m_OutputSelector->currentIndex() == 0 ? m_SimulationOutput : m_BuildOutput)->clear(); });
    connect(m_OutputSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_SimulationOutput->hide();
        m_BuildOutput->hide();
        if (index == 0)
            m_SimulationOutput->show();
        else if (index == 1)
            m_BuildOutput->show();
    });
    QDockWidget* outputDock = makeDock(QStringLiteral("OutputDock"), QStringLiteral("Output"), Qt::BottomDockWidgetArea,
        Qt::BottomDockWidgetArea, output);
    Q_UNUSED(outputDock);

    m_LibraryBrowser = new LibraryBrowser(m_MetaLibrary, this);
    // The filter holds its own copy of the set, so a later change of HiddenTypes does not reach
    // the library browser.
    const QSet<QString> hidden = m_SettingsMain.HiddenTypes;
    m_LibraryBrowser->setGroupFilter(
        [hidden](const QString& name, const MetaObject*) { return !hidden.contains(name); });
    makeDock(QStringLiteral("LibraryDock"), tr("Library"), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
        Qt::RightDockWidgetArea, m_LibraryBrowser);
    m_PropertyBrowser = new ExtendedPropertyBrowser(m_MetaLibrary, this);
    makeDock(QStringLiteral("PropertiesDock"), tr("Properties"), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
        Qt::RightDockWidgetArea, m_PropertyBrowser);
    m_ProjectBrowser = new ScreenProjectBrowser(m_MetaLibrary, this);
    makeDock(QStringLiteral("ProjectDock"), tr("Project"), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
        Qt::LeftDockWidgetArea, m_ProjectBrowser);
    // Lets a rename in the project tree reach the tab titles, which are matched by their text.
    m_ProjectBrowser->renameHook
        = [this](const QString& oldName, const QString& newName) { renameTabTitle(oldName, newName); };

    // The prefix keeps the library's entries apart from those of the simulation, which use
    // SimPortal::, so that clearing one source does not remove entries of the other. Adding and
    // clearing have to use the same prefix.
    connect(
        m_MetaLibrary, &MetaLibrary::log, this, [this](const QString& source, ErrorType type, const QString& message) {
            m_ProblemLog->add(type, QStringLiteral("MetaLibrary::") + source, message);
        });
    connect(m_MetaLibrary, &MetaLibrary::clearLog, this,
        [this](const QString& source) { m_ProblemLog->clear(QStringLiteral("MetaLibrary::") + source); });
}

// Has to run before wireHost, which connects host signals to the gauges made here. The handle
// gauge exists only with its setting on, so wireHost tests that pointer before connecting.
void MainWindow::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->addPermanentWidget(new QLabel(QStringLiteral("  "), this));
    if (m_SettingsMain.ShowBitmapHandleUsage) {
        bar->addPermanentWidget(new QLabel(tr("BITMAP_HANDLE: "), this));
        m_HandleGauge = makeGauge(this, QStringLiteral("handleGauge"), 1, 19);
        bar->addPermanentWidget(m_HandleGauge);
        bar->addPermanentWidget(new QLabel(QStringLiteral("  "), this));
    }
    bar->addPermanentWidget(new QLabel(tr("RAM_DL: "), this));
    // 2048 is also the number of words onDisplayList looks through, so a full gauge stands for a
    // list that fills all of them.
    m_RamDlGauge = makeGauge(this, QStringLiteral("ramDlGauge"), 2048, 19);
    bar->addPermanentWidget(m_RamDlGauge);
    bar->addPermanentWidget(new QLabel(QStringLiteral("  "), this));
    bar->addPermanentWidget(new QLabel(tr("RAM_G: "), this));
    // The real total comes with the host's gpuAllocTotals signal; until then the maximum of 1
    // keeps the gauge at zero. A maximum of 0 would make Qt show a busy indicator instead.
    m_RamGGauge = makeGauge(this, QStringLiteral("ramGGauge"), 1, 19);
    bar->addPermanentWidget(m_RamGGauge);
    bar->addPermanentWidget(new QLabel(QStringLiteral("  "), this));
    m_CompileStatusIcon = new QLabel(this);
    m_CompileStatusIcon->setObjectName(QStringLiteral("compileStatusIcon"));
    bar->addPermanentWidget(m_CompileStatusIcon);
    bar->addPermanentWidget(new QLabel(QStringLiteral("C compilation"), this));
    m_CompileProgressBar = new QProgressBar(this);
    m_CompileProgressBar->setObjectName(QStringLiteral("compileProgressBar"));
    m_CompileProgressBar->setMinimumSize(60, 8);
    m_CompileProgressBar->setMaximumSize(60, 19);
    m_CompileProgressBar->setEnabled(false);
    bar->addPermanentWidget(m_CompileProgressBar);
    bar->addPermanentWidget(new QLabel(QStringLiteral("  "), this));
    m_RenderIndicator = new QLabel(this);
    m_RenderIndicator->setObjectName(QStringLiteral("renderIndicator"));
    m_RenderIndicator->setFixedSize(16, 16);
    bar->addPermanentWidget(m_RenderIndicator);
    bar->addPermanentWidget(new QLabel(QStringLiteral("Render"), this));
    const char* frames[4]
        = {":/icons/frame-a.png", ":/icons/frame-b.png", ":/icons/frame-c.png", ":/icons/frame-d.png"};
    // Loaded once here, because the render indicator switches picture with each graphics signal.
    for (int i = 0; i < 4; ++i)
        m_RenderFrames[i] = QIcon(QLatin1String(frames[i])).pixmap(16, 16);
}

// Connects the host's reports to the window. Log sources get the prefix SimPortal:: in the problem
// list, and the handlers with a count and a total go through setGauge, since the total can change
// from one report to the next.
void MainWindow::wireHost()
{
    SimulationHost* host = m_Host;
    connect(host, &SimulationHost::log, this, [this](const QString& source, ErrorType type, const QString& message) {
        m_ProblemLog->add(type, QStringLiteral("SimPortal::") + source, message);
    });
    // beginLog and endLog work as a pair: the first marks the source's entries and the second
    // removes what is marked, whatever source endLog names.
    connect(host, &SimulationHost::beginLog, this,
        [this](const QString& source) { m_ProblemLog->markClear(QStringLiteral("SimPortal::") + source); });
    connect(host, &SimulationHost::endLog, this, [this](const QString&) { m_ProblemLog->clearMarked(); });
    connect(host, &SimulationHost::clearLog, this,
        [this](const QString& source) { m_ProblemLog->clear(QStringLiteral("SimPortal::") + source); });
    connect(host, &SimulationHost::buildStatus, this, &MainWindow::onBuildStatus);
    connect(host, &SimulationHost::buildProgress, this,
        [this](int complete, int total) { setGauge(m_CompileProgressBar, complete, total); });
    if (m_HandleGauge)
        connect(host, &SimulationHost::handleTotals, this,
            [this](int used, int total) { setGauge(m_HandleGauge, used, total); });
    connect(host, &SimulationHost::gpuAllocTotals, this,
        [this](int used, int total) { setGauge(m_RamGGauge, used, total); });
    // Only the words matter for the gauge, so the signal's first argument is dropped.
    connect(host, &SimulationHost::displayList, this, [this](quint16, const quint32* words) { onDisplayList(words); });
    // The picture itself is not used here. Each signal moves the indicator one step through its
    // four frames, 0, 1, 2, 3 and back to 0, so it turns as long as new pictures arrive.
    connect(host, &SimulationHost::graphics, this, [this](const QPixmap&, bool, bool) {
        m_RenderIndicator->setPixmap(m_RenderFrames[m_RenderFrame]);
        m_RenderFrame = (m_RenderFrame + 1) % 4;
    });
    connect(host, &SimulationHost::stdOut, this, &MainWindow::onStdOut);
}

// The dialog is made once and stays hidden until convertingResources shows it. That method finds
// the label and the bar by their object names, so the names must be the same in both places. Being
// application modal, it blocks input to the other windows while it is visible.
void MainWindow::createConvertingDialog()
{
    m_ConvertingDialog = new QDialog(this);
    m_ConvertingDialog->setObjectName(QStringLiteral("ConvertingDialog"));
    m_ConvertingDialog->setWindowModality(Qt::ApplicationModal);
    m_ConvertingDialog->setWindowTitle(tr("Converting Resources"));
    // Without a close button in its title bar the dialog is left for convertingResources to hide
    // when nothing remains.
    m_ConvertingDialog->setWindowFlags(
        m_ConvertingDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(m_ConvertingDialog);
    auto* label = new QLabel(m_ConvertingDialog);
    label->setObjectName(QStringLiteral("ConvertingLabel"));
    layout->addWidget(label);
    auto* progress = new QProgressBar(m_ConvertingDialog);
    progress->setObjectName(QStringLiteral("ConvertingProgress"));
    progress->setValue(0);
    layout->addWidget(progress);
    m_ConvertingDialog->hide();
}

// Called with the number of resources still to do; 0 ends the run, hides the dialog and sets the
// bar back to zero. The total is not known in advance, so it is worked out from what is done and
// what remains.
void MainWindow::convertingResources(const QString& file, int remaining)
{
    auto* label = m_ConvertingDialog->findChild<QLabel*>(QStringLiteral("ConvertingLabel"));
    auto* progress = m_ConvertingDialog->findChild<QProgressBar*>(QStringLiteral("ConvertingProgress"));
    if (remaining == 0) {
        m_ConvertingDialog->hide();
        progress->setValue(0);
        statusBar()->showMessage(tr("Ready"));
        return;
    }
    // The number is filled in before the file name. A name that itself contains something like %1
    // is therefore not changed by the other replacement.
    const QString text = file.isEmpty() ? tr("Converting... %1 remaining resource(s)").arg(remaining)
                                        : tr("Converting %2, %1 remaining resource(s)").arg(remaining).arg(file);
    label->setText(text);
    statusBar()->showMessage(text);
    int value = 0;
    // A hidden dialog means that a new run begins, at value 0; each further call counts one more
    // as done. With 5 remaining the bar shows 0 of 5, then with 4 remaining 1 of 5. If work was
    // added and 6 remain next, it shows 2 of 8.
    if (!m_ConvertingDialog->isVisible()) {
        m_ConvertingDialog->show();
    } else {
        value = progress->value() + 1;
    }
    setGauge(progress, value, value + remaining);
}

// Shows the state of the simulation's C compilation and retries a failed one once. Status 0 gives
// the tick, 1 the running arrows and 3 the exclamation mark; any other value counts as failed.
void MainWindow::onBuildStatus(uint status)
{
    QString icon;
    switch (status) {
    case 0:
        icon = QStringLiteral(":/icons/tick.png");
        m_CompileProgressBar->setEnabled(false);
        m_SimulationRebuildForced = false;
        break;
    case 1:
        m_CompileStatusIcon->setPixmap(QIcon(QStringLiteral(":/icons/arrow-circle-double.png")).pixmap(32, 32));
        m_CompileStatusIcon->setProperty("statusIcon", QStringLiteral(":/icons/arrow-circle-double.png"));
        m_CompileProgressBar->setEnabled(true);
        // Leaves without touching m_SimulationRebuildForced: the rebuild that was forced reports
        // this status too, and clearing the flag here would force another one after each failure.
        return;
    case 3:
        icon = QStringLiteral(":/icons/exclamation.png");
        m_CompileProgressBar->setEnabled(false);
        m_SimulationRebuildForced = false;
        break;
    default:
        icon = QStringLiteral(":/icons/cross-circle.png");
        m_CompileProgressBar->setEnabled(false);
        // The flag stops an endless loop. A failure, a running status and a second failure call
        // forceBuild once; the second failure only shows the cross. A later status of 0 or 3
        // clears the flag, and the next failure may force a rebuild again.
        if (!m_SimulationRebuildForced) {
            m_SimulationRebuildForced = true;
            m_Host->forceBuild();
        }
        break;
    }
    m_CompileStatusIcon->setPixmap(QIcon(icon).pixmap(32, 32));
    // The icon's resource path, for whoever reads the status bar back.
    m_CompileStatusIcon->setProperty("statusIcon", icon);
}

// Measures how full the display list is by looking for the first zero word. The pointer may be
// null; otherwise it has to reach 2048 words unless a zero comes earlier.
void MainWindow::onDisplayList(const quint32* words)
{
    if (!words)
        return;
    for (int i = 0; i < 2048; ++i) {
        // The index of the zero word equals the number of words before it: a zero at index 300
        // shows 300 of 2048. If there is no zero word, the gauge keeps its last value.
        if (words[i] == 0) {
            setGauge(m_RamDlGauge, i, 2048);
            return;
        }
    }
}

// Appends at the end of the output wherever the user has put the cursor. textCursor returns a
// copy, so the view follows only after setTextCursor, and ensureCursorVisible then scrolls to the
// new text.
void MainWindow::onStdOut(const QString& text)
{
    QTextCursor cursor = m_SimulationOutput->textCursor();
    // Character 12 is the form feed; when it arrives alone, a horizontal rule divides the output.
    if (text == QString(QChar(12))) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertHtml(QStringLiteral("<hr><br>"));
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    cursor.movePosition(QTextCursor::End);
    m_SimulationOutput->setTextCursor(cursor);
    m_SimulationOutput->ensureCursorVisible();
}

// A type the library does not know gives an empty icon, which a menu entry shows as no picture.
QIcon MainWindow::metaIcon(const QString& typeName) const
{
    auto meta = m_MetaLibrary->get(typeName);
    return meta ? meta->icon : QIcon();
}

// ---------------------------------------------------------------- build

void MainWindow::createBuilder()
{
    m_Builder = new ProjectBuilder(&m_SettingsToolchain, &m_SettingsProgrammer, m_ProblemLog, this, this);
    m_BuildOutput->setObjectName(QStringLiteral("buildOutput"));
    m_Builder->setOutputView(m_BuildOutput);
    m_Builder->setProgressBar(m_BuildProgressBar);
    // The builder reads the window only through these hooks. They are run when it asks, so it gets
    // the project, the target and the programmer chosen at that time.
    BuildHooks hooks;
    hooks.request = [this] { return buildRequest(); };
    hooks.toolchainName = [this] { return m_LocalToolchain; };
    hooks.programmerIndex = [this] { return m_ProgrammerCombo->currentIndex(); };
    hooks.buildTargetText = [this] { return m_BuildTargetCombo->currentText(); };
    hooks.toolchainText = [this] { return m_ToolchainCombo->currentText(); };
    // Called with true when a build begins and with false when it ends. The start brings the build
    // output to the front; the end leaves it there, so the result stays readable. The toolchain
    // bar, the Build menu and the properties are off in between, so that what is being built does
    // not change under way.
    hooks.lockUserInterface = [this](bool building) {
        if (building)
            m_OutputSelector->setCurrentIndex(1);
        m_ToolchainToolBar->setEnabled(!building);
        m_BuildMenu->setEnabled(!building);
        if (m_PropertyBrowser)
            m_PropertyBrowser->setEnabled(!building);
    };
    hooks.statusMessage = [this](const QString& message) { statusBar()->showMessage(message); };
    m_Builder->setHooks(hooks);
    connect(m_Builder, &ProjectBuilder::buildStatusChanged, this, &MainWindow::buildStatusChanged);
    connect(m_Builder, &ProjectBuilder::buildStatusChanged, this, &MainWindow::setBuildRunning);
}

// False as well before createBuilder has run.
bool MainWindow::isBuilding() const
{
    return m_Builder && m_Builder->isBuilding();
}

// Without an open project the request comes back empty. The check has to stand first, because the
// source manager and the target switcher are used below without a test of their own.
BuildRequest MainWindow::buildRequest() const
{
    BuildRequest request;
    if (m_ProjectPath.isEmpty() || !m_Project)
        return request;
    request.projectFile = m_ProjectPath;
    request.target = m_BuildTargetCombo->currentText();
    request.sources = m_SourceManager->getGeneratedSources();
    request.definitions = m_TargetSwitcher->projectDefinitions();
    request.dataDir = m_SourceManager->getBuildDataDir();
    return request;
}

// ---------------------------------------------------------------- menus

void MainWindow::initialiseEditActions()
{
    // The hooks set here look at m_FindReplace only when they are called, and test it, because
    // initialiseDialogs makes the panel later in the constructor. Until then a search gets the
    // default terms and asking for the panel does nothing.
    m_EditActions = new EditActions(m_DocumentTabs, this);
    m_EditActions->setInsertTemplates(m_SettingsTemplate.insertTemplates);
    m_EditActions->searchTerms = [this] {
        SearchTerms terms;
        if (m_FindReplace) {
            terms.find = m_FindReplace->findText();
            terms.replace = m_FindReplace->replaceText();
            terms.matchCase = m_FindReplace->matchCase();
            terms.changed = m_FindReplace->searchChanged();
        }
        return terms;
    };
    m_EditActions->searchRestarted = [this] {
        if (m_FindReplace)
            m_FindReplace->clearSearchChanged();
    };
    m_EditActions->showSearchPanel = [this](bool replacing) {
        if (!m_FindReplace)
            return;
        // Shown first and then prepared for finding or replacing, so showFor works on a panel that
        // is already placed and visible.
        showPanel(m_FindReplace);
        m_FindReplace->showFor(replacing);
    };
    connect(m_EditActions, &EditActions::searchReport, this,
        [this](const QString& message) { statusBar()->showMessage(message); });
    // The panel's buttons stand for these; outside the menus their
    // shortcuts need the window.
    m_FindNextAction = m_EditActions->action(EditActions::FindNext);
    m_FindPreviousAction = m_EditActions->action(EditActions::FindPrevious);
    m_ReplaceOneAction = m_EditActions->action(EditActions::ReplaceOne);
    m_ReplaceAllAction = m_EditActions->action(EditActions::ReplaceAll);
    for (QAction* action : {m_FindNextAction, m_FindPreviousAction, m_ReplaceOneAction, m_ReplaceAllAction})
        addAction(action);
}

QString MainWindow::readTextFile(const char* variable, const QString& fileName)
{
    return CodeTemplates::readTextFile(this, variable, fileName);
}

// Builds the menu bar from left to right and the toolbars on the way. The edit actions, the object
// creation and the browser commands must exist by now; the find panel and the class ID panel are
// made afterwards, which is why their entries look the pointer up when triggered.
void MainWindow::initialiseMenus(QDockWidget* project, QDockWidget* library, QDockWidget* properties,
    QDockWidget* inspector, QDockWidget* errorList, QDockWidget* output)
{
    initialiseFileMenu(tr("Project Files (*.kro3 *kro)"));

    QMenu* edit = menuBar()->addMenu(tr("Edit"));
    m_UndoAction = edit->addAction(QIcon(QStringLiteral(":/icons/arrow-return-180.png")), tr("Undo"));
    m_UndoAction->setShortcut(QKeySequence::Undo);
    m_UndoAction->setEnabled(false);
    m_RedoAction = edit->addAction(QIcon(QStringLiteral(":/icons/arrow-circle-315.png")), tr("Redo"));
    m_RedoAction->setShortcut(QKeySequence::Redo);
    m_RedoAction->setEnabled(false);
    m_UndoFollower = new UndoFollower(m_UndoAction, m_RedoAction, this);
    connect(m_UndoAction, &QAction::triggered, m_UndoFollower, &UndoFollower::undo);
    connect(m_RedoAction, &QAction::triggered, m_UndoFollower, &UndoFollower::redo);
    edit->addSeparator();
    // The order in this list is the order of the entries in the menu.
    for (EditActions::Id id :
        {EditActions::Cut, EditActions::Copy, EditActions::Paste, EditActions::PasteConnected, EditActions::Delete})
        edit->addAction(m_EditActions->action(id));
    edit->addSeparator();
    edit->addAction(m_EditActions->action(EditActions::SelectAll));
    edit->addSeparator();
    edit->addAction(m_EditActions->action(EditActions::Find));
    edit->addAction(m_EditActions->action(EditActions::Replace));
    edit->addSeparator();
    addActionSubMenu(tr("Insert"), m_EditActions->insertTemplateActions(), m_EditActions->insertMenus(), edit);

    m_BuildMenu = menuBar()->addMenu(tr("Build"));
    m_BuildMenu->setEnabled(false);
    m_BuildExecutableAction
        = new QAction(QIcon(QStringLiteral(":/icons/compile-inv.png")), tr("Build Executable"), this);
    m_BuildUploadAction
        = new QAction(QIcon(QStringLiteral(":/icons/processor.png")), tr("Build and Upload to Hardware"), this);
    // Stands in the middle because the toolbars share actions with the menus: they need the File,
    // Undo and build actions made above. The two build actions belong to the window and appear in
    // both the menu and the toolbar, so enabling one covers both.
    initialiseToolbars();
    m_BuildMenu->addAction(m_BuildExecutableAction);
    m_BuildMenu->addAction(m_BuildUploadAction);
    connect(m_BuildMenu->addAction(tr("Browse to Executable")), &QAction::triggered, this,
        [this] { m_Builder->browseToExecutable(); });
    connect(m_BuildExecutableAction, &QAction::triggered, this, [this] { m_Builder->buildProject(false); });
    connect(m_BuildUploadAction, &QAction::triggered, this, [this] { m_Builder->buildProject(true); });
    // Needs the New menu and the Add action, which the project tree's context menu offers too.
    initialiseProjectBrowserBuildMenu();

    QMenu* tools = menuBar()->addMenu(tr("Tools"));
    connect(
        tools->addAction(tr("Generate Class ID")), &QAction::triggered, this, [this] { showPanel(m_GenerateClassId); });

    QMenu* view = menuBar()->addMenu(tr("View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    view->addAction(project->toggleViewAction());
    view->addAction(library->toggleViewAction());
    view->addAction(properties->toggleViewAction());
    // A disabled inspector has only a closed dock with a label in it, so there is no entry to
    // bring it back.
    if (m_SettingsMain.EnableInspector)
        view->addAction(inspector->toggleViewAction());
    view->addAction(errorList->toggleViewAction());
    view->addAction(output->toggleViewAction());

    QMenu* help = menuBar()->addMenu(tr("Help"));
    connect(help->addAction(tr("User Guide")), &QAction::triggered, this, &MainWindow::manual);
    help->addSeparator();
    connect(help->addAction(tr("About")), &QAction::triggered, this, &MainWindow::about);
    connect(help->addAction(tr("3rd Party")), &QAction::triggered, this, &MainWindow::aboutQt);
}

// Makes the New menu, the document and project commands, the exports and the slots for recent
// projects. It runs first among the menus, so an Export menu placed in the menu bar comes directly
// after File.
void MainWindow::initialiseFileMenu(const QString& projectFilter)
{
    Q_UNUSED(projectFilter);
    QMenu* file = menuBar()->addMenu(tr("File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    m_NewMenu = file->addMenu(tr("New"));
    m_NewMenu->setObjectName(QStringLiteral("NewMenu"));
    m_NewMenuAction = m_NewMenu->menuAction();
    addNewEntry(tr("Logic"), QStringLiteral("_LogicDocument"), QStringLiteral("Logic (*.logic)"));
    addNewEntry(tr("Actor"), QStringLiteral("_ActorDocument"), QStringLiteral("Actor (*.actor)"));
    addNewEntry(tr("Widget"), QStringLiteral("_WidgetDocument"), QStringLiteral("Widget (*.widget)"));
    addNewEntry(tr("Page"), QStringLiteral("_PageDocument"), QStringLiteral("Page (*.page)"));
    // Always made; shown only while its type is known and not hidden (the
    // source manager later hides it while the project has application logic).
    m_ApplicationLogicAction
        = m_NewMenu->addAction(metaIcon(QStringLiteral("_ApplicationDocument")), tr("Application Logic"));
    m_ApplicationLogicAction->setVisible(!m_SettingsMain.HiddenTypes.contains(QStringLiteral("_ApplicationDocument"))
        && m_MetaLibrary->get(QStringLiteral("_ApplicationDocument")));
    connect(m_ApplicationLogicAction, &QAction::triggered, this, [this] {
        // Tested again on triggering, although the entry is hidden for such a type, because other
        // code may change the entry's visibility later.
        if (!m_SettingsMain.HiddenTypes.contains(QStringLiteral("_ApplicationDocument")))
            m_ObjectCreation->newDocument(QStringLiteral("_ProjectFileLink"), QStringLiteral("_ApplicationDocument"),
                tr("New Application Logic"), tr("Application Logic (*.main)"));
    });
    addNewEntry(tr("Source File"), SourceFile::kTypeName, QStringLiteral("C source file (*.c);;C header file (*.h)"));
    addNewEntry(tr("Theme"), QStringLiteral("_ThemeDocument"), QStringLiteral("Theme file (*.theme)"));
    initialiseSourceTemplates(m_NewMenu);

    m_AddAction = file->addAction(QIcon(QStringLiteral(":/icons/document-import.png")), tr("Add"));
    connect(m_AddAction, &QAction::triggered, this, [this] { m_ObjectCreation->addExistingObjectsAllType(); });
    m_SaveAction = file->addAction(QIcon(QStringLiteral(":/icons/disk.png")), tr("Save"));
    m_SaveAction->setShortcut(QKeySequence::Save);
    m_SaveAction->setEnabled(false);
    // Without a current file Save does nothing; a message appears only when writing fails.
    connect(m_SaveAction, &QAction::triggered, this, [this] {
        if (m_CurrentFile && !m_CurrentFile->save())
            Prompt::critical(this, QStringLiteral("KRO"),
                tr("The file %1 could not be saved.").arg(QFileInfo(m_CurrentFile->getFileName()).fileName()));
    });
    m_CloseAction = file->addAction(tr("Close"));
    m_CloseAction->setVisible(false);
    connect(m_CloseAction, &QAction::triggered, this, &MainWindow::actFileClose);
    file->addSeparator();
    m_SaveAllAction = file->addAction(QIcon(QStringLiteral(":/icons/disks.png")), tr("Save All"));
    m_SaveAllAction->setEnabled(false);
    connect(m_SaveAllAction, &QAction::triggered, this, &MainWindow::actSaveAll);
    file->addSeparator();
    connect(
        file->addAction(tr("New Project")), &QAction::triggered, this, [this] { m_NewProjectDialog->newProject(); });
    // Unsaved work is asked about before the file dialog, and both questions can be cancelled.
    // Nothing has changed until a path is chosen.
    connect(file->addAction(tr("Open Project")), &QAction::triggered, this, [this, projectFilter] {
        if (!confirmSaveAll())
            return;
        const QString path = Prompt::openFileName(this, tr("Open Project"), QString(), projectFilter);
        if (path.isEmpty())
            return;
        addRecentProject(path);
        openProject(path);
    });
    connect(file->addAction(tr("Close Project")), &QAction::triggered, this, &MainWindow::closeProject);
    // The separator doubles as a mark: the simplified export inserts its entries in front of it.
    QAction* exportPosition = file->addSeparator();
    initialiseExport(file, exportPosition);

    // All the slots are made once, hidden and without text, and updateRecentProjectsMenu only
    // relabels and shows them. Each slot keeps its index and not a path, so it opens whatever
    // stands at that position when it is clicked.
    for (int i = 0; i < kRecentCount; ++i) {
        QAction* action = file->addAction(QString());
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, i] {
            // The list can be shorter than the number of slots.
            if (i >= m_RecentProjects.size())
                return;
            // Has to be a copy: addRecentProject rebuilds m_RecentProjects, so a reference into
            // the list would no longer be valid when openProject uses it.
            const QString path = m_RecentProjects[i];
            if (!confirmSaveAll())
                return;
            addRecentProject(path);
            openProject(path);
        });
        m_RecentActions.append(action);
    }
    updateRecentProjectsMenu();
    file->addSeparator();
    connect(file->addAction(tr("Exit")), &QAction::triggered, this, &MainWindow::exitRequested);
}

// Adds an entry to the New menu unless the type is hidden by the settings or unknown to the
// library. The entry is left out for good, since the menu is not built a second time.
void MainWindow::addNewEntry(const QString& text, const QString& typeName, const QString& filter)
{
    if (m_SettingsMain.HiddenTypes.contains(typeName))
        return;
    // A type nobody registered (a missing Converter.config, say) has no
    // entry: creating its objects could not work.
    if (!m_MetaLibrary->get(typeName))
        return;
    QAction* action = m_NewMenu->addAction(metaIcon(typeName), text);
    action->setData(filter);
    // Everything is captured by value, because the parameters are references that end with this
    // call while the handler lives as long as the action.
    connect(action, &QAction::triggered, this, [this, text, typeName, filter] {
        // Logic documents have their own way of being created and need only the filter.
        if (typeName == QLatin1String("_LogicDocument")) {
            m_ObjectCreation->newLogicDocument(filter);
            return;
        }
        // Source files are held in the project through a resource proxy, the other document types
        // through a link.
        const QString proxyType = typeName == SourceFile::kTypeName ? QStringLiteral("_ProjectFileResource")
                                                                    : QStringLiteral("_ProjectFileLink");
        m_ObjectCreation->newDocument(proxyType, typeName, tr("New %1").arg(text), filter);
    });
}

// Adds one entry for each source template from the settings. The handler copies its entry, so it
// does not depend on the loop variable.
void MainWindow::initialiseSourceTemplates(QMenu* menu)
{
    for (const TemplateEntry& entry : m_SettingsTemplate.sourceTemplates) {
        QAction* action = menu->addAction(metaIcon(SourceFile::kTypeName), entry.DisplayName);
        action->setData(entry.Name);
        connect(action, &QAction::triggered, this, [this, entry] { m_BrowserCommands->newFromTemplate(entry); });
    }
}

// The tree calls the hook for its context menu with the current selection, and the browser
// commands fill that menu. They reuse the New menu and the Add action, so both have to exist
// before this call.
void MainWindow::initialiseProjectBrowserBuildMenu()
{
    m_BrowserCommands->setMenus(m_NewMenu, m_AddAction);
    m_ProjectBrowser->menuHook = [this](QMenu* menu, const QList<QSharedPointer<BaseObject>>& selection) {
        m_BrowserCommands->buildMenu(menu, selection);
    };
}

// Adding the panels as docks makes them children of the window, which then deletes them. They are
// set floating and hidden at once, so they show up only through showPanel.
void MainWindow::initialiseDialogs()
{
    m_FindReplace = new DlgFindReplace(m_FindNextAction, m_FindPreviousAction, m_ReplaceOneAction, m_ReplaceAllAction);
    addDockWidget(Qt::RightDockWidgetArea, m_FindReplace);
    m_FindReplace->setFloating(true);
    m_FindReplace->hide();
    m_GenerateClassId = new DlgGenerateClassId();
    addDockWidget(Qt::RightDockWidgetArea, m_GenerateClassId);
    m_GenerateClassId->setFloating(true);
    m_GenerateClassId->hide();
}

// Places a floating panel over the window the first time it is shown. Later calls only show and
// raise it, so it stays where the user has moved it; a panel docked before its first showing is
// not moved either.
void MainWindow::showPanel(QDockWidget* panel)
{
    if (!m_PlacedPanels.contains(panel) && panel->isFloating()) {
        // A floating dock that was never shown sits at the screen's corner,
        // over the menu bar. Panels already open are not covered exactly.
        int open = 0;
        for (QDockWidget* placed : qAsConst(m_PlacedPanels))
            open += placed->isVisible() ? 1 : 0;
        m_PlacedPanels.insert(panel);
        panel->adjustSize();
        QRect frame = panel->frameGeometry();
        // Each panel already open shifts the new one by 32 pixels both ways: with the window's
        // centre at (800, 500) and one panel open, the new centre is (832, 532), and with two open
        // it is (864, 564).
        frame.moveCenter(frameGeometry().center() + QPoint(32, 32) * open);
        panel->move(frame.topLeft());
    }
    panel->show();
    panel->raise();
}

// Creates the exporters and puts their commands in one of three places: straight into the File
// menu, in an Export menu of the menu bar, or in an Export submenu of File. The exporters call the
// context function when they need it, so they see the project open at that time.
void MainWindow::initialiseExport(QMenu* fileMenu, QAction* exportPosition)
{
    auto context = [this] { return exportContext(); };
    m_EclipseExport = new EclipseExport(this, context, this);
    m_MsvcExport = new MsvcExport(this, context, this);
    // The toolchain is looked up when the path is asked for, so a toolchain chosen later is used.
    m_EclipseLauncher = new EclipseLauncher(
        this, [this] { return m_SettingsToolchain.getToolchain(m_LocalToolchain).EnvironmentPath; }, this);
    auto exportAction = [this](QMenu* menu, const QString& text, std::function<void()> run) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    };
    // The simplified form offers the two exports without a menu of their own and leaves out the
    // command that launches Eclipse.
    if (m_SettingsMain.SimplifiedExport) {
        auto* eclipse = new QAction(tr("Export as Eclipse Project"), this);
        auto* msvc = new QAction(tr("Export as MSVC Project"), this);
        fileMenu->insertAction(exportPosition, eclipse);
        fileMenu->insertAction(exportPosition, msvc);
        connect(eclipse, &QAction::triggered, m_EclipseExport, &EclipseExport::exportAsEclipseProject);
        connect(msvc, &QAction::triggered, m_MsvcExport, &MsvcExport::exportAsMSVCProject);
        return;
    }
    QMenu* menu = nullptr;
    if (m_SettingsMain.MenuBarExport) {
        menu = new QMenu(tr("Export"), this);
        menuBar()->addMenu(menu);
    } else {
        menu = fileMenu->addMenu(tr("Export"));
        fileMenu->addSeparator();
    }
    menu->setObjectName(QStringLiteral("ExportMenu"));
    exportAction(menu, tr("Export as MSVC Project"), [this] { m_MsvcExport->exportAsMSVCProject(); });
    menu->addSeparator();
    exportAction(menu, tr("Export as Eclipse Project"), [this] { m_EclipseExport->exportAsEclipseProject(); });
    exportAction(menu, tr("Launch Eclipse"), [this] { m_EclipseLauncher->launchEclipse(); });
}

// Collects what an exporter needs. The two folders are filled in even without a project, while the
// definitions, sources and build data are read only with one, since they come from parts that
// belong to an open project.
ExportContext MainWindow::exportContext() const
{
    ExportContext context;
    context.projectFile = m_ProjectPath;
    context.librariesDir = qEnvironmentVariable("KRO30_LIBRARIES");
    context.settingsDir = qEnvironmentVariable("KRO30_SETTINGS");
    if (context.hasProject()) {
        context.definitions = m_TargetSwitcher->projectDefinitions();
        context.sources = m_SourceManager->getGeneratedSourcesByDocument();
        context.buildDataDir = m_SourceManager->getBuildDataDir();
    }
    return context;
}

// Fills the empty dock made by createDocks. It needs m_Host, so it runs after the host has been
// chosen. With the inspector off, m_Inspector stays null and the dock gets a label.
void MainWindow::createInspector(QDockWidget* dock)
{
    m_Inspector = nullptr;
    if (!dock)
        return;
    if (!m_SettingsMain.EnableInspector) {
        dock->setWidget(new QLabel(tr("Inspector not enabled"), this));
        return;
    }
    m_Inspector = new Inspector(this);
    connect(m_Host, &SimulationHost::displayList, m_Inspector, &Inspector::updateDisplayList);
    dock->setWidget(m_Inspector);
}

// Called from within initialiseMenus, once the actions it shares with the menus exist. The
// emulator and toolchain bars start disabled, since there is no project yet.
void MainWindow::initialiseToolbars()
{
    QToolBar* fileBar = addToolBar(tr("File"));
    m_NewButton = new QToolButton(fileBar);
    m_NewButton->setObjectName(QStringLiteral("NewButton"));
    m_NewButton->setText(tr("New"));
    m_NewButton->setToolTip(tr("New"));
    m_NewButton->setIcon(QIcon(QStringLiteral(":/icons/document.png")));
    m_NewButton->setPopupMode(QToolButton::InstantPopup);
    auto* newCopy = new QMenu(m_NewButton);
    // The button gets a copy of the New menu, so entries have to be in that menu before this line
    // to appear here.
    copyMenu(newCopy, m_NewMenu);
    m_NewButton->setMenu(newCopy);
    fileBar->addWidget(m_NewButton);
    fileBar->addAction(m_AddAction);
    fileBar->addAction(m_SaveAction);
    fileBar->addAction(m_SaveAllAction);

    QToolBar* editBar = addToolBar(tr("Edit"));
    editBar->addAction(m_UndoAction);
    editBar->addAction(m_RedoAction);

    m_EmulatorToolBar = addToolBar(tr("Emulator"));
    m_EmulatorToolBar->setEnabled(false);
    m_SimulationAction
        = m_EmulatorToolBar->addAction(QIcon(QStringLiteral(":/icons/control-green.png")), tr("Simulation"));
    m_SimulationAction->setCheckable(true);
    // Uses triggered and not toggled: checking the action from code then does not switch the
    // simulation mode a second time.
    connect(m_SimulationAction, &QAction::triggered, this, [this](bool checked) {
        m_DocumentTabs->preview()->setSimulationMode(checked);
        m_DocumentTabs->preview()->updateSimulationButton();
    });
    m_EmulatorToolBar->addSeparator();
    connect(m_EmulatorToolBar->addAction(QIcon(QStringLiteral(":/icons/arrow-circle-225-red.png")), tr("Restart")),
        &QAction::triggered, this, [this] { m_Host->softReset(); });
    connect(m_EmulatorToolBar->addAction(QIcon(QStringLiteral(":/icons/arrow-circle-double.png")), tr("Recompile")),
        &QAction::triggered, this, [this] { m_Host->hardReset(); });

    m_ToolchainToolBar = addToolBar(tr("Toolchain"));
    m_ToolchainToolBar->setEnabled(false);
    m_ToolchainToolBar->addAction(m_BuildExecutableAction);
    m_BuildTargetCombo = new QComboBox(m_ToolchainToolBar);
    m_BuildTargetCombo->setObjectName(QStringLiteral("BuildTargetCombo"));
    m_BuildTargetCombo->setToolTip(QStringLiteral("Build Target"));
    m_BuildTargetCombo->addItem(QStringLiteral("Default"));
    m_BuildTargetCombo->setEnabled(false);
    m_BuildTargetCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_ToolchainToolBar->addWidget(m_BuildTargetCombo);
    m_ToolchainCombo = new QComboBox(m_ToolchainToolBar);
    m_ToolchainCombo->setObjectName(QStringLiteral("ToolchainCombo"));
    m_ToolchainCombo->setToolTip(tr("Toolchain"));
    for (const ToolchainEntry& entry : m_SettingsToolchain.toolchains)
        m_ToolchainCombo->addItem(entry.Name);
    // Looked up only when at least one toolchain is configured.
    if (!m_SettingsToolchain.toolchains.isEmpty())
        m_Host->setToolchainDefinitions(m_SettingsToolchain.getToolchain(m_LocalToolchain).Definition);
    m_ToolchainCombo->setCurrentIndex(0);
    m_ToolchainToolBar->addWidget(m_ToolchainCombo);
    m_ToolchainToolBar->addSeparator();
    m_ToolchainToolBar->addAction(m_BuildUploadAction);
    m_ProgrammerCombo = new QComboBox(m_ToolchainToolBar);
    m_ProgrammerCombo->setObjectName(QStringLiteral("ProgrammerCombo"));
    m_ProgrammerCombo->setToolTip(tr("Programmer"));
    for (const ProgrammerEntry& entry : m_SettingsProgrammer.programmers)
        m_ProgrammerCombo->addItem(entry.Name);
    m_ProgrammerCombo->setCurrentIndex(0);
    // Connected after the list has been filled and its index set, so that building the toolbar
    // does not count as a change of the local state.
    connect(m_ProgrammerCombo, &QComboBox::currentTextChanged, this, [this] { localStateChanged(); });
    m_ToolchainToolBar->addWidget(m_ProgrammerCombo);
}

// ---------------------------------------------------------------- recent projects

void MainWindow::addRecentProject(const QString& path)
{
    if (path.isEmpty())
        return;
    QStringList list = m_Settings->value(kRecentKey).toStringList();
    // Removed before it is put in front, so that a known path moves up and is not listed twice: A,
    // B, C with C opened again becomes C, A, B.
    list.removeAll(path);
    list.prepend(path);
    // The last entry is the one opened longest ago, so that is the one to go.
    if (list.size() > kRecentCount)
        list.removeLast();
    m_Settings->setValue(kRecentKey, list);
    updateRecentProjectsMenu();
}

// Puts the new path first and drops the old one, so the menu no longer offers a project under a
// path it has left. An empty new path leaves the stored list as it is.
void MainWindow::replaceRecentProject(const QString& oldPath, const QString& newPath)
{
    if (newPath.isEmpty())
        return;
    QStringList list = m_Settings->value(kRecentKey).toStringList();
    list.removeAll(oldPath);
    list.prepend(newPath);
    m_Settings->setValue(kRecentKey, list);
    updateRecentProjectsMenu();
}

// Matches the prepared menu slots to the stored list: slot i shows entry i of m_RecentProjects,
// and the click handlers rely on that. The slots must therefore all exist before the first call.
void MainWindow::updateRecentProjectsMenu()
{
    m_RecentProjects = m_Settings->value(kRecentKey).toStringList();
    int i = 0;
    while (i < m_RecentProjects.size() && i < kRecentCount) {
        const QString path = m_RecentProjects[i];
        const QFileInfo info(path);
        if (!info.exists()) {
            // Projects whose file is missing leave only this copy, not the settings, so they can
            // return once the file is back. The index stays, because the next entry moves into the
            // gap: of A, a missing B and C, the menu shows A as 1 and C as 2.
            m_RecentProjects.removeAll(path);
            continue;
        }
        QAction* action = m_RecentActions[i];
        action->setText(QStringLiteral("%1: %2").arg(i + 1).arg(info.fileName()));
        action->setVisible(true);
        QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (folder.size() > 60)
            folder = folder.left(3) + QStringLiteral(".. ") + folder.right(57);
        action->setToolTip(folder);
        ++i;
    }
    // Slots left over from a longer list are hidden again.
    for (int j = i; j < kRecentCount; ++j)
        m_RecentActions[j]->setVisible(false);
}

// ---------------------------------------------------------------- local state

QString MainWindow::localStateFileName(const QString& projectPath)
{
    // Each user gets a file of their own beside the project. With USERNAME set to dev,
    // /work/panel.v2.kro3 gives /work/panel.v2.dev.local, as only the last suffix is cut off.
    // Without the variable, kro stands in for the user.
    const QFileInfo info(projectPath);
    const QString user
        = qEnvironmentVariableIsSet("USERNAME") ? qEnvironmentVariable("USERNAME") : QStringLiteral("kro");
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + user
        + QStringLiteral(".local");
}

void MainWindow::loadLocalState(const QString& projectPath)
{
    // Reset before anything can fail, so that a missing or unreadable file leaves no opened files
    // from the project before.
    m_OpenedFiles.clear();
    m_NoOpenedFilesRecorded = true;
    QFile file(localStateFileName(projectPath));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!document.setContent(&file))
        return;
    const QDomElement root = document.documentElement();
    const QDomElement opened = root.firstChildElement(QStringLiteral("OpenedProjectFiles"));
    if (opened.isNull())
        return;
    for (QDomElement uuid = opened.firstChildElement(QStringLiteral("Uuid")); !uuid.isNull();
         uuid = uuid.nextSiblingElement(QStringLiteral("Uuid")))
        m_OpenedFiles.insert(QUuid(uuid.text()));
    const QDomElement options = root.firstChildElement(QStringLiteral("UserOptions"));
    // An element that is missing gives an empty string, so the caller need not tell an absent
    // option from an empty one.
    auto text = [&options](const char* tag) {
        const QDomElement element = options.firstChildElement(QLatin1String(tag));
        return element.isNull() ? QString() : element.text();
    };
    m_LocalBuildTarget = text("BuildTarget");
    m_LocalToolchain = text("Toolchain");
    m_LocalProgrammer = text("Programmer");
    // A file that lists no opened files is treated like one that was never written.
    m_NoOpenedFilesRecorded = m_OpenedFiles.isEmpty();
}

// Writes the opened files and the chosen target, toolchain and programmer. QSaveFile writes to a
// temporary file and replaces the real one on commit, so a failed write keeps the former state.
void MainWindow::saveLocalState(const QString& projectPath)
{
    QSaveFile file(localStateFileName(projectPath));
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Local state" << file.fileName() << "cannot be written:" << file.errorString();
        return;
    }
    // The combo boxes hold the current choice, so the members are brought up to date from them
    // before they are written.
    m_LocalBuildTarget = m_BuildTargetCombo->currentText();
    m_LocalToolchain = m_ToolchainCombo->currentText();
    m_LocalProgrammer = m_ProgrammerCombo->currentText();

    QDomDocument document(QStringLiteral("LocalState"));
    QDomElement root = document.createElement(QStringLiteral("LocalState"));
    document.appendChild(root);
    QDomElement opened = document.createElement(QStringLiteral("OpenedProjectFiles"));
    root.appendChild(opened);
    QList<QUuid> uuids = m_OpenedFiles.values();
    // The set gives its values in no fixed order; sorted, the same opened files come out in the
    // same sequence each time.
    std::sort(uuids.begin(), uuids.end());
    for (const QUuid& uuid : uuids) {
        QDomElement element = document.createElement(QStringLiteral("Uuid"));
        element.appendChild(document.createTextNode(uuid.toString()));
        opened.appendChild(element);
    }
    QDomElement options = document.createElement(QStringLiteral("UserOptions"));
    options.setAttribute(QStringLiteral("LastModifiedDate"), QDateTime::currentDateTime().toString(Qt::TextDate));
    root.appendChild(options);
    // loadLocalState reads these names back, so a tag changed here has to be changed there too.
    const std::pair<const char*, QString> values[]
        = {{"BuildTarget", m_LocalBuildTarget}, {"Toolchain", m_LocalToolchain}, {"Programmer", m_LocalProgrammer}};
    for (const auto& value : values) {
        QDomElement element = document.createElement(QLatin1String(value.first));
        element.appendChild(document.createTextNode(value.second));
        options.appendChild(element);
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    document.save(stream, 2);
    // The stream has a buffer of its own, which must reach the file before the commit; text still
    // in it would be missing from the saved file.
    stream.flush();
    if (!file.commit())
        qWarning().noquote() << "Local state" << file.fileName() << "cannot be written:" << file.errorString();
}

void MainWindow::resetLocalState()
{
    m_OpenedFiles.clear();
    m_NoOpenedFilesRecorded = true;
}

// Notes the project the change belongs to and starts the 500 ms wait anew. Changes at 0, 300 and
// 600 ms lead to one write at about 1100 ms.
void MainWindow::localStateChanged()
{
    m_LocalStatePendingFor = m_ProjectPath;
    m_LocalStateTimer.start();
}

void MainWindow::maybeSaveLocalState()
{
    // Taken and cleared first, so that one request is written at most once. If the change was made
    // in project A and B is open when the timer fires, the paths differ and nothing is written.
    const QString project = m_LocalStatePendingFor;
    m_LocalStatePendingFor.clear();
    // A save that was asked for another project than the current one is not
    // written into the current one's file.
    if (!project.isEmpty() && project == m_ProjectPath)
        saveLocalState(project);
}

// Writes a waiting change at once instead of after the delay. It has to be called while
// m_ProjectPath still names the old project, since maybeSaveLocalState drops a request for another
// one. With no change waiting it does nothing.
void MainWindow::flushLocalState()
{
    if (!m_LocalStateTimer.isActive())
        return;
    m_LocalStateTimer.stop();
    maybeSaveLocalState();
}

// ---------------------------------------------------------------- title and help

QString MainWindow::windowTitleText() const
{
    // The values are filled in with a single call, so a percent sign in one of them is not taken
    // for a place marker. The constructor uses this before the host has reported its version, and
    // the last brackets are then empty.
    return QStringLiteral("%1 %2  [Build Time: %3 - %4]  (%5)")
        .arg(VersionInfo::productName(), VersionInfo::productVersion(), VersionInfo::buildDate(),
            VersionInfo::buildTime(), m_EmulatorVersionText);
}

// Only the first line of the report goes into the title: a text of "2.1 " followed by a second
// line becomes "2.1". An empty text is fine as well, because split still returns one element.
void MainWindow::setEmulatorVersion(QString version)
{
    m_EmulatorVersionText = version.split(QLatin1Char('\n')).first().trimmed();
    setWindowTitle(windowTitleText());
    qInfo().noquote() << "Window title: " + windowTitle();
}

// Goes by the title text and does not stop at the first match, so every tab that carries the old
// name gets the new one.
void MainWindow::renameTabTitle(QString oldName, QString newName)
{
    for (int i = 0; i < m_EditorTabs->count(); ++i) {
        if (m_EditorTabs->tabText(i) == oldName)
            m_EditorTabs->setTabText(i, newName);
    }
}

// Brings the tab of an object to the front, trying its code editor first and then its other editor
// page. It does not open anything: an object without a page among the tabs leaves the current tab
// as it is.
void MainWindow::slotFocusObjectTab(QSharedPointer<BaseObject> object)
{
    QWidget* page = m_DocumentTabs->sourceEditor(object);
    if (!page)
        page = m_DocumentTabs->editorPage(object);
    if (page && m_EditorTabs->indexOf(page) >= 0)
        m_EditorTabs->setCurrentWidget(page);
}

void MainWindow::manual()
{
    // The file name is joined on directly, so the value of KRO30_MANUAL has to end with a path
    // separator.
    const QString path = qEnvironmentVariable("KRO30_MANUAL") + QStringLiteral("KRO User Guide.pdf");
    if (!QFileInfo::exists(path)) {
        Prompt::information(this, QStringLiteral("KRO"), tr("The user guide is not installed:\n%1").arg(path));
        return;
    }
    Prompt::openLocalPath(this, path);
}

void MainWindow::about()
{
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("AboutBox"));
    // The same text as the window's title, so the box also shows the build time and the emulator's
    // version.
    box.setWindowTitle(windowTitleText());
    box.setTextFormat(Qt::RichText);
    box.setText(tr("Copyright &copy; 2026 Halvorn Pte Ltd. All rights reserved.<br><br>"
                   "Support and updates: <a href=\"https://support.halvorn.example/loomwright\">"
                   "https://support.halvorn.example/loomwright</a>"));
    Prompt::exec(&box);
}

void MainWindow::aboutQt()
{
    const QString text = ThirdPartyNotices::text();
    QMessageBox box(QMessageBox::NoIcon, tr("3rd Party"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ThirdPartyBox"));
    box.setIconPixmap(windowIcon().pixmap(64, 64));
    // Wider than a message box wraps its text by default, so that the whole
    // notice fits on the screen with its button.
    const int available = screen() ? screen()->availableGeometry().width() : 1024;
    // Half the screen's width, kept between 480 and 760 pixels: 1920 gives 960 and so 760, 1366
    // gives 683, and 800 gives 400 and so 480. The selector is the object name Qt gives to the
    // text label of a message box.
    box.setStyleSheet(
        QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }").arg(qBound(480, available / 2, 760)));
    Prompt::exec(&box);
}

void MainWindow::needVx5xxToolchain()
{
    Prompt::critical(
        this, tr("VX5XX Toolchain not found"), QStringLiteral("VX5XX Toolchain was not found on this system"));
}
