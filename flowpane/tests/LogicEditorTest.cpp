/*
 * Tests the logic editor as a user or the rest of the program would drive it: selection, creating,
 * dropping and deleting nodes, the context menu, the name dialogs, zoom and tool tips. A test
 * fills the document with nodes and wires first, opens the editor on it, then acts through editor
 * calls or synthetic view events. Results are read from the editor, the document, its undo stack
 * and the list of emitted selections. Modal dialogs are answered by a responder, so no test waits
 * for a person.
 */
#include "LogicEditorFixture.h"

#include "UndoInspector.h"
#include "ViewEvents.h"

#include <MetaLogicObject.h>
#include <Prompt.h>
#include <PromptResponder.h>

#include <QAction>
#include <QGraphicsScene>
#include <QHelpEvent>
#include <QInputDialog>
#include <QMimeData>
#include <QToolTip>

#include <cmath>

namespace {

using SelectionList = QList<QSharedPointer<BaseObject>>;

// Picks a name in the editor's name dialogs and records what was offered.
class NamePicker : public PromptResponder
{
public:
    // The responder is global to Prompt, so a picker replaces the current one for its lifetime and
    // puts it back at the end. Pickers that overlap have to end in reverse order.
    NamePicker() { previous = Prompt::setResponder(this); }
    ~NamePicker() override { Prompt::setResponder(previous); }
    // An answer left at its defaults counts as cancelled. That is what a dialog other than a
    // QInputDialog gets, and also a name dialog while pick is empty. Title and choices are
    // recorded before pick is looked at, so cancelled name dialogs are on record too.
    PromptAnswer answer(const PromptRequest& request) override
    {
        PromptAnswer result;
        auto* dialog = qobject_cast<QInputDialog*>(request.dialog);
        if (!dialog)
            return result;
        titles << dialog->windowTitle();
        offered << dialog->comboBoxItems();
        if (pick.isEmpty())
            return result;
        // The chosen name travels in the dialog itself; the answer only says that it was accepted.
        dialog->setTextValue(pick);
        result.result = QDialog::Accepted;
        result.accepted = true;
        return result;
    }
    QString pick;
    QStringList titles;
    QList<QStringList> offered;
    PromptResponder* previous;
};

class LogicEditorTest : public LogicEditorFixture
{
protected:
    // Connects after open, so that only what happens later lands in emitted. Tests that count
    // emissions rely on this.
    void openWatched()
    {
        open();
        QObject::connect(
            editor.get(), &LogicEditor::selectionChanged, [this](const SelectionList& list) { emitted << list; });
    }
    // Compares selections where the order does not matter. Objects are compared by identity, and
    // duplicates would be lost, so emission counts are checked on the lists.
    static QSet<QSharedPointer<BaseObject>> setOf(const SelectionList& list) { return {list.begin(), list.end()}; }
    QWidget* viewport() { return editor->viewport(); }
    QPoint viewPoint(const QPointF& scenePoint) { return editor->mapFromScene(scenePoint); }

    // One entry for each emission, oldest first. The base class's TearDown closes the editor
    // before this member is destroyed, so a signal sent while closing still finds the list.
    QList<SelectionList> emitted;
};

// Contrasts the two ways to select from outside. changeSelectedWidgets adds or removes objects and
// reports the nodes then selected; syncSelectedWidgets replaces the selection and reports the list
// it was given, in its order. The stranger is never added to the document and so has no node: the
// first call drops it from the report, the second passes it on.
TEST_F(LogicEditorTest, SelectionFromOutside)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
    auto stranger = catalogue.create(QStringLiteral("TestWidget"));
    openWatched();

    // An empty change is not reported, but a change that names only the stranger is, with an empty
    // list.
    editor->changeSelectedWidgets({}, true);
    EXPECT_TRUE(emitted.isEmpty());
    editor->changeSelectedWidgets({stranger}, true);
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_TRUE(emitted.last().isEmpty());

    editor->changeSelectedWidgets({a, b}, true);
    EXPECT_EQ(setOf(emitted.last()), setOf({a, b}));
    EXPECT_TRUE(nodeOf(a)->isSelected());
    editor->changeSelectedWidgets({a}, false);
    EXPECT_EQ(emitted.last(), SelectionList{b});

    editor->syncSelectedWidgets({stranger, a});
    EXPECT_EQ(emitted.last(), (SelectionList{stranger, a}));
    // The reported list holds two objects, the editor's own set just the one that has a node.
    EXPECT_EQ(editor->getSelectedNodes(), setOf({a}));
    EXPECT_FALSE(nodeOf(b)->isSelected());

