/*
 * Keeps the tab widget in step with a project's object tree. Child announcements from the
 * project's signal carrier enter at setUpAddedObjects, which walks the new subtree and hands
 * sources and documents on to get an editor, a tab and modification tracking;
 * tearDownRemovedObjects undoes this when a subtree goes. Both sides share hash tables keyed by
 * raw object or page pointer whose values are guarded or weak, so the tables keep nothing alive.
 * Each change of current tab ends in tabWindowSwitched, which updates the preview first and then
 * announces the file, undo stack and code editor now in effect.
 */
#include "EditorTabs.h"

#include "CodeLexer.h"
#include "LivePreview.h"
#include "PreviewHost.h"
#include "SimPortalPreviewHost.h"
#include "SourceEditor.h"
#include "TabPages.h"

#include <ApplicationDocument.h>
#include <BaseObjectRecursive.h>
#include <BaseObjectSignals.h>
#include <LogicDocument.h>
#include <LogicEditor.h>
#include <MetaLibrary.h>
#include <ProblemLog.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFileSignals.h>
#include <ProjectFolder.h>
#include <PropertyBrowser.h>
#include <SourceFile.h>
#include <WidgetDocument.h>
#include <WidgetLayoutDesigner.h>

#include <Qsci/qscilexercpp.h>

#include <QFileInfo>
#include <QMenu>
#include <SimPortal.h>
#include <QSplitter>
#include <QTabWidget>
#include <QUndoStack>

namespace {

// Name of the document property that setUpDocument watches to refresh the preview.
const QString kSimulation = QStringLiteral("simulation");
constexpr int kInitialSide = 256;
constexpr int kMinimumGraphSide = 256;
constexpr int kSplitterAllowance = 64;

// Every file proxy below `root` that holds its object, linked projects
// (and what they hold) included, in tree order.
QList<QSharedPointer<ProjectFile>> loadedFiles(const QSharedPointer<BaseObject>& root)
{
    // Matches are gathered before the caller acts on them, so no page is made or deleted while the
    // tree is being walked.
    QList<QSharedPointer<ProjectFile>> loaded;
    root->recurse(
        [&loaded](QSharedPointer<BaseObject> object) {
            const QSharedPointer<ProjectFile> file = object.dynamicCast<ProjectFile>();
            if (file && file->getObject())
                loaded << file;
            return true;
        },
        true);
    return loaded;
}

// A null file gives an empty title, which setTabModified takes as the sign to reuse the text
// already on the tab.
QString titleOf(const QSharedPointer<ProjectFile>& file)
{
    return file ? QFileInfo(file->getFileName()).fileName() : QString();
}

} // namespace

EditorTabs::EditorTabs(QTabWidget* tabs, MetaLibrary* library, QWidget* editorParent)
    : QObject(editorParent)
    , m_Tabs(tabs)
    , m_Library(library)
    , m_EditorParent(editorParent)
    , m_Preview(new LivePreview(library, nullptr, this))
{
    m_Preview->setPreviewParent(editorParent);
    // The editors' selection and double-click reports arrive queued.
    qRegisterMetaType<QSharedPointer<BaseObject>>();
    qRegisterMetaType<QList<QSharedPointer<BaseObject>>>();
    connect(m_Tabs, &QTabWidget::currentChanged, this, &EditorTabs::tabWindowSwitched);
}

EditorTabs::~EditorTabs()
{
    // Only the project connections are cut here; the pages are left to their Qt parents.
    for (const QMetaObject::Connection& connection : m_ProjectConnections)
        disconnect(connection);
}

void EditorTabs::setSimPortal(SimPortal* portal)
{
    // Stored ahead of the early return because setUpDocument passes it to each new canvas even
    // when an external host runs the preview. A canvas made earlier keeps the portal it was given.
    m_Portal = portal;
    if (!portal || m_ExternalHost)
        return;
    m_OwnedHost = std::make_unique<SimPortalPreviewHost>(portal);
    m_Preview->setHost(m_OwnedHost.get());
}
void EditorTabs::setProblemLog(ProblemLog* log)
{
    m_ProblemLog = log;
}
SourceEditor* EditorTabs::currentCodeEditor() const
{
    return m_CurrentCodeEditor;
}
void EditorTabs::setCurrentCodeEditor(SourceEditor* editor)
{
    m_CurrentCodeEditor = editor;
}

