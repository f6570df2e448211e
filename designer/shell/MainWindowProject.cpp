// The main window's part in a project's life: opening (with the upgrade of
// older projects), making a project current and letting it go, following its
// objects as they load and go, and asking about unsaved changes before
// anything is discarded.
#include "MainWindow.h"

#include "HostSourceSink.h"
#include "ProjectCloser.h"
#include "ProjectOpener.h"
#include "ProjectUpgrade.h"
#include "SimulationHost.h"
#include "TargetSwitcher.h"

#include <BaseObjectRecursive.h>
#include <BaseObjectSignals.h>
#include <ExtendedPropertyBrowser.h>
#include <EditorTabs.h>
#include <SourceEditor.h>
#include <UndoFollower.h>
#include <Inspector.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <ObjectCreation.h>
#include <ProblemLog.h>
#include <ProjectBrowserCommands.h>
#include <ProjectFileLink.h>
#include <ProjectFileSignals.h>
#include <ProjectFolder.h>
#include <Prompt.h>
#include <ScreenProjectBrowser.h>
#include <SourceFile.h>
#include <SourceManager.h>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

namespace {

QString logGroup(const QWeakPointer<BaseObject>& object)
{
    QSharedPointer<BaseObject> strong = object.toStrongRef();
    return QStringLiteral("BaseObjectLog::") + QString::number(quintptr(strong.data()));
}

} // namespace

void MainWindow::createProjectParts()
{
    m_SourceSink = new HostSourceSink(m_Host);
    m_SourceManager = new SourceManager(m_MetaLibrary, m_ProblemLog, m_SourceSink, &m_SettingsConverter, this);
    connect(m_SourceManager, &SourceManager::convertingResources, this, &MainWindow::convertingResources);
    connect(m_SourceManager, &SourceManager::applicationChanged, this, [this](bool has) {
        m_ApplicationLogicAction->setVisible(!has
            && !m_SettingsMain.HiddenTypes.contains(QStringLiteral("_ApplicationDocument"))
            && m_MetaLibrary->get(QStringLiteral("_ApplicationDocument")));
    });

    m_Closer = new ProjectCloser(this, this);
    connect(m_Closer, &ProjectCloser::unsavedChanged, m_SaveAllAction, &QAction::setEnabled);
    m_Upgrade = new ProjectUpgrade(
        this, [this] { return m_Project; }, this);

    m_TargetSwitcher
        = new TargetSwitcher(m_BuildTargetCombo, m_ToolchainCombo, &m_SettingsToolchain, m_Host, this, this);
    m_TargetSwitcher->beforeSwitch = [this] { m_PropertyBrowser->setCurrentObject({}, {}, nullptr); };
    connect(m_TargetSwitcher, &TargetSwitcher::selectionChanged, this, &MainWindow::localStateChanged);
    connect(m_Host, &SimulationHost::buildStatus, m_TargetSwitcher, &TargetSwitcher::buildStatus);

    m_ProjectBrowser->closeHandler = [this](QSharedPointer<ProjectFile> file) { confirmSave(file); };
}

// ---------------------------------------------------------------- opening

void MainWindow::openProject(const QString& path)
{
    // Whatever the old project still had pending belongs in its own file.
    flushLocalState();
    if (ProjectOpener::isOldFormat(path)) {
        openOldProject(path);
        return;
    }

    m_ProjectPath = QFileInfo(path).absoluteFilePath();
    loadLocalState(m_ProjectPath);

    auto link = m_MetaLibrary->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    link->disconnectSignals();
    setProject(link);
    link->setFileName(m_ProjectPath);

    const QString rememberedTarget = m_LocalBuildTarget.trimmed();
    if (!rememberedTarget.isEmpty()) {
        m_TargetSwitcher->showTarget(m_LocalBuildTarget);
        link->setProperty(QStringLiteral("_target"), m_LocalBuildTarget);
    }
    m_TargetSwitcher->fillToolchains(m_LocalBuildTarget);

    link->open();
    if (QSharedPointer<BaseObject> root = link->getObject())
        ProjectOpener::applyDefaultTargets(m_MetaLibrary, root, m_UpgradeMark);

    TargetSwitcher::selectQuietly(m_ProgrammerCombo, m_LocalProgrammer);
    if (TargetSwitcher::selectQuietly(m_ToolchainCombo, m_LocalToolchain))
        m_Host->setToolchainDefinitions(m_SettingsToolchain.getToolchain(m_LocalToolchain).Definition);
    if (TargetSwitcher::selectQuietly(m_BuildTargetCombo, m_LocalBuildTarget) && !rememberedTarget.isEmpty())
        link->setProperty(QStringLiteral("_target"), m_LocalBuildTarget);
    m_UpgradeMark = false;
    statusBar()->showMessage(tr("Ready"));
}