    editor->syncSelectedWidgets({});
    EXPECT_TRUE(emitted.last().isEmpty());
    EXPECT_FALSE(editor->hasSelectedNodes());
    EXPECT_TRUE(editor->scene()->selectedItems().isEmpty());
}

// Three moves and a release bring only two emissions: the first move encloses a, the second grows
// the band by 10 units without reaching anything new, and the third takes in b. The wire between
// them stays out of the selection.
TEST_F(LogicEditorTest, RubberBandEmitsOncePerChangeAndIgnoresWires)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 300, 0);
    auto w = wire(a, QStringLiteral("result"), b, QStringLiteral("count"));
    openWatched();
    const QRectF ra = nodeOf(a)->sceneBoundingRect();
    const QRectF rb = nodeOf(b)->sceneBoundingRect();
    // Starts 20 units outside the node's corner: a press on the node itself would drag the node
    // instead of opening a band.
    const QPoint start = viewPoint(ra.topLeft() - QPointF(20, 20));
    ViewEvents::press(editor.get(), start, Qt::LeftButton);
    ViewEvents::move(editor.get(), viewPoint(ra.bottomRight() + QPointF(20, 20)), Qt::LeftButton);
    ViewEvents::move(editor.get(), viewPoint(ra.bottomRight() + QPointF(30, 20)), Qt::LeftButton);
    ViewEvents::move(editor.get(), viewPoint(rb.bottomRight() + QPointF(20, 20)), Qt::LeftButton);
    ViewEvents::release(editor.get(), viewPoint(rb.bottomRight() + QPointF(20, 20)), Qt::LeftButton);
    ASSERT_EQ(emitted.size(), 2);
    EXPECT_EQ(emitted.at(0), SelectionList{a});
    EXPECT_EQ(setOf(emitted.at(1)), setOf({a, b}));
    EXPECT_FALSE(lineOf(w)->isSelected());

    // A wire selected on its own is not a node: the editor's set stays.
    editor->scene()->clearSelection();
    // Emptied after clearSelection, so that whatever the clearing reported is not taken for an
    // effect of the wire.
    emitted.clear();
    lineOf(w)->setSelected(true);
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_FALSE(editor->hasSelectedNodes());
}

// Creation takes two calls: the first hands out the new object, the second puts it into the
// document and selects it alone. The test holds on to the object, so it can still look for its
// node after undo has taken it out.
TEST_F(LogicEditorTest, CreatedNodeIsTheOnlySelectionAndUndoDropsIt)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    openWatched();
    editor->changeSelectedWidgets({a}, true);
    auto created = editor->commandCreateBegin(QStringLiteral("TestCompact"));
    ASSERT_TRUE(created);
    editor->commandCreateFinish(created);
    ASSERT_TRUE(nodeOf(created));
    EXPECT_EQ(editor->getSelectedNodes(), setOf({created}));
    EXPECT_FALSE(nodeOf(a)->isSelected());
    // The step holds the added object and nothing else; selecting the new node is no undo command
    // of its own.
    EXPECT_EQ(UndoInspector(stack()).lastChildClasses(), QStringList{"CommandAddObject"});

    emitted.clear();
    stack()->undo();
    EXPECT_FALSE(nodeOf(created));
    EXPECT_FALSE(editor->hasSelectedNodes());
    ASSERT_FALSE(emitted.isEmpty());
    EXPECT_TRUE(emitted.last().isEmpty());
    // Coming back by redo does not select it again.
    stack()->redo();
    ASSERT_TRUE(nodeOf(created));
    EXPECT_FALSE(editor->hasSelectedNodes());
}

// The type is changed in the library while the editor is open, and the node has to show the new
// pin at once, without a turn of the event loop.
TEST_F(LogicEditorTest, CatalogueChangeReloadsOnlyNodesOfThatType)
{
    auto compact = node(QStringLiteral("TestCompact"), QStringLiteral("c"));
    auto all = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    open();
    const int allPins = nodeOf(all)->getModel().getInterfaces().size();
    auto meta = catalogue.library()->get(QStringLiteral("TestCompact")).dynamicCast<const MetaLogicObject>();
    // The library hands out the description as const, so a copy gets the extra output and is then
    // added under the same name in place of the old one.
    auto changed = QSharedPointer<MetaLogicObject>::create(*meta);
    changed->outputVariables[QStringLiteral("extra")].type = QStringLiteral("int");
    catalogue.library()->add(QStringLiteral("test"), QStringLiteral("TestCompact"), changed);

    logicEditor::objectNode::InterfaceInfo pin;
    EXPECT_TRUE(nodeOf(compact)->getModel().findInterface(QStringLiteral("extra"), pin));
    EXPECT_EQ(nodeOf(all)->getModel().getInterfaces().size(), allPins);
}