void EditorTabs::setPreviewHost(PreviewHost* host)
{
    // A non-null host stops later setSimPortal calls from installing their own. Null lifts that
    // block, but the preview then has no host until setSimPortal is called with a portal.
    m_ExternalHost = host != nullptr;
    m_Preview->setHost(host);
    // Released only after the preview has been switched to the other host, so the preview never
    // points at a destroyed one.
    m_OwnedHost.reset();
}

void EditorTabs::setPropertyBrowser(PropertyBrowser* browser)
{
    m_PropertyBrowser = browser;
    m_Preview->setPropertyBrowser(browser);
}

QsciLexer* EditorTabs::codeLexer()
{
    // Made on first use and then shared by the source editors, so a lexer given through
    // setCodeLexer has to arrive before the first source is set up to apply to all of them.
    if (!m_Lexer)
        m_Lexer = createCodeLexer(this);
    return m_Lexer;
}

// ---------------------------------------------------------------- project

void EditorTabs::setProject(const QSharedPointer<ProjectFile>& project)
{
    // Runs for a null project too, which is how passing null closes everything.
    clearProject();
    if (!project)
        return;
    // Must be set before the set-up calls below, since setUpAddedObjects compares a folder's
    // parent with it to recognise the root folder. The reference is weak, so the tabs do not keep
    // the project alive.
    m_Project = project;
    BaseObjectSignals* carrier = project->getSignals();
    // Qt calls the slots of a signal in the order they were connected, so a removed subtree has
    // its logs cleared before its pages are torn down.
    m_ProjectConnections << connect(carrier, &BaseObjectSignals::childAdded, this, &EditorTabs::setUpAddedObjects)
                         << connect(carrier, &BaseObjectSignals::childRemoved, this, &EditorTabs::clearRemovedLogs)
                         << connect(
                                carrier, &BaseObjectSignals::childRemoved, this, &EditorTabs::tearDownRemovedObjects);
    const QSharedPointer<BaseObject> root = project->getObject();
    if (!root)
        return;
    // What has loaded already: the tree first, then each loaded file, as the
    // announcements of a load would have brought them.
    setUpAddedObjects(project.data(), root);
    // An object reached both through the root and through its file still gets one tab, because
    // setUpSource and setUpDocument skip an object that already has an editor.
    for (const QSharedPointer<ProjectFile>& file : loadedFiles(root))
        setUpAddedObjects(file.data(), file->getObject());
}

void EditorTabs::clearProject()
{
    // The tabs go as one: no other tab becomes current on the way.
    {
        // Removing the current tab makes QTabWidget pick a neighbour and emit currentChanged;
        // unblocked, that would run a full tab switch for pages about to be deleted.
        const QSignalBlocker blocker(m_Tabs);
        clearTabs();
    }
    // The blocked signals announced nothing, so the result is reported once by hand. With no tabs
    // left the index is -1 and the handler works with a null page.
    tabWindowSwitched(m_Tabs->currentIndex());
}

void EditorTabs::clearTabs()
{
    // Cut first, so that announcements made during the teardown cannot add or remove pages halfway
    // through.
    for (const QMetaObject::Connection& connection : m_ProjectConnections)
        disconnect(connection);
    m_ProjectConnections.clear();
    // The strong reference keeps the project alive for the teardown even though m_Project is
    // cleared on the next line.
    const QSharedPointer<ProjectFile> project = m_Project.toStrongRef();
    m_Project.clear();
    if (project && project->getObject()) {
        // Loaded files go before the project's own tree, the reverse of the order in setProject.
        for (const QSharedPointer<ProjectFile>& file : loadedFiles(project->getObject()))
            tearDownRemovedObjects(file.data(), file->getObject());
        tearDownRemovedObjects(project.data(), project->getObject());
    }
    // Whatever is left (objects that went without an announcement).
    while (m_Tabs->count() > 0)
        removePage(m_Tabs->widget(0));
    // removePage clears only the tables keyed by page, so those keyed by object are emptied here.
    m_SourceEditors.clear();
    m_LogicEditors.clear();
    m_EditorPages.clear();
    m_PageObjects.clear();
    m_PageFiles.clear();
    // Announces the change only if some file was still marked unsaved after the teardown.
    if (!m_Unsaved.isEmpty()) {
        m_Unsaved.clear();
        emit unsavedFilesChanged(false);
    }
}