void MainWindow::openOldProject(const QString& path)
{
    QMessageBox box(QMessageBox::Warning, tr("Project Upgrade Required"),
        tr("This project was created using a significantly older version of KRO. It is recommended to "
           "upgrade the project. This will rewrite the existing project files. Project source code may "
           "need to be adjusted manually to support the latest framework APIs. See manual and example "
           "projects for further upgrade instructions"),
        QMessageBox::Ok | QMessageBox::Ignore, this);
    box.setObjectName(QStringLiteral("ProjectUpgradeBox"));
    box.button(QMessageBox::Ok)->setText(tr("Upgrade"));
    box.setDefaultButton(QMessageBox::Ok);
    if (Prompt::exec(&box) != QMessageBox::Ok)
        return;

    QString error;
    const QString newPath = ProjectOpener::convertOldFormat(path, &error);
    if (newPath.isEmpty()) {
        qCritical().noquote() << "Project Upgrade Required:" << error;
        Prompt::critical(this, QStringLiteral("KRO"), tr("The project could not be upgraded.\n%1").arg(error));
        return;
    }
    m_UpgradeMark = true;
    openProject(newPath);
    m_UpgradeMark = false;
    replaceRecentProject(path, newPath);
}

QSharedPointer<ProjectFile> MainWindow::addLibraryLink(const QSharedPointer<ProjectFolder>& folder, const QString& name)
{
    return ProjectOpener::addLibraryLink(m_MetaLibrary, folder, name);
}

void MainWindow::upgradeProject()
{
    m_Upgrade->upgradeProject();
}

// ---------------------------------------------------------------- current project

void MainWindow::setProject(const QSharedPointer<ProjectFile>& project)
{
    // The old project's tabs go as one before its documents do, so that none
    // of them is set up again on the way, and the preview and the inspector
    // let go of what the old project showed.
    m_DocumentTabs->clearProject();
    if (m_Inspector)
        m_Inspector->erase();
    m_ProblemLog->clear();
    m_Closer->clear();
    m_CurrentTabFile.reset();
    setCurrentFile({});
    setUndoSource(nullptr);
    m_PropertyBrowser->suppressSet(true);

    const bool has = !project.isNull();
    m_NewMenuAction->setVisible(has);
    m_AddAction->setVisible(has);
    m_SaveAction->setVisible(has);
    m_SaveAllAction->setVisible(has);
    m_NewButton->setEnabled(has);
    m_TargetSwitcher->resetTargets();
    m_Host->setProjectDefinitions({});

    m_SourceManager->setProject(project);
    m_ProjectBrowser->setRoot(project);
    connectProject(project);

    m_PropertyBrowser->suppressSet(false);
    m_SaveAllAction->setEnabled(!m_Closer->isEmpty());
    // The Emulator toolbar waits for a document that can be simulated
    // (clearing the tabs has disabled it and switched Simulation off).
    if (!has) {
        m_ProjectPath.clear();
        m_CloseAction->setVisible(false);
        m_BuildMenu->setEnabled(false);
        for (QProgressBar* gauge : {m_RamDlGauge, m_RamGGauge, m_HandleGauge}) {
            if (gauge)
                gauge->setValue(0);
        }
    }
    m_ObjectCreation->setProject(project.dynamicCast<ProjectFileLink>());
    m_DocumentTabs->setProject(project);
    m_BrowserCommands->setProject(project.dynamicCast<ProjectFileLink>());
    emit projectChanged(project);
}

void MainWindow::connectProject(const QSharedPointer<ProjectFile>& project)
{
    if (QSharedPointer<ProjectFile> old = m_Project) {
        // The old project's documents go first, so their editors and
        // bookkeeping are torn down while the handlers still listen.
        old->setObject({});
        QObject::disconnect(old->getSignals(), nullptr, this, nullptr);
    }
    m_Project = project;
    m_TargetSwitcher->setProject(project);
    m_ToolchainToolBar->setEnabled(!project.isNull());
    m_BuildMenu->setEnabled(m_ToolchainToolBar->isEnabled());
    if (!project)
        return;

    BaseObjectSignals* signalObject = project->getSignals();
    connect(signalObject, &BaseObjectSignals::log, this,
        [this](QWeakPointer<BaseObject> sender, ErrorType type, const QString& message) {
            m_ProblemLog->add(type, logGroup(sender), message);
        });
    connect(signalObject, &BaseObjectSignals::clearLog, this,
        [this](QWeakPointer<BaseObject> sender) { m_ProblemLog->clear(logGroup(sender)); });
    connect(signalObject, &BaseObjectSignals::childRemoved, this, &MainWindow::clearRemovedLogs);
    connect(signalObject, &BaseObjectSignals::childAdded, this, &MainWindow::setUpAddedObjects);
    connect(signalObject, &BaseObjectSignals::childRemoved, this, &MainWindow::tearDownRemovedObjects);
}

