/*
 * Checks which selections of the project tree can be dragged and where they may be dropped. A
 * widget payload names just the document and one widget, so a drop depends on the browser's
 * current selection as well, and the tests select before they drop. An accepted widget drop
 * becomes one step on the document's undo stack, while a refused one must leave both stack and
 * parents as they were. Selections that include a file go through the project browser's file drag
 * instead, which moves the file on disk.
 */
#include "ScreenProjectBrowser.h"

#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "ScriptedPrompts.h"
#include "UndoInspector.h"
#include "ViewEvents.h"

#include "ProjectFileLink.h"
#include "ProjectFolder.h"
#include "WidgetDocument.h"

#include "BaseObject.h"
#include "ContainerObject.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Objects = QList<QSharedPointer<BaseObject>>;

struct ScreenProjectBrowserTest : ::testing::Test
{
    // Has to come before the documents and the browser, whose initialisers take its library.
    PanelCatalogue catalogue;
    PanelDocuments documents{catalogue.library()};
    ScreenProjectBrowser browser{catalogue.library(), nullptr};
    QSharedPointer<WidgetDocument> screen;
    QSharedPointer<WidgetDocument> other;
    QSharedPointer<ContainerObject> container;
    QSharedPointer<BaseObject> panel; // a layout widget holding `inner`
    QSharedPointer<BaseObject> inner;
    QSharedPointer<BaseObject> button;
    QSharedPointer<BaseObject> locked;
    QSharedPointer<BaseObject> foreign; // in the other document
    QUndoStack* stack = nullptr;

    void SetUp() override
    {
        screen = documents.widget(QStringLiteral("Screen.kro"));
        other = documents.widget(QStringLiteral("Other.kro"));
        container = screen->getWidgetContainer();
        // The resulting tree: the container holds panel, button and locked, and panel holds inner.
        // The other document holds just foreign.
        panel = PanelDocuments::addWidget(
            container, QStringLiteral("TestLayout"), QStringLiteral("panel"), 0, 0, 100, 100);
        inner = PanelDocuments::addWidget(panel.dynamicCast<ContainerObject>(), QStringLiteral("TestWidget"),
            QStringLiteral("inner"), 10, 10, 20, 20);
        button = PanelDocuments::addWidget(
            container, QStringLiteral("TestWidget"), QStringLiteral("button"), 0, 0, 10, 10);
        // A layout widget like panel, so that a refused drop is due to the lock and not to the
        // widget's type. The same holds for foreign and its document.
        locked = PanelDocuments::addWidget(
            container, QStringLiteral("TestLayout"), QStringLiteral("locked"), 0, 0, 10, 10);
        locked->setLocked(true);
        foreign = PanelDocuments::addWidget(
            other->getWidgetContainer(), QStringLiteral("TestLayout"), QStringLiteral("foreign"), 0, 0, 10, 10);
        stack = PanelDocuments::undoStackOf(screen);
        ASSERT_NE(stack, nullptr);
        // The tree is filled, expanded and shown at a real size because drops are aimed at pixel
        // positions, and an item under a collapsed parent has no rectangle to aim at.
        browser.setRoot(documents.projectLink());
        browser.expandAll();
        browser.resize(400, 600);
        ASSERT_TRUE(HeadlessRules::showActive(&browser));
    }

    void select(const Objects& objects)
    {
        // setSelected() adds to what is already selected, so the old selection has to go first.
        browser.clearSelection();
        for (const QSharedPointer<BaseObject>& object : objects)
            browser.itemOf(object.data())->setSelected(true);
    }
    QPoint at(const QSharedPointer<BaseObject>& object)
    {
        QTreeWidgetItem* item = browser.itemOf(object.data());
        // Scroll first: the rectangle is in viewport coordinates and would otherwise be stale or
        // outside the visible part.
        browser.scrollToItem(item);
        return browser.visualItemRect(item).center();
    }
    // Drops a widget drag of the current selection onto the object.
    bool dropOnto(const QSharedPointer<BaseObject>& target, const QMimeData* data = nullptr)
    {
        // Keeps a payload made here alive until the drop returns; one passed in stays with the
        // caller.
        std::unique_ptr<QMimeData> own;
        if (!data) {
            own.reset(ScreenProjectBrowser::widgetDragData(browser.selectedObjects()));
            data = own.get();
        }
        // False means either that the selection gave no payload, in which case nothing is dropped,
        // or that the browser refused it.
        return data && ViewEvents::dropMime(&browser, at(target), *data, Qt::MoveAction);
    }
};