// ---------------------------------------------------------------- set-up

void EditorTabs::setUpAddedObjects(BaseObject* parent, QSharedPointer<BaseObject> child)
{
    Q_UNUSED(parent);
    if (!child)
        return;
    const QSharedPointer<ProjectFile> project = m_Project.toStrongRef();
    for (const QSharedPointer<BaseObject>& object : child->recursive(false, true)) {
        // A file proxy is only announced. Its tab comes from the source or document it holds,
        // which is handled as an object of its own.
        if (const QSharedPointer<ProjectFile> file = object.dynamicCast<ProjectFile>()) {
            emit projectFileAdded(file);
            continue;
        }
        if (object.dynamicCast<SourceFile>()) {
            setUpSource(object);
        } else if (const QSharedPointer<LogicDocument> document = object.dynamicCast<LogicDocument>()) {
            // Emitted before the editor exists, so a directly connected listener that asks
            // logicEditor for this document at this point gets null.
            emit documentAdded(document);
            setUpDocument(document);
        } else if (const QSharedPointer<ProjectFileLink> link = object->getParent().dynamicCast<ProjectFileLink>()) {
            // Other objects held by a link get no page, but their undo stack still decides whether
            // the file counts as unsaved.
            trackUndoStack(object, link, nullptr);
        }
        if (const QSharedPointer<ProjectFolder> folder = object.dynamicCast<ProjectFolder>()) {
            if (project && folder->getParent() == project && folder->getTypeName() == QLatin1String("_ProjectRoot"))
                emit rootFolderAdded(folder);
        }
    }
}

void EditorTabs::setUpSource(const QSharedPointer<BaseObject>& source)
{
    // A source that does not sit directly under a file resource gets no editor, and one that
    // already has a live editor is left alone.
    const QSharedPointer<ProjectFileResource> resource = source->getParent().dynamicCast<ProjectFileResource>();
    if (!resource || m_SourceEditors.value(source.data()))
        return;
    auto* editor = new SourceEditor(source, codeLexer(), m_EditorParent);
    // The tables are filled before addTab, because making the tab current runs tabWindowSwitched,
    // which looks the page up in them.
    m_SourceEditors.insert(source.data(), editor);
    m_PageObjects.insert(editor, source);
    m_PageFiles.insert(editor, resource);

    // The handlers capture weak references, so a connection does not keep the resource alive and a
    // call after the editor has gone does nothing to its tab.
    const QWeakPointer<ProjectFileResource> weakResource = resource;
    QPointer<SourceEditor> guarded = editor;
    connect(editor, &QsciScintilla::modificationChanged, this, [this, guarded, weakResource](bool modified) {
        if (guarded)
            setTabModified(guarded, modified);
        const QSharedPointer<ProjectFileResource> resource = weakResource.toStrongRef();
        setUnsaved(resource, modified);
        if (resource)
            emit sourceModified(resource, modified);
    });
    // While the property browser shows the preview's selection, moving the cursor repeats the
    // whole tab switch, including its signals.
    connect(editor, &QsciScintilla::cursorPositionChanged, this, [this](int, int) {
        if (m_Preview->propertyBrowserShowsSelection())
            tabWindowSwitched(m_Tabs->currentIndex());
    });
    connect(editor, &QsciScintilla::selectionChanged, this, &EditorTabs::editActionsNeedUpdate);
    // Forwarded synchronously, so listeners can add their entries while the menu is still being
    // built.
    connect(editor, &SourceEditor::creatingContextMenu, this, &EditorTabs::codeEditorContextMenu, Qt::DirectConnection);
    // The resource saves through its editor. Once the editor is gone the function reports failure;
    // the teardown also resets it.
    resource->m_SaveFunction = [guarded] { return guarded ? guarded->saveFile() : false; };
    addTab(editor, resource);
}