void MainWindow::setUpAddedObjects(BaseObject*, QSharedPointer<BaseObject> child)
{
    const QSharedPointer<ProjectFile> project = m_Project;
    if (!project || !child)
        return;
    if (child == project->getObject())
        m_TargetSwitcher->watchToolchain(child);

    for (const QSharedPointer<BaseObject>& object : child->recursive(false, true)) {
        if (auto file = object.dynamicCast<ProjectFile>()) {
            // Opened after the loading has finished, never inside it.
            QWeakPointer<ProjectFile> weak = file;
            QTimer::singleShot(0, this, [this, weak] {
                if (QSharedPointer<ProjectFile> strong = weak.toStrongRef())
                    openFileAsLoaded(strong);
            });
            continue;
        }
        if (object.dynamicCast<LogicDocument>())
            m_Upgrade->documentLoaded(object);

        // Unsaved changes of every document held by a file link (and of the
        // project itself) follow its undo stack's clean state.
        QSharedPointer<ProjectFile> link = object->getParent().dynamicCast<ProjectFileLink>();
        QUndoStack* stack = link ? object->getUndoStack() : nullptr;
        if (stack) {
            // The closer, not the window, is the receiver: documents still
            // held by the editor tabs die while the window's QWidget part
            // deletes its children, when the window itself is gone.
            ProjectCloser* closer = m_Closer;
            QObject::disconnect(stack, &QUndoStack::cleanChanged, closer, nullptr);
            QWeakPointer<ProjectFile> weak = link;
            connect(stack, &QUndoStack::cleanChanged, closer, [closer, weak](bool clean) {
                if (QSharedPointer<ProjectFile> strong = weak.toStrongRef())
                    closer->setModified(strong, !clean);
            });
            if (!stack->isClean())
                m_Closer->setModified(link, true);
        }

        if (object->getTypeName() == QLatin1String("_ProjectRoot") && object.dynamicCast<ProjectFolder>()
            && object->getParent() == project)
            m_TargetSwitcher->watchRoot(object);
    }
}

void MainWindow::openFileAsLoaded(const QSharedPointer<ProjectFile>& file)
{
    if (!m_Project)
        return;
    if (!file->isOpened()) {
        const QString type = file->getObjectTypeName();
        if (m_NoOpenedFilesRecorded && type == QLatin1String("_ApplicationDocument")) {
            file->open();
            m_NoOpenedFilesRecorded = false;
        } else if (m_OpenedFiles.contains(file->getUuid()) || m_SettingsConverter.convertersByMetaType.contains(type)) {
            file->open();
        }
    }
    file->watchProperty(
        QStringLiteral("opened"), this, [this](BaseObject* sender, const QString&, const QVariant& value) {
            const QUuid uuid = sender->getUuid();
            const bool changed = value.toBool() ? !m_OpenedFiles.contains(uuid) : m_OpenedFiles.contains(uuid);
            if (value.toBool())
                m_OpenedFiles.insert(uuid);
            else
                m_OpenedFiles.remove(uuid);
            if (changed)
                localStateChanged();
        });
}

void MainWindow::clearRemovedLogs(BaseObject*, QSharedPointer<BaseObject> child)
{
    if (!child)
        return;
    child->recurse(
        [this](QSharedPointer<BaseObject> object) {
            m_ProblemLog->clear(logGroup(object));
            return true;
        },
        true);
}

void MainWindow::tearDownRemovedObjects(BaseObject* parent, QSharedPointer<BaseObject> child)
{
    if (!child)
        return;
    if (parent) {
        if (auto file = parent->getSharedPointer().dynamicCast<ProjectFile>())
            m_Closer->remove(file);
    }
    for (const QSharedPointer<BaseObject>& object : child->recursive(false, true)) {
        if (auto file = object.dynamicCast<ProjectFile>())
            m_Closer->remove(file);
        if (auto file = object->getParent().dynamicCast<ProjectFile>())
            m_Closer->remove(file);
        if (m_CurrentTabFile && object == m_CurrentTabFile)
            m_CurrentTabFile.reset();
        if (m_CurrentFile && object == m_CurrentFile)
            setCurrentFile({});
    }
}

