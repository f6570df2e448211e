/*
 * Opens, changes and closes project documents and checks the tabs that EditorTabs keeps for them:
 * the layout of a page, the star in the title, the list of unsaved files and what goes away with a
 * file or a project. setProject() ties the tabs to a project. Documents open by then get their
 * tabs at once, and those opened later get them as they open. Pages and editors are looked up by
 * the document object, so most checks do not depend on the order of tabs. The widths of a split
 * page are also checked as a plain calculation, without any window.
 */
#include "EditorsFixture.h"

#include "EditorTabs.h"
#include "LivePreview.h"
#include "SourceEditor.h"

#include <ActorEditor.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <LogicEditor.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <SourceFile.h>
#include <WidgetDocument.h>
#include <WidgetLayoutDesigner.h>

#include <QSplitter>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// An undoable change that changes nothing but the stack's clean state.
class TouchCommand : public QUndoCommand
{
public:
    TouchCommand()
        : QUndoCommand(QStringLiteral("Touch"))
    { }
    // QUndoStack::push() calls redo() at once, so even this command must have one; empty bodies
    // leave the document itself untouched.
    void redo() override { }
    void undo() override { }
};

// Compares the name without its folder, so "Button.widget" finds "widgets/Button.widget". The
// first hit wins, and the result is null if there is none.
QSharedPointer<ProjectFile> findFile(const QSharedPointer<ProjectFileLink>& project, const QString& name)
{
    for (const QSharedPointer<BaseObject>& object : project->getObject()->recursive(false, true)) {
        const QSharedPointer<ProjectFile> file = object.dynamicCast<ProjectFile>();
        if (file && QFileInfo(file->getFileName()).fileName() == name)
            return file;
    }
    return {};
}

using EditorTabsTest = EditorsFixture;