void EditorTabs::setUpDocument(const QSharedPointer<LogicDocument>& document)
{
    const QSharedPointer<ProjectFileLink> link = document->getParent().dynamicCast<ProjectFileLink>();
    if (!link || m_EditorPages.value(document.data()))
        return;
    LogicEditor* editor = TabPages::makeGraphEditor(document, m_EditorParent);
    editor->init();
    QWidget* graph = TabPages::frameGraph(editor, m_EditorParent);
    // Queued: the property browser follows once the editor has finished
    // its own handling of the click.
    connect(
        editor, &LogicEditor::selectionChanged, this,
        [this](const QList<QSharedPointer<BaseObject>>& selection) {
            if (m_PropertyBrowser)
                m_PropertyBrowser->setCurrentObjects(selection);
            m_Preview->setPropertyBrowserShowsSelection(false);
            emit editorSelectionChanged(selection);
        },
        Qt::QueuedConnection);
    connect(editor, &LogicEditor::nodeDoubleClicked, this, &EditorTabs::connectMethodRequested, Qt::QueuedConnection);

    // Actor and logic documents use the framed graph itself as their page; widget and application
    // documents replace it with a splitter below.
    QWidget* page = graph;
    // Null for an application document, which therefore passes a null widget document to
    // makeCanvas and false to frameCanvas.
    const QSharedPointer<WidgetDocument> widgetDocument = document.dynamicCast<WidgetDocument>();
    if (widgetDocument || document.dynamicCast<ApplicationDocument>()) {
        auto* splitter = new QSplitter(Qt::Horizontal, m_EditorParent);
        splitter->setObjectName(QStringLiteral("DocumentSplitter"));
        WidgetLayoutDesigner* canvas = TabPages::makeCanvas(widgetDocument, editor, m_Portal, m_EditorParent);
        // The callback is registered on the document itself, so capturing a strong reference there
        // would let the document keep itself alive.
        const QWeakPointer<BaseObject> weakDocument = document;
        document->watchProperty(
            kSimulation, this, [this, weakDocument](BaseObject* sender, const QString&, const QVariant&) {
                const QSharedPointer<BaseObject> current = m_Preview->currentDocument();
                // Only the document in the preview triggers a refresh; a change to one in a
                // background tab is ignored.
                if (current && current.data() == sender && weakDocument.toStrongRef() == current)
                    m_Preview->updatePreview();
            });
        // Selection runs both ways: the canvas drives the graph editor through two signals, and
        // the graph editor's selection is mirrored back onto the canvas.
        connect(canvas, &WidgetLayoutDesigner::selectionChanged, editor, &LogicEditor::changeSelectedWidgets);
        connect(canvas, &WidgetLayoutDesigner::selectionReset, editor, &LogicEditor::syncSelectedWidgets);
        connect(editor, &LogicEditor::selectionChanged, canvas, &WidgetLayoutDesigner::syncSelectedItems);
        connect(canvas, &WidgetLayoutDesigner::widgetDoubleClicked, this, &EditorTabs::connectMethodRequested,
            Qt::QueuedConnection);
        splitter->addWidget(TabPages::frameCanvas(canvas, widgetDocument != nullptr, m_EditorParent));
        splitter->addWidget(graph);
        splitter->setSizes({kInitialSide, kInitialSide});
        // The splitter is the connection's context object, so the connection ends with it and the
        // captured pointer needs no guard. The screen height is ignored.
        connect(canvas, &WidgetLayoutDesigner::screenSizeChanged, splitter,
            [splitter](int width, int) { sizeSplitter(splitter, width); });
        page = splitter;
    }
    // For a split document m_EditorPages holds the splitter while m_LogicEditors holds the graph
    // editor. As in setUpSource, the tables are filled before the tab becomes current.
    m_EditorPages.insert(document.data(), page);
    m_LogicEditors.insert(document.data(), editor);
    m_PageObjects.insert(page, document);
    m_PageFiles.insert(page, link);
    addTab(page, link);
    // Has to follow addTab: a document that is already modified gets its "*" here, and
    // setTabModified ignores a page that has no tab.
    trackUndoStack(document, link, page);
}

void EditorTabs::trackUndoStack(
    const QSharedPointer<BaseObject>& object, const QSharedPointer<ProjectFile>& file, QWidget* page)
{
    QUndoStack* stack = object->getUndoStack();
    if (!stack)
        return;
    const QWeakPointer<ProjectFile> weakFile = file;
    if (page) {
        // Dies with the page: a reopened document gets a connection of its own.
        QPointer<QWidget> guarded = page;
        connect(stack, &QUndoStack::cleanChanged, page, [this, guarded, weakFile](bool clean) {
            if (guarded)
                setTabModified(guarded, !clean);
            setUnsaved(weakFile.toStrongRef(), !clean);
        });
        // cleanChanged reports changes only, so a stack that is already dirty when its page is
        // made must be applied by hand.
        if (!stack->isClean()) {
            setTabModified(page, true);
            setUnsaved(file, true);
        }
        return;
    }
    // One connection per stack, however often its object comes and goes.
    if (stack->property("loomwrightTracked").toBool())
        return;
    // The mark is kept on the stack, so it lasts exactly as long as the stack and its connection
    // do.
    stack->setProperty("loomwrightTracked", true);
    connect(stack, &QUndoStack::cleanChanged, this,
        [this, weakFile](bool clean) { setUnsaved(weakFile.toStrongRef(), !clean); });
}