// The plain name is taken if it is free, otherwise the lowest free number from 2 on: with "n" and
// "n 3" taken the answer is "n 2". A lone "n 2" does not block "n", and case counts, so "N" does
// not either.
TEST_F(LogicEditorTest, UniqueNamesOverTheWholeDocument)
{
    const struct
    {
        QStringList taken;
        QString expected;
    } cases[] = {
        {{}, "n"},
        {{"n"}, "n 2"},
        {{"n", "n 2"}, "n 3"},
        {{"n 2"}, "n"},
        {{"N"}, "n"},
        {{"n", "n 3"}, "n 2"},
    };
    for (const auto& c : cases) {
        // A new document for each row, or names from earlier rows would count as taken.
        PanelDocuments fresh(catalogue.library());
        auto doc = fresh.logic();
        int i = 0;
        for (const QString& name : c.taken) {
            // Names count wherever they are: give one to a wire.
            if (i++ % 2 == 0) {
                PanelDocuments::addNode(doc, QStringLiteral("TestAllKinds"), name);
            } else {
                auto connection
                    = catalogue.library()->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
                connection->setName(name);
                doc->getConnectionContainer()->add(connection);
            }
        }
        // The editor is neither initialised nor shown, so the answer has to come from the document
        // and not from nodes on display.
        LogicEditor view(doc);
        EXPECT_EQ(view.uniqueName(QStringLiteral("n")), c.expected) << c.taken.join(',').toStdString();
    }
}

// Dropping an object type creates a node at the scene point under the pointer, named after the
// type's display name and not its identifier. A second drop at the same place gets the next free
// name.
TEST_F(LogicEditorTest, DropCreatesKnownTypesWhereDropped)
{
    open();
    editor->setTransform(QTransform::fromScale(3, 3));
    QMimeData data;
    data.setData(LogicEditor::newObjectFormat(), QByteArrayLiteral("TestAllKinds"));
    const QPoint at(101, 202);
    const QPointF scenePoint = editor->mapToScene(at);
    EXPECT_TRUE(ViewEvents::dropMime(editor.get(), at, data));
    ASSERT_EQ(editor->getNodes().size(), 1);
    auto created = editor->getNodes().firstKey();
    // At scale 3 the scene point is seldom whole. The conversion cuts toward zero, so 33.67
    // becomes 33 and -33.67 becomes -33.
    EXPECT_EQ(created->getX(), int(scenePoint.x()));
    EXPECT_EQ(created->getY(), int(scenePoint.y()));
    EXPECT_EQ(created->getName(), "All Kinds");
    EXPECT_TRUE(ViewEvents::dropMime(editor.get(), at, data));
    QStringList names;
    for (const auto& object : editor->getNodes().keys())
        names << object->getName();
    // The map is keyed by object pointers, so its order says nothing about the names.
    names.sort();
    EXPECT_EQ(names, (QStringList{"All Kinds", "All Kinds 2"}));

    // An unknown type creates nothing; another format is refused at once.
    const int steps = stack()->count();
    QMimeData unknown;
    unknown.setData(LogicEditor::newObjectFormat(), QByteArrayLiteral("NoSuchType"));
    EXPECT_FALSE(ViewEvents::dropMime(editor.get(), at, unknown));
    EXPECT_EQ(editor->getNodes().size(), 2);
    EXPECT_EQ(stack()->count(), steps);
    QMimeData text;
    text.setText(QStringLiteral("TestAllKinds"));
    // Starts as true, so the false checked below has to come from the refused entry.
    bool entered = true;
    EXPECT_FALSE(ViewEvents::dropMime(editor.get(), at, text, Qt::CopyAction, &entered));
    EXPECT_FALSE(entered);
}