TEST_F(EditorTabsTest, OneTabPerDocumentKindOfAProjectOpenedFromDisk)
{
    documents.page(QStringLiteral("Main.page"));
    documents.widget(QStringLiteral("widgets/Button.widget"));
    documents.application(QStringLiteral("App.main"));
    documents.actor(QStringLiteral("Motor.actor"));
    documents.logic(QStringLiteral("Rules.logic"));
    addSource(QStringLiteral("src/board.c"), "void board(void) {}\n");
    const QSharedPointer<ProjectFileLink> project = reopen();
    ASSERT_TRUE(project->getObject());
    tabs->setProject(project);
    // Nothing of the reopened project is open yet, and following a project does not open its
    // documents.
    EXPECT_EQ(tabWidget->count(), 0);

    struct Case
    {
        const char* file;
        // Object name expected for the left half of the splitter; a page, a widget and an
        // application have such a canvas.
        const char* canvasFrame; // null: the graph alone
        bool code;
    };
    const Case cases[] = {
        {"Main.page", "CanvasFrame", false},
        {"Button.widget", "CanvasFrame", false},
        {"App.main", "CanvasFrameWithoutRulers", false},
        {"Motor.actor", nullptr, false},
        {"Rules.logic", nullptr, false},
        {"board.c", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QSharedPointer<ProjectFile> file = findFile(project, QLatin1String(c.file));
        ASSERT_TRUE(file);
        file->open();
        const QSharedPointer<BaseObject> object = file->getObject();
        ASSERT_TRUE(object);
        QWidget* page = tabWidget->currentWidget();
        ASSERT_TRUE(page);
        // Opening a file also brings its tab to the front, which is why the current page can be
        // taken as the one just made.
        EXPECT_EQ(tabWidget->tabText(tabWidget->currentIndex()), QLatin1String(c.file));
        EXPECT_EQ(tabs->pageObject(page), object);
        EXPECT_EQ(tabs->currentTabFile(), file);
        if (c.code) {
            auto* editor = qobject_cast<SourceEditor*>(page);
            ASSERT_TRUE(editor);
            EXPECT_EQ(tabs->sourceEditor(object), editor);
            EXPECT_EQ(editor->text(), "void board(void) {}\n");
            // For code the tab page is the editor itself, so there is no graph or splitter left to
            // check.
            continue;
        }
        LogicEditor* editor = tabs->logicEditor(object);
        ASSERT_TRUE(editor);
        EXPECT_EQ(tabs->editorPage(object), page);
        // Null when the page is not split, which is what the cases without a canvas expect.
        auto* splitter = qobject_cast<QSplitter*>(page);
        if (!c.canvasFrame) {
            EXPECT_FALSE(splitter);
            EXPECT_EQ(page->objectName(), "GraphFrame");
            EXPECT_TRUE(page->isAncestorOf(editor));
            // Compares two truths, so it also fails if Rules.logic were given the editor meant for
            // actors.
            EXPECT_EQ(qobject_cast<ActorEditor*>(editor) != nullptr, QLatin1String(c.file) == "Motor.actor");
            continue;
        }
        ASSERT_TRUE(splitter);
        ASSERT_EQ(splitter->count(), 2);
        EXPECT_EQ(splitter->widget(0)->objectName(), QLatin1String(c.canvasFrame));
        EXPECT_TRUE(splitter->widget(0)->findChild<WidgetLayoutDesigner*>());
        EXPECT_TRUE(splitter->widget(1)->isAncestorOf(editor));
        // 256 and 256 until a screen size arrives: two equal halves.
        const QList<int> sizes = splitter->sizes();
        ASSERT_EQ(sizes.size(), 2);
        EXPECT_EQ(sizes[0], sizes[1]);
    }
    // The loop closes nothing, so the six cases add up to six tabs.
    EXPECT_EQ(tabWidget->count(), 6);

    // Closing the project takes every tab with it.
    tabs->clearProject();
    EXPECT_EQ(tabWidget->count(), 0);
}

TEST_F(EditorTabsTest, FollowingAProjectMakesTheTabsOfWhatIsOpenAlready)
{
    documents.logic(QStringLiteral("Open.logic"));
    documents.page(QStringLiteral("Open.page"));
    tabs->setProject(documents.projectLink());
    // Both documents were open before the tabs knew the project, so these tabs come from
    // setProject() and not from an opening seen later.
    EXPECT_EQ(tabWidget->count(), 2);
    // A second announcement of the same tree makes nothing twice.
    tabs->setUpAddedObjects(documents.projectLink().data(), documents.projectRoot());
    EXPECT_EQ(tabWidget->count(), 2);
}

TEST_F(EditorTabsTest, OpenDocumentsOfALinkedProjectGetTabsAndLoseThemWithTheProject)
{
    // A second project on the same library, so both know the same types.
    PanelDocuments libraryProject(library());
    libraryProject.logic(QStringLiteral("Shared.logic"));
    // The link refers to the project by its file, so the project has to be on disk before the link
    // is opened.
    ASSERT_TRUE(libraryProject.saveAll());
    auto link = library()->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    link->setFileName(documents.projectRoot(), libraryProject.projectFile());
    link->setProperty(QStringLiteral("type"), QStringLiteral("_ProjectRoot"));
    documents.projectRoot()->add(link);
    link->open();
    ASSERT_TRUE(link->getObject());
    const QSharedPointer<ProjectFile> shared = findFile(link, QStringLiteral("Shared.logic"));
    ASSERT_TRUE(shared);
    // Opened before the tabs follow the outer project, so its tab shows that documents behind a
    // link are reached as well.
    shared->open();

    tabs->setProject(documents.projectLink());
    ASSERT_EQ(tabWidget->count(), 1);
    EXPECT_EQ(tabWidget->tabText(0), "Shared.logic");
    tabs->clearProject();
    EXPECT_EQ(tabWidget->count(), 0);
    // Besides the tab, the lookup by document has to be cleared, or it would hand out an editor
    // that is gone.
    EXPECT_FALSE(tabs->logicEditor(shared->getObject()));
}

TEST(SplitterSizes, CanvasTakesTheScreenWidthAndTheGraphTheRestAtLeast256)
{
    struct Case
    {
        int splitter, screen;
        QList<int> sizes;
    };
    // With 1200 and 480, 720 remain and the graph gets 656 of them. With 700 and 480 only 220
    // remain, so the minimum of 256 applies even though both sides then exceed the splitter. A
    // screen wider than the splitter is kept at its full width, and a width of 0 gives an empty
    // list.
    const Case cases[] = {
        {1200, 480, {480, 656}},
        {700, 480, {480, 256}},
        {1200, 0, {}},
        {300, 800, {800, 256}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorTabs::splitterSizes(c.splitter, c.screen), c.sizes) << c.splitter << " " << c.screen;
}

TEST_F(EditorTabsTest, ScreenSizeReportResizesThePageSplitter)
{
    // Shown so that the splitter gets laid out and its sizes can be compared.
    window.show();
    tabs->setProject(documents.projectLink());
    const QSharedPointer<WidgetDocument> page = documents.page(QStringLiteral("Sized.page"));
    auto* splitter = qobject_cast<QSplitter*>(tabs->editorPage(page));
    ASSERT_TRUE(splitter);
    splitter->resize(1200, 600);
    auto* canvas = splitter->findChild<WidgetLayoutDesigner*>();
    ASSERT_TRUE(canvas);
    const QList<int> before = splitter->sizes();
    // A width of 0 must leave the sizes as they are, in keeping with the empty list for it in the
    // table above.
    emit canvas->screenSizeChanged(0, 272);
    EXPECT_EQ(splitter->sizes(), before);
    emit canvas->screenSizeChanged(480, 272);
    const QList<int> after = splitter->sizes();
    // The splitter is 1200 wide, but 480 and 656 make only 1136, so the sizes themselves cannot be
    // expected, just their ratio of about 0.73.
    ASSERT_EQ(after.size(), 2);
    // The splitter fits the two sides into its own width, in that ratio.
    EXPECT_NEAR(double(after[0]) / after[1], 480.0 / 656.0, 0.02);
}

TEST_F(EditorTabsTest, TitleStarAndUnsavedFilesFollowTheUndoStack)
{
    tabs->setProject(documents.projectLink());
    const QSharedPointer<LogicDocument> first = documents.logic(QStringLiteral("First.logic"));
    const QSharedPointer<LogicDocument> second = documents.logic(QStringLiteral("Second.logic"));
    // Collects the value of each signal in order; last() is the state reported most recently.
    QList<bool> unsaved;
    QObject::connect(tabs.get(), &EditorTabs::unsavedFilesChanged, [&unsaved](bool any) { unsaved << any; });
    auto title = [this](const QSharedPointer<BaseObject>& document) {
        return tabWidget->tabText(tabWidget->indexOf(tabs->editorPage(document)));
    };
    QUndoStack* firstStack = first->getUndoStack();
    QUndoStack* secondStack = second->getUndoStack();
    // With one shared stack a change would mark both titles, and the comparison of the two would
    // prove nothing.
    ASSERT_TRUE(firstStack && secondStack && firstStack != secondStack);

    firstStack->push(new TouchCommand);
    EXPECT_EQ(title(first), "First.logic*");
    EXPECT_EQ(title(second), "Second.logic");
    EXPECT_TRUE(unsaved.last());
    secondStack->push(new TouchCommand);
    EXPECT_EQ(tabs->unsavedFiles().size(), 2);

    // Undoing the only command takes the stack back to its clean state, so the star goes without
    // any saving.
    firstStack->undo();
    EXPECT_EQ(title(first), "First.logic");
    EXPECT_TRUE(unsaved.last()) << "the second file is still unsaved";
    secondStack->undo();
    EXPECT_FALSE(unsaved.last());
    EXPECT_TRUE(tabs->unsavedFiles().isEmpty());

    // An object without a tab (here the project's own root) is tracked too.
    QUndoStack* projectStack = documents.projectRoot()->getUndoStack();
    ASSERT_TRUE(projectStack);
    projectStack->push(new TouchCommand);
    // value(0) gives a null pointer for an empty list, so a missing entry fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(tabs->unsavedFiles().value(0), documents.projectLink());
    projectStack->undo();
    EXPECT_TRUE(tabs->unsavedFiles().isEmpty());
}

TEST_F(EditorTabsTest, RemovingASourceProxyRemovesItsTabAndTheTypesReadFromIt)
{
    tabs->setProject(documents.projectLink());
    auto resource = addSource(QStringLiteral("types.h"), "/* types */\n");
    resource->open();
    SourceEditor* editor = tabs->sourceEditor(resource->getObject());
    ASSERT_TRUE(editor);
    // Becomes null when the editor is destroyed, so the check below covers the widget itself and
    // not just its tab.
    QPointer<SourceEditor> guarded = editor;
    auto meta = QSharedPointer<MetaObject>::create();
    // The type is registered under the name of the file it was read from; that name lets it be
    // dropped again along with the file.
    library()->add(resource->getFileName(), QStringLiteral("TypeFromHeader"), meta);
    ASSERT_TRUE(library()->get(QStringLiteral("TypeFromHeader")));
    // An unsaved change, so that the removal also has to take the file off the unsaved list.
    editor->setText(QStringLiteral("changed\n"));
    ASSERT_TRUE(tabs->hasUnsavedFiles());

    // The file is removed from its folder without being closed first. The test processes no events
    // afterwards, so tab, editor, type and unsaved mark all have to be gone when this call
    // returns.
    resource->getParent().dynamicCast<ContainerObject>()->remove(resource);
    EXPECT_EQ(tabWidget->count(), 0);
    EXPECT_FALSE(guarded);
    EXPECT_FALSE(library()->get(QStringLiteral("TypeFromHeader")));
    EXPECT_FALSE(tabs->hasUnsavedFiles());
}

TEST_F(EditorTabsTest, CurrentCodeEditorIsClearedOnlyWithItsOwnTab)
{
    tabs->setProject(documents.projectLink());
    auto resource = addSource(QStringLiteral("a.c"), "a\n");
    resource->open();
    const QSharedPointer<LogicDocument> logic = documents.logic(QStringLiteral("Other.logic"));
    SourceEditor* editor = tabs->sourceEditor(resource->getObject());
    ASSERT_TRUE(editor);
    tabs->setCurrentCodeEditor(editor);

    // Closes an unrelated tab; clearing the current code editor on any closing would fail the next
    // check.
    logic->getParent().dynamicCast<ProjectFileLink>()->close();
    EXPECT_EQ(tabs->currentCodeEditor(), editor);
    resource->close();
    // The pointer has to be reset along with the tab, or it would lead to an editor that no longer
    // exists.
    EXPECT_EQ(tabs->currentCodeEditor(), nullptr);
    EXPECT_EQ(tabWidget->count(), 0);
}

TEST_F(EditorTabsTest, AGraphSelectionReachesThePropertyBrowserAfterTheEditorsOwnHandling)
{
    tabs->setProject(documents.projectLink());
    const QSharedPointer<LogicDocument> logic = documents.logic(QStringLiteral("Chosen.logic"));
    const QSharedPointer<BaseObject> node = PanelDocuments::addNode(logic, QStringLiteral("TestAllKinds"), "Node");
    LogicEditor* editor = tabs->logicEditor(logic);
    ASSERT_TRUE(editor);
    QList<QList<QSharedPointer<BaseObject>>> reported;
    QObject::connect(tabs.get(), &EditorTabs::editorSelectionChanged,
        [&reported](const QList<QSharedPointer<BaseObject>>& selection) { reported << selection; });
    // Set to true beforehand, so that the final check can see the selection turn it off.
    tabs->preview()->setPropertyBrowserShowsSelection(true);
    editor->syncSelectedWidgets({node});
    EXPECT_TRUE(reported.isEmpty()) << "queued";
    // The report waits in the event queue until this point, which lets the editor finish its own
    // handling first. Exactly one report with the chosen node has to arrive.
    settle();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first(), QList<QSharedPointer<BaseObject>>({node}));
    EXPECT_FALSE(tabs->preview()->propertyBrowserShowsSelection());
}

} // namespace