void EditorTabs::setUnsaved(const QSharedPointer<ProjectFile>& file, bool unsaved)
{
    // A null file leaves the set as it is. The signal goes out on every call, even when the answer
    // has not changed, so listeners must tolerate repeats.
    if (file) {
        if (unsaved)
            m_Unsaved.insert(file.data(), file);
        else
            m_Unsaved.remove(file.data());
    }
    emit unsavedFilesChanged(!m_Unsaved.isEmpty());
}

void EditorTabs::addTab(QWidget* page, const QSharedPointer<ProjectFile>& file)
{
    const int index = m_Tabs->addTab(page, titleOf(file));
    // Each new tab becomes the current one, so after a project with several loaded files is set,
    // the last tab added is in front.
    m_Tabs->setCurrentIndex(index);
}

void EditorTabs::setTabModified(QWidget* page, bool modified)
{
    const int index = m_Tabs->indexOf(page);
    if (index < 0)
        return;
    // The title is rebuilt from the file name on each call, so stars never pile up and a changed
    // name is picked up. If the file is gone, the tab's own text is used without its star:
    // "main.c*" becomes "main.c" before the new state is applied.
    QString title = titleOf(m_PageFiles.value(page).toStrongRef());
    if (title.isEmpty()) {
        title = m_Tabs->tabText(index);
        if (title.endsWith(QLatin1Char('*')))
            title.chop(1);
    }
    m_Tabs->setTabText(index, modified ? title + QLatin1Char('*') : title);
}

QList<int> EditorTabs::splitterSizes(int splitterWidth, int width)
{
    if (width == 0)
        return {};
    // For a splitter 1000 wide, a 320 screen gives {320, 616}, since 1000 - 64 - 320 = 616. An 800
    // screen would leave 136, so the graph is raised to its minimum and the result is {800, 256}.
    return {width, qMax(splitterWidth - kSplitterAllowance - width, kMinimumGraphSide)};
}

void EditorTabs::sizeSplitter(QSplitter* splitter, int width)
{
    // A null splitter counts as nothing to do. The sizes need not add up to the splitter's width,
    // as QSplitter shares out the difference in proportion.
    const QList<int> sizes = splitter ? splitterSizes(splitter->width(), width) : QList<int>();
    if (!sizes.isEmpty())
        splitter->setSizes(sizes);
}

// ---------------------------------------------------------------- tear-down

void EditorTabs::clearRemovedLogs(BaseObject* parent, QSharedPointer<BaseObject> child)
{
    Q_UNUSED(parent);
    if (!m_ProblemLog || !child)
        return;
    child->recurse(
        [this](QSharedPointer<BaseObject> object) {
            // A log is named by its object's address in decimal, so an object at 0x1000 has
            // "BaseObjectLog::4096". Addresses can be reused, so a log left behind could end up
            // under a later object.
            m_ProblemLog->clear(QStringLiteral("BaseObjectLog::") + QString::number(quintptr(object.data())));
            return true;
        },
        true);
}