// Deleting nodes also removes the wires attached to them, in a single undo step, and undo brings
// nodes and wires back together. Node c stays although its wire goes.
TEST_F(LogicEditorTest, DeleteTakesWiresInOneStepAndUndoBringsThemBack)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), 400, 300);
    auto ab = wire(a, QStringLiteral("result"), b, QStringLiteral("count"));
    auto ac = wire(a, QStringLiteral("result"), c, QStringLiteral("count"));
    open();

    const int steps = stack()->count();
    ViewEvents::keyRelease(editor.get(), Qt::Key_Delete);
    EXPECT_EQ(stack()->count(), steps) << "nothing selected: no step";

    editor->changeSelectedWidgets({a, b}, true);
    lineOf(ab)->setSelected(true);
    // The four are a, b, ab and ac. The wire ab is selected and also hangs on both nodes but
    // counts once; ac is there only because it starts at a.
    EXPECT_EQ(editor->getSelectedItemsPlusConnections().size(), 4);
    ViewEvents::keyRelease(editor.get(), Qt::Key_Delete);
    UndoInspector undo(stack());
    EXPECT_EQ(stack()->count(), steps + 1);
    EXPECT_EQ(undo.lastText(), "Delete");
    // One removal for each of the four items, all children of the one "Delete" step. A wire listed
    // twice would show up here as a fifth.
    EXPECT_EQ(undo.lastChildClasses(),
        (QStringList{"CommandRemoveObject", "CommandRemoveObject", "CommandRemoveObject", "CommandRemoveObject"}));
    EXPECT_FALSE(nodeOf(a));
    EXPECT_FALSE(lineOf(ab));
    EXPECT_FALSE(lineOf(ac));
    EXPECT_TRUE(nodeOf(c));
    EXPECT_FALSE(editor->hasSelectedNodes());

    stack()->undo();
    // A restored wire may still wait for its check, so the event loop gets a turn before the wires
    // are asked whether they are valid.
    QCoreApplication::processEvents();
    ASSERT_TRUE(nodeOf(a));
    ASSERT_TRUE(lineOf(ab));
    ASSERT_TRUE(lineOf(ac));
    EXPECT_TRUE(lineOf(ab)->valid());
    EXPECT_TRUE(lineOf(ac)->valid());
}

TEST_F(LogicEditorTest, ADocumentWithoutUndoStackIsChangedDirectly)
{
    // Made by the library directly and not through PanelDocuments, which is how the document comes
    // to have no undo stack.
    auto loose = catalogue.library()->createObject(QStringLiteral("_LogicDocument")).dynamicCast<LogicDocument>();
    loose->validate();
    PanelDocuments::addNode(loose, QStringLiteral("TestAllKinds"), QStringLiteral("x"));
    TestLogicEditor view(loose);
    view.init();
    // The same commands as with a stack, but their effect is immediate: one node becomes two, and
    // deleting the new one leaves one.
    auto created = view.commandCreateBegin(QStringLiteral("TestCompact"));
    view.commandCreateFinish(created);
    EXPECT_EQ(view.getNodes().size(), 2);
    view.changeSelectedWidgets({created}, true);
    view.commandDelete();
    EXPECT_EQ(view.getNodes().size(), 1);
}

// The menu is built from the current state. Hide goes away once no node is visible, Show appears
// once one is hidden, and Show all is missing with one hidden node but present with all three.
TEST_F(LogicEditorTest, ContextMenuOffersWhatApplies)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), 800);
    open();
    // Builds a new menu at each call, since an existing one would not reflect nodes hidden since
    // then. The entries must carry no shortcut of their own.
    const auto entries = [this]() {
        std::unique_ptr<QMenu> menu(editor->buildContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            EXPECT_TRUE(action->shortcut().isEmpty());
        }
        return texts;
    };
    EXPECT_EQ(entries(), (QStringList{"Find", "-", "Hide"}));
    nodeOf(a)->setVisible(false);
    EXPECT_EQ(entries(), (QStringList{"Find", "-", "Show", "Hide"}));
    nodeOf(b)->setVisible(false);
    nodeOf(c)->setVisible(false);
    EXPECT_EQ(entries(), (QStringList{"Find", "-", "Show", "Show all"}));

    // An entry runs the same handler as its key.
    std::unique_ptr<QMenu> menu(editor->buildContextMenu());
    // Index 3 is "Show all": the separator counts as an action too, so the list runs Find,
    // separator, Show, Show all.
    menu->actions().at(3)->trigger();
    EXPECT_TRUE(nodeOf(a)->isVisible() && nodeOf(b)->isVisible() && nodeOf(c)->isVisible());
}