// ---------------------------------------------------------------- saving and closing

void MainWindow::setFileModified(const QSharedPointer<ProjectFile>& file, bool modified)
{
    m_Closer->setModified(file, modified);
}

bool MainWindow::confirmSaveAll()
{
    if (!m_Project)
        return true;
    return m_Closer->confirmSaveAll();
}

void MainWindow::confirmSave(const QSharedPointer<ProjectFile>& file)
{
    m_Closer->confirmSave(file);
}

void MainWindow::tabWindowCloseReq(int index)
{
    QWidget* page = m_EditorTabs->widget(index);
    QSharedPointer<BaseObject> object = m_DocumentTabs->pageObject(page);
    QSharedPointer<ProxyObject> proxy;
    for (QSharedPointer<BaseObject> up = object; up && !proxy; up = up->getParent())
        proxy = up.dynamicCast<ProxyObject>();
    if (!proxy) {
        m_EditorTabs->removeTab(index);
        return;
    }
    // Closing the file removes its object, and with it the tab.
    if (auto file = proxy.dynamicCast<ProjectFile>())
        confirmSave(file);
    else
        proxy->close();
}

void MainWindow::actFileClose()
{
    confirmSave(m_CurrentFile);
}

void MainWindow::actSaveAll()
{
    const bool saved = m_Closer->saveAll(m_Project);
    if (!m_Project)
        return;
    if (!m_Project->save()) {
        Prompt::critical(this, QStringLiteral("KRO"),
            tr("The project file %1 could not be saved.").arg(QFileInfo(m_Project->getFileName()).fileName()));
        return;
    }
    const QString fileName = m_Project->getFileName();
    saveLocalState(fileName);
    addRecentProject(fileName);
    if (saved)
        statusBar()->showMessage(tr("Saved"));
}

bool MainWindow::refuseWhileBuilding(const char* text)
{
    if (!m_BuildRunning)
        return false;
    qWarning().noquote() << text;
    Prompt::critical(this, windowTitle(), tr(text));
    return true;
}

void MainWindow::closeProject()
{
    if (refuseWhileBuilding("Can not close the project while the build process is running."))
        return;
    if (!confirmSaveAll())
        return;
    flushLocalState();
    setProject({});
}

void MainWindow::exitRequested()
{
    if (!m_BuildRunning && !confirmSaveAll())
        return;
    // The answer just given holds for the close that follows.
    m_CloseConfirmed = true;
    close();
    m_CloseConfirmed = false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (refuseWhileBuilding("Can not close the application while the build process is running.")) {
        event->ignore();
        return;
    }
    if (!m_CloseConfirmed && !confirmSaveAll()) {
        event->ignore();
        return;
    }
    flushLocalState();
    QMainWindow::closeEvent(event);
}

void MainWindow::setCurrentFile(const QSharedPointer<ProjectFile>& file)
{
    // A C source's text lives in its code editor, not on an undo stack.
    SourceEditor* editor = file && file->getObjectTypeName() == SourceFile::kTypeName
        ? m_DocumentTabs->sourceEditor(file->getObject())
        : nullptr;
    if (file == m_CurrentFile && editor == m_CurrentFileEditor)
        return;
    for (const QMetaObject::Connection& follower : qAsConst(m_SaveFollowers))
        QObject::disconnect(follower);
    m_SaveFollowers.clear();
    m_CurrentFile = file;
    m_CurrentFileEditor = editor;
    m_CloseAction->setVisible(!file.isNull());
    QPointer<QUndoStack> stack = file ? file->getUndoStack() : nullptr;
    auto follow = [this, stack] {
        m_SaveAction->setEnabled(
            (stack && !stack->isClean()) || (m_CurrentFileEditor && m_CurrentFileEditor->isModified()));
    };
    follow();
    if (stack)
        m_SaveFollowers << connect(stack, &QUndoStack::cleanChanged, m_SaveAction, follow);
    if (editor)
        m_SaveFollowers << connect(editor, &QsciScintilla::modificationChanged, m_SaveAction, follow);
}

void MainWindow::setCurrentDocument(const QSharedPointer<ProjectFile>& file)
{
    m_CurrentTabFile = file;
    setCurrentFile(file);
}

void MainWindow::setUndoSource(QUndoStack* stack, SourceEditor* editor)
{
    if (m_UndoFollower)
        m_UndoFollower->setSource(stack, editor);
}