void EditorTabs::tearDownRemovedObjects(BaseObject* parent, QSharedPointer<BaseObject> child)
{
    Q_UNUSED(parent);
    if (!child)
        return;
    // Collects the outcome for the whole subtree, so that at most one signal is sent however many
    // files leave the unsaved set.
    bool changed = false;
    for (const QSharedPointer<BaseObject>& object : child->recursive(false, true)) {
        if (object.dynamicCast<SourceFile>()) {
            // take() also drops the table entry; it yields null when the source never had an
            // editor or the editor has already been destroyed.
            if (SourceEditor* editor = m_SourceEditors.take(object.data())) {
                if (m_CurrentCodeEditor == editor)
                    m_CurrentCodeEditor = nullptr;
                if (const auto resource = object->getParent().dynamicCast<ProjectFileResource>())
                    resource->m_SaveFunction = nullptr;
                removePage(editor);
            }
        } else if (object.dynamicCast<LogicDocument>()) {
            if (QWidget* page = m_EditorPages.take(object.data()))
                removePage(page);
            m_LogicEditors.remove(object.data());
        } else if (const auto resource = object.dynamicCast<ProjectFileResource>()) {
            // A C source that leaves the project also takes the library entries filed under its
            // file name with it.
            if (resource->getObjectTypeName() == SourceFile::kTypeName && !resource->getFileName().isEmpty()
                && m_Library)
                m_Library->remove(resource->getFileName());
        }
        if (const auto file = object.dynamicCast<ProjectFile>())
            changed |= m_Unsaved.remove(file.data()) > 0;
        // When the removed child is the held object and not its proxy, the walk does not meet the
        // proxy, so the unsaved mark is reached through the parent.
        if (const auto owner = object->getParent().dynamicCast<ProjectFile>())
            changed |= m_Unsaved.remove(owner.data()) > 0;
    }
    if (changed)
        emit unsavedFilesChanged(!m_Unsaved.isEmpty());
}

void EditorTabs::removePage(QWidget* page)
{
    if (!page)
        return;
    const int index = m_Tabs->indexOf(page);
    // removeTab only detaches the page and may make a neighbour current, which runs
    // tabWindowSwitched before the page is deleted below.
    if (index >= 0)
        m_Tabs->removeTab(index);
    m_PageObjects.remove(page);
    m_PageFiles.remove(page);
    // Deleted at once and not deferred, so callers must not touch the page after this call.
    delete page;
}

// ---------------------------------------------------------------- lookups

SourceEditor* EditorTabs::sourceEditor(const QSharedPointer<BaseObject>& source) const
{
    // The guarded pointer also reads as null once the editor has been destroyed, even if its entry
    // remains.
    return m_SourceEditors.value(source.data());
}

LogicEditor* EditorTabs::logicEditor(const QSharedPointer<BaseObject>& document) const
{
    return m_LogicEditors.value(document.data());
}

QWidget* EditorTabs::editorPage(const QSharedPointer<BaseObject>& document) const
{
    return m_EditorPages.value(document.data());
}

QSharedPointer<BaseObject> EditorTabs::pageObject(QWidget* page) const
{
    return m_PageObjects.value(page).toStrongRef();
}

QSharedPointer<BaseObject> EditorTabs::currentObject() const
{
    return pageObject(m_Tabs->currentWidget());
}

QSharedPointer<ProjectFile> EditorTabs::currentTabFile() const
{
    return m_PageFiles.value(m_Tabs->currentWidget()).toStrongRef();
}

LogicEditor* EditorTabs::currentLogicEditor() const
{
    // Null on a source tab, since only documents are entered in m_LogicEditors, and null when
    // there is no current tab.
    return logicEditor(currentObject());
}

QList<QSharedPointer<ProjectFile>> EditorTabs::unsavedFiles() const
{
    QList<QSharedPointer<ProjectFile>> files;
    // Files that no longer exist are skipped, and the order is that of the hash, not of the tabs.
    for (const QWeakPointer<ProjectFile>& file : m_Unsaved)
        if (const QSharedPointer<ProjectFile> strong = file.toStrongRef())
            files << strong;
    return files;
}

// ---------------------------------------------------------------- switching

void EditorTabs::tabWindowSwitched(int index)
{
    QWidget* page = index >= 0 ? m_Tabs->widget(index) : nullptr;
    // Null also when the page's object has already gone; the tab is then treated as having neither
    // code editor nor undo stack.
    const QSharedPointer<BaseObject> shown = pageObject(page);
    // The edit actions act on the code editor of the current tab, if any.
    m_CurrentCodeEditor = shown ? qobject_cast<SourceEditor*>(page) : nullptr;
    // Must come before tabSwitched is emitted, because the file sent with that signal is read back
    // from the preview.
    m_Preview->showTab(shown);
    // Without a tab nothing is current: Save, Close, Undo and Redo show no file.
    auto* codeEditor = shown ? qobject_cast<SourceEditor*>(page) : nullptr;
    emit tabSwitched(m_Preview->currentFile(), shown ? shown->getUndoStack() : nullptr, codeEditor);
    emit editActionsNeedUpdate();
}