TEST_F(ScreenProjectBrowserTest, OnlyWidgetsOfOneDocumentThatAreNotLockedStartAWidgetDrag)
{
    // The two widgets have different parents, which is allowed as long as they share a document.
    // The caller owns the returned data.
    std::unique_ptr<QMimeData> data(ScreenProjectBrowser::widgetDragData({button, inner}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(QStringLiteral("vnd.halvorn.kro4.widget-selection")), screen->getUuid().toString().toUtf8());
    // 36 characters of UUID plus the braces around it.
    EXPECT_EQ(screen->getUuid().toString().size(), 38);
    // The text carries the first widget's name alone, although two are dragged.
    EXPECT_EQ(data->text(), QStringLiteral("button"));
    // The root container passes, while the document that holds it is among the refused cases.
    EXPECT_TRUE(ScreenProjectBrowser::widgetsDraggable({container}));

    auto link = screen->getRootProxy().dynamicCast<ProjectFileLink>();
    struct Case
    {
        const char* what;
        Objects selection;
    };
    // Most cases pair the draggable button with one unsuitable object, so a single bad entry has
    // to refuse the whole selection. The widget x is not locked itself; a locked parent is enough.
    const QList<Case> refused = {
        {"nothing", {}},
        {"two documents", {button, foreign}},
        {"a locked widget", {button, locked}},
        {"a widget inside a locked one",
            {PanelDocuments::addWidget(
                locked.dynamicCast<ContainerObject>(), QStringLiteral("TestWidget"), QStringLiteral("x"), 0, 0, 1, 1)}},
        {"a file", {button, link}},
        {"the document itself", {screen}},
    };
    for (const Case& c : refused)
        EXPECT_EQ(ScreenProjectBrowser::widgetDragData(c.selection), nullptr) << c.what;

    // The project browser's drag then carries the selected files only.
    std::unique_ptr<QMimeData> files(browser.fileDragData({button, link}));
    ASSERT_TRUE(files);
    EXPECT_EQ(files->data(QStringLiteral("vnd.halvorn.kro4.project-files")), link->getFileName().toUtf8());
    // Without a file in the selection there is nothing to fall back to, and widgets of two
    // documents make no widget drag either.
    EXPECT_EQ(browser.fileDragData({button, foreign}), nullptr);
}

TEST_F(ScreenProjectBrowserTest, DropsOntoTheSelectionOtherDocumentsLockedOrNonContainersAreRefused)
{
    auto link = screen->getRootProxy().dynamicCast<ProjectFileLink>();
    struct Case
    {
        const char* what;
        Objects selection;
        QSharedPointer<BaseObject> target;
    };
    // Every selection here is a valid drag, so the refusal has to come from the target. Dropping
    // panel onto inner, for instance, would put panel inside its own child.
    const QList<Case> cases = {
        {"onto a dragged widget", {panel, button}, panel},
        {"onto a widget inside a dragged one", {panel}, inner},
        {"onto a widget of another document", {button}, foreign},
        {"onto a locked widget", {button}, locked},
        {"onto the file's link", {button}, link},
        {"onto the document", {button}, screen},
    };
    for (const Case& c : cases) {
        select(c.selection);
        std::unique_ptr<QMimeData> data(ScreenProjectBrowser::widgetDragData(c.selection));
        // Without this check dropOnto() would get null, build its own payload and hide a failure
        // to create this one.
        ASSERT_TRUE(data) << c.what;
        EXPECT_FALSE(dropOnto(c.target, data.get())) << c.what;
        // Even an empty undo step would count as a change.
        EXPECT_EQ(stack->count(), 0) << c.what;
        EXPECT_EQ(inner->getParent(), panel) << c.what;
        EXPECT_EQ(button->getParent(), container) << c.what;
    }

    // A payload naming another document is refused over this one.
    select({button});
    // The payload is well formed and panel normally accepts button, so only the mismatch between
    // the named document and the target's document can refuse it.
    QMimeData stale;
    stale.setData(QStringLiteral("vnd.halvorn.kro4.widget-selection"), other->getUuid().toString().toUtf8());
    EXPECT_FALSE(dropOnto(panel, &stale));
    EXPECT_EQ(stack->count(), 0);
}

TEST_F(ScreenProjectBrowserTest, DroppedWidgetsMoveInOneUndoStep)
{
    select({inner, button});
    const Objects selection = browser.selectedObjects();
    ASSERT_TRUE(dropOnto(container));
    EXPECT_EQ(inner->getParent(), container);
    EXPECT_EQ(button->getParent(), container);
    // One step for both widgets, made of one child command each. The button gets a command too,
    // although it is already in the container.
    ASSERT_EQ(stack->count(), 1);
    UndoInspector inspector(stack);
    EXPECT_EQ(inspector.lastText(), QStringLiteral("Re-order Widgets"));
    EXPECT_EQ(inspector.lastChildClasses(),
        (QStringList{QStringLiteral("CommandAddObject"), QStringLiteral("CommandAddObject")}));
    // The tree must follow the move, and follow it back after the undo.
    EXPECT_EQ(browser.itemOf(inner.data())->parent(), browser.itemOf(container.data()));

    stack->undo();
    EXPECT_EQ(inner->getParent(), panel);
    EXPECT_EQ(button->getParent(), container);
    EXPECT_EQ(browser.itemOf(inner.data())->parent(), browser.itemOf(panel.data()));

    // Into a layout widget.
    browser.expandAll();
    select({button});
    ASSERT_TRUE(dropOnto(panel));
    EXPECT_EQ(button->getParent(), panel);
    // After the undo the stack stands at 0 with one step to redo. Pushing a new step discards that
    // one, so the count stays at 1.
    EXPECT_EQ(stack->count(), 1) << "the undone step was replaced";

    // Onto the container that already holds them: a step that changes nothing.
    browser.expandAll();
    select({inner, button});
    ASSERT_TRUE(dropOnto(panel));
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(inner->getParent(), panel);
    EXPECT_EQ(button->getParent(), panel);
}

TEST_F(ScreenProjectBrowserTest, FileDragsFallBackToTheProjectBrowser)
{
    auto link = screen->getRootProxy().dynamicCast<ProjectFileLink>();
    auto sub = documents.projectRoot()->subFolder(QStringLiteral("Sub"));
    // The folder so far exists in the project alone. The drop moves a real file, so the directory
    // is made and the documents are saved first.
    QDir().mkpath(documents.path(QStringLiteral("Sub")));
    ASSERT_TRUE(documents.saveAll());
    // The new folder needs a visible row before it can be a drop target.
    browser.expandAll();
    select({link});
    std::unique_ptr<QMimeData> data(browser.fileDragData(browser.selectedObjects()));
    ASSERT_TRUE(data);
    // Created before the drop so that it records any question asked during it; the move is
    // expected to ask none.
    ScriptedPrompts prompts;
    EXPECT_TRUE(ViewEvents::dropMime(&browser, at(sub), *data, Qt::CopyAction | Qt::MoveAction));
    // Both sides are checked: the link's place in the project and the file's place on disk.
    EXPECT_EQ(link->getParent(), sub);
    EXPECT_TRUE(QFileInfo::exists(documents.path(QStringLiteral("Sub/Screen.kro"))));
    EXPECT_EQ(prompts.asked().size(), 0);

    // A file drag over a widget finds no folder there.
    select({link});
    EXPECT_FALSE(ViewEvents::dropMime(&browser, at(panel), *data, Qt::CopyAction | Qt::MoveAction));
}

} // namespace