// Walks through the keys for hiding, showing and finding a node by name. Hide offers only visible
// nodes and Show only hidden ones, so the offered lists also tell which nodes were hidden at that
// moment. The node beta lies at (3000, 1500), far outside the 800 by 600 view, so finding it has
// to scroll.
TEST_F(LogicEditorTest, FindHideAndShowByName)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("alpha"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("beta"), 3000, 1500);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("gamma"), 400);
    open();
    NamePicker picker;

    picker.pick = QStringLiteral("beta");
    ViewEvents::keyRelease(editor.get(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(picker.titles.last(), "Hide Node");
    EXPECT_EQ(picker.offered.last(), (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_FALSE(nodeOf(b)->isVisible());

    picker.pick = QStringLiteral("gamma");
    ViewEvents::keyRelease(editor.get(), Qt::Key_H, Qt::AltModifier);
    // The list is without beta, which the step before has hidden.
    EXPECT_EQ(picker.offered.last(), (QStringList{"alpha", "gamma"}));

    picker.pick = QStringLiteral("gamma");
    ViewEvents::keyRelease(editor.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(picker.titles.last(), "Show Node");
    EXPECT_EQ(picker.offered.last(), (QStringList{"beta", "gamma"}));
    EXPECT_TRUE(nodeOf(c)->isVisible());

    // Find shows a hidden node, adds it to the selection and centres it.
    editor->changeSelectedWidgets({a}, true);
    picker.pick = QStringLiteral("beta");
    ViewEvents::keyRelease(editor.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(picker.titles.last(), "Find Node");
    EXPECT_TRUE(nodeOf(b)->isVisible());
    EXPECT_TRUE(nodeOf(b)->isSelected());
    EXPECT_TRUE(nodeOf(a)->isSelected());
    EXPECT_TRUE(nodeOf(b)->hasFocus());
    // The part of the scene now on display. Only the node's centre has to lie in it, not the whole
    // node.
    const QRectF shown = editor->mapToScene(editor->viewport()->rect()).boundingRect();
    EXPECT_TRUE(shown.contains(nodeOf(b)->sceneBoundingRect().center()));

    // Cancelling does nothing; Show all needs no dialog.
    nodeOf(a)->setFocus();
    nodeOf(a)->setVisible(false);
    nodeOf(c)->setVisible(false);
    picker.pick.clear();
    ViewEvents::keyRelease(editor.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(nodeOf(a)->isVisible());
    // Counted after the cancelled dialog, which was recorded as well. An unchanged number after
    // the next key proves that no further dialog was opened.
    const int dialogs = picker.titles.size();
    // Released while a node has the focus: the editor's key still wins.
    ViewEvents::keyRelease(editor.get(), Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(picker.titles.size(), dialogs);
    EXPECT_TRUE(nodeOf(a)->isVisible());
    EXPECT_TRUE(nodeOf(c)->isVisible());
}

// The two nodes stretch the scene far to both sides, so the scroll bars have room to hold the
// point in place. The position is off the middle of the view; at the middle, a zoom about the
// view's centre would pass as well.
TEST_F(LogicEditorTest, WheelZoomKeepsTheScenePointUnderAStillPointer)
{
    // Nothing in a logic document asks for hover events, so the view hears
    // of no mouse move while the pointer rests between wheel steps.
    node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), -2000, -1000);
    node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 2000, 1000);
    open();
    const QPoint at(201, 51);
    // Taken once before the loop: each step is held against the starting point, so small shifts
    // that add up would fail.
    const QPointF before = editor->mapToScene(at);
    for (int step = 0; step < 3; ++step) {
        ViewEvents::wheel(editor.get(), at, 120);
        const QPointF after = editor->mapToScene(at);
        EXPECT_NEAR(after.x(), before.x(), 1.0) << step;
        EXPECT_NEAR(after.y(), before.y(), 1.0) << step;
    }
    // Three steps make 2.828, which is not near enough to 3 to be snapped.
    EXPECT_NEAR(editor->zoom(), 2 * std::sqrt(2.0), 1e-9);
}

// The node sits at (0, 0), so scene points and the node's own coordinates are the same here. The
// title area gives type, name and description; the left and right dots of the row at height 30
// give the pin's text.
TEST_F(LogicEditorTest, ToolTipsArriveThroughTheViewport)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("alpha"));
    open();
    editor->centerOn(nodeOf(a));
    QCoreApplication::processEvents();
    // Sends the help event to the viewport, where a scroll area receives its pointer events, with
    // the position in both viewport and screen coordinates. The event is handled before sendEvent
    // returns, so the tip can be read at once; an empty string stands for no tip.
    const auto tip = [this](const QPointF& scenePoint) {
        QToolTip::hideText();
        const QPoint at = viewPoint(scenePoint);
        QHelpEvent event(QEvent::ToolTip, at, viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tip(QPointF(100, 9)), "TestAllKinds : alpha\nA type with a property of every kind.");
    EXPECT_EQ(tip(QPointF(12, 30)), "call : Start");
    EXPECT_EQ(tip(QPointF(188, 30)), "call : Start");
    // Between the dots of a row nothing is shown.
    EXPECT_EQ(nodeOf(a)->getView().toolTipAt(QPointF(100, 30), nodeOf(a)->getModel()), "");
    // The tool tip belongs to the application and not to the editor, so it would not go away with
    // this test's fixture.
    QToolTip::hideText();
}

} // namespace
