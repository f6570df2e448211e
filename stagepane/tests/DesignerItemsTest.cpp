/*
 * Exercises the widget layout designer against a live document: widgets go into the shared
 * container, and the designer keeps one outline view for each of them, which the tests look up by
 * widget. A test builds its widgets, calls makeDesigner, and then acts through property changes,
 * designer commands or simulated mouse and drop events. Results are read back from the outlines,
 * the widgets' properties, the signal spies and the undo stack. The designer must exist before
 * views are looked up or widgets selected, and tests that watch a live change make that change
 * after it is created. Coordinates are scene positions, turned into viewport pixels by viewAt
 * before an event is sent.
 */
#include "DesignerFixture.h"

#include "ViewEvents.h"
#include "WidgetEditor.h"

#include <ObjectNode.h>

#include <QMenu>

#include <cmath>
#include <QMimeData>

namespace {

using Objects = QList<QSharedPointer<BaseObject>>;
using DesignerItemsTest = DesignerFixture;

// Unpacks the widget list carried by a signal argument into a set, so comparisons ignore the order
// in which the scene reports items. A repeated entry would collapse into one, and a variant
// holding another type gives an empty set.
QSet<QSharedPointer<BaseObject>> setOf(const QVariant& v)
{
    const Objects list = v.value<Objects>();
    return QSet<QSharedPointer<BaseObject>>(list.begin(), list.end());
}

// An outline has three possible sources: the rectangle reported by the renderer, the pair of end
// points of a span, or the container's own geometry. The 5, 5, 10, 10 given to the button at
// creation appear in neither of its expected rectangles.
TEST_F(DesignerItemsTest, OutlinesFollowTheRenderedRectOrTheRoleProperties)
{
    auto button = PanelDocuments::addWidget(container, QStringLiteral("TestWidget"), QStringLiteral("b"), 5, 5, 10, 10);
    // The span is never reported as rendered. Its outline comes from its properties alone: width
    // 30 - 10 = 20 and height 60 - 20 = 40.
    auto span = catalogue.library()->createObject(QStringLiteral("TestSpan"));
    span->setProperty(QStringLiteral("x"), 10.0);
    span->setProperty(QStringLiteral("y"), 20.0);
    span->setProperty(QStringLiteral("x1"), 30.0);
    span->setProperty(QStringLiteral("y1"), 60.0);
    container->add(span);
    makeDesigner();

    // Not yet rendered: the default square; then the reported rectangle.
    EXPECT_EQ(designer->getView(button)->boundingRect(), QRectF(0, 0, 50, 50));
    rendered(button, QRect(40, 30, 120, 60));
    EXPECT_EQ(designer->getView(button)->boundingRect(), QRectF(40, 30, 120, 60));
    // x and x1 without a width: the width is the difference, no offset of one.
    EXPECT_EQ(designer->getView(span)->boundingRect(), QRectF(10, 20, 20, 40));
    // Moving one end with the designer already open must resize the outline at once: 50 - 10 gives
    // a width of 40, while the height stays 40.
    span->setProperty(QStringLiteral("x1"), 50.0);
    EXPECT_EQ(designer->getView(span)->boundingRect(), QRectF(10, 20, 40, 40));
    EXPECT_EQ(designer->getView(span)->getOutlineStyle(), Qt::DashDotDotLine);
    // The container measures by its own x, y, width and height.
    EXPECT_EQ(designer->getView(container)->boundingRect(), QRectF(0, 0, 400, 300));
}

// The colour depends on nesting depth and the line style on the kind of widget. Three nested
// levels below the white container each show a different colour, while the layout is dotted and
// the plain widget dashed.
TEST_F(DesignerItemsTest, DepthColoursStylesAndThePagePurpose)
{
    auto top = add(container, QStringLiteral("TestLayout"), QStringLiteral("top"), QRect(0, 0, 100, 100));
    auto child = add(top, QStringLiteral("TestLayout"), QStringLiteral("child"), QRect(0, 0, 50, 50));
    auto grand = add(child, QStringLiteral("TestWidget"), QStringLiteral("grand"), QRect(0, 0, 20, 20));
    makeDesigner();
    EXPECT_EQ(designer->getView(container)->getOutlineColor(), QColor(255, 255, 255));
    EXPECT_EQ(designer->getView(top)->getOutlineColor(), QColor(255, 30, 180));
    EXPECT_EQ(designer->getView(child)->getOutlineColor(), QColor(30, 180, 255));
    EXPECT_EQ(designer->getView(grand)->getOutlineColor(), QColor(180, 255, 30));
    EXPECT_EQ(designer->getView(top)->getOutlineStyle(), Qt::DotLine);
    EXPECT_EQ(designer->getView(grand)->getOutlineStyle(), Qt::DashLine);

    // The purpose changes while the outlines exist, so their flags have to be updated in place.
    // Only the container and its direct child give way on a page; a widget one level deeper can
    // still be selected.
    screen->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    // The braced list needs a single element type, so the container pointer is converted to the
    // base type explicitly.
    for (const auto& o : {QSharedPointer<BaseObject>(container), top}) {
        EXPECT_TRUE(designer->getView(o)->isHiddenAsPage());
        EXPECT_FALSE(designer->getView(o)->flags() & QGraphicsItem::ItemIsSelectable);
    }
    EXPECT_FALSE(designer->getView(child)->isHiddenAsPage());
    EXPECT_TRUE(designer->getView(child)->flags() & QGraphicsItem::ItemIsSelectable);
    screen->setProperty(QStringLiteral("purpose"), QStringLiteral("Widget"));
    EXPECT_FALSE(designer->getView(top)->isHiddenAsPage());
    EXPECT_TRUE(designer->getView(top)->flags() & QGraphicsItem::ItemIsSelectable);
}

// A plain widget's outline takes its "_z" unchanged, while a span's is negated, so among spans the
// highest "_z" lies lowest. With 3 and 1, the widgets stack at 3 and 1 and the spans at -3 and -1.
TEST_F(DesignerItemsTest, ZValuesBySelectionAndKind)
{
    auto a = add(container, QStringLiteral("TestWidget"), QStringLiteral("a"), QRect(0, 0, 10, 10));
    auto b = add(container, QStringLiteral("TestWidget"), QStringLiteral("b"), QRect(0, 0, 10, 10));
    auto s1 = catalogue.library()->createObject(QStringLiteral("TestSpan"));
    auto s2 = catalogue.library()->createObject(QStringLiteral("TestSpan"));
    container->add(s1);
    container->add(s2);
    makeDesigner();
    a->setProperty(QStringLiteral("_z"), 3.0f);
    b->setProperty(QStringLiteral("_z"), 1.0f);
    s1->setProperty(QStringLiteral("_z"), 3.0f);
    s2->setProperty(QStringLiteral("_z"), 1.0f);
    EXPECT_EQ(designer->getView(a)->zValue(), 3.0);
    EXPECT_EQ(designer->getView(b)->zValue(), 1.0);
    EXPECT_EQ(designer->getView(s1)->zValue(), -3.0);
    EXPECT_EQ(designer->getView(s2)->zValue(), -1.0);
    // Selecting lifts an outline by 1e8 and keeps its own z in the sum, so several selected
    // outlines would still be ordered among themselves. The sum is exact in double precision,
    // which allows the plain equality check.
    select({b});
    EXPECT_EQ(designer->getView(b)->zValue(), 1.0 + 1e8);
    EXPECT_EQ(designer->getView(container)->zValue(), -1e8);
    // The container is the exception to the lift: it stays at -1e8 even when selected, so it
    // cannot rise in front of the widgets it holds.
    designer->getView(container)->setSelected(true);
    EXPECT_EQ(designer->getView(container)->zValue(), -1e8);
}

// One widget entering an empty selection is announced as a reset, and later additions or removals
// as changes whose second argument tells added from removed. The total signal accompanies either
// kind.
TEST_F(DesignerItemsTest, SelectionSignalsForOneSeveralAndNoWidgets)
{
    auto a = add(container, QStringLiteral("TestWidget"), QStringLiteral("a"), QRect(0, 0, 10, 10));
    auto b = add(container, QStringLiteral("TestWidget"), QStringLiteral("b"), QRect(20, 0, 10, 10));
    auto c = add(container, QStringLiteral("TestWidget"), QStringLiteral("c"), QRect(40, 0, 10, 10));
    makeDesigner();
    // Clearing before the spies attach gives a known empty start and keeps this step out of the
    // counts.
    designer->getEditScene()->clearSelection();
    Spy reset(designer.get(), &WidgetLayoutDesigner::selectionReset);
    Spy changed(designer.get(), &WidgetLayoutDesigner::selectionChanged);
    Spy total(designer.get(), &WidgetLayoutDesigner::totalSelectionChanged);

    designer->getView(a)->setSelected(true); // one into an empty selection
    ASSERT_EQ(reset.count(), 1);
    EXPECT_EQ(setOf(reset.last().at(0)), (QSet<QSharedPointer<BaseObject>>{a}));
    designer->getView(b)->setSelected(true); // a second joins
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(setOf(changed.last().at(0)), (QSet<QSharedPointer<BaseObject>>{b}));
    EXPECT_TRUE(changed.last().at(1).toBool());
    designer->getView(b)->setSelected(false);
    EXPECT_FALSE(changed.last().at(1).toBool());
    // Three steps so far, selecting a, selecting b and deselecting b, each announced once.
    EXPECT_EQ(total.count(), 3);

    // Clicking another widget: one reset only.
    reset.clear();
    changed.clear();
    // The point (25, 5) lies in b, which spans 20 to 30 across, while a is still selected.
    // Replacing a by b has to arrive as one reset, without a separate change for a leaving.
    ViewEvents::press(designer.get(), viewAt(QPointF(25, 5)), Qt::LeftButton);
    ViewEvents::release(designer.get(), viewAt(QPointF(25, 5)), Qt::LeftButton);
    EXPECT_EQ(designer->getCurrentSelectedItems(), (QSet<QSharedPointer<BaseObject>>{b}));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 0);

    // Three at once into an empty selection: one change with the three.
    designer->getEditScene()->clearSelection();
    changed.clear();
    QPainterPath all;
    // The area reaches from -1 to 59 across and from -1 to 11 down, so it encloses all three
    // widgets. Full containment is required, which leaves out the much larger container outline.
    all.addRect(QRectF(-1, -1, 60, 12));
    designer->getEditScene()->setSelectionArea(all, Qt::ContainsItemShape);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(setOf(changed.last().at(0)), (QSet<QSharedPointer<BaseObject>>{a, b, c}));

    // Mirroring a foreign selection clears, without echo.
    reset.clear();
    changed.clear();
    total.clear();
    // This widget is never added to the container, so the designer has no outline to select for
    // it.
    auto foreign = catalogue.library()->createObject(QStringLiteral("TestWidget"));
    designer->syncSelectedItems({foreign});
    EXPECT_TRUE(designer->getCurrentSelectedItems().isEmpty());
    EXPECT_EQ(total.count(), 1);
    EXPECT_EQ(reset.count() + changed.count(), 0);
    // The selection is already empty, so mirroring the same widget again changes nothing and the
    // total count stays at one.
    designer->syncSelectedItems({foreign});
    EXPECT_EQ(total.count(), 1);
}

TEST_F(DesignerItemsTest, RemovingAWidgetRemovesItsWholeSubtree)
{
    auto panel = add(container, QStringLiteral("TestLayout"), QStringLiteral("panel"), QRect(0, 0, 100, 100));
    auto inner = add(panel, QStringLiteral("TestLayout"), QStringLiteral("inner"), QRect(10, 10, 50, 50));
    auto leaf = add(inner, QStringLiteral("TestWidget"), QStringLiteral("leaf"), QRect(15, 15, 10, 10));
    makeDesigner();
    // Taken as a baseline because the container has an outline too; the removal must take away
    // exactly panel, inner and leaf.
    const int before = designer->viewCount();
    // The selected widget sits two levels below the one removed, so the selection must be cleaned
    // up for descendants as well, and listeners told of it.
    select({leaf});
    Spy total(designer.get(), &WidgetLayoutDesigner::totalSelectionChanged);
    container->remove(panel);
    EXPECT_EQ(designer->viewCount(), before - 3);
    EXPECT_EQ(designer->getView(inner), nullptr);
    EXPECT_EQ(designer->getView(leaf), nullptr);
    EXPECT_TRUE(designer->getCurrentSelectedItems().isEmpty());
    EXPECT_GE(total.count(), 1);
    // Putting it back brings every outline back, under its parent's.
    container->add(panel);
    ASSERT_NE(designer->getView(leaf), nullptr);
    EXPECT_EQ(designer->getView(leaf)->parentItem(), designer->getView(inner));
    EXPECT_EQ(designer->viewCount(), before);
}

TEST_F(DesignerItemsTest, AddedWidgetIsSelectedAloneInAnActiveCanvas)
{
    auto a = add(container, QStringLiteral("TestWidget"), QStringLiteral("a"), QRect(0, 0, 10, 10));
    makeDesigner();
    select({a});
    // Added with the designer already running, unlike a, so the new widget takes over the
    // selection instead of joining it.
    auto b = add(container, QStringLiteral("TestWidget"), QStringLiteral("b"), QRect(20, 0, 10, 10));
    EXPECT_EQ(designer->getCurrentSelectedItems(), (QSet<QSharedPointer<BaseObject>>{b}));
}

// Z order: siblings with the given "_z", the selected ones marked; the
// expected values after the command, in the same order.
TEST_F(DesignerItemsTest, ZOrderCommands)
{
    enum Cmd {
        Front,
        Forward,
        Backward,
        Back
    };
    // One row of the table. The three lists run in parallel, one entry per widget, and must have
    // equal length because the loops below index them with the same counter.
    struct Case
    {
        const char* name;
        Cmd cmd;
        QList<float> z;
        QList<bool> selected;
        QList<float> expected;
    };
    // Upward goes past the next widget above, halfway to the one after it but at most one unit:
    // between 2 and 3 that is 2.5, between 2 and 10 it is 3, not 6. Two selected widgets share
    // that half step, so above 3 with 4 next they land on 3.25 and 3.5. With nothing further
    // above, the step is a whole unit, and 10000 is the ceiling, so 9999.5 ends there and not at
    // 10000.5.
    const Case cases[] = {
        {"top of 1,2,3", Front, {1, 2, 3}, {true, false, false}, {4, 2, 3}},
        {"bottom of 1,2,3", Back, {1, 2, 3}, {false, false, true}, {1, 2, 0}},
        {"upward between 2 and 3", Forward, {1, 2, 3}, {true, false, false}, {2.5, 2, 3}},
        {"upward look-ahead", Forward, {1, 2, 10}, {true, false, false}, {3, 2, 10}},
        {"upward of the top one", Forward, {1, 2, 3}, {false, false, true}, {1, 2, 4}},
        {"downward of 3", Backward, {1, 2, 3}, {false, false, true}, {1, 2, 1.5}},
        {"downward of the bottom one", Backward, {1, 2, 3}, {true, false, false}, {0, 2, 3}},
        {"upward limit", Forward, {9999.5f}, {true}, {10000}},
        {"top keeps order", Front, {1, 2, 3, 4}, {true, true, false, false}, {5, 6, 3, 4}},
        {"upward of two", Forward, {1, 2, 3, 4}, {true, true, false, false}, {3.25, 3.5, 3, 4}},
    };
    makeDesigner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The values call yields a separate list, so removing children from the container does not
        // disturb the iteration.
        for (const auto& child : container->getChildren().values())
            container->remove(child);
        Objects widgets;
        for (int i = 0; i < c.z.size(); ++i) {
            auto w = add(container, QStringLiteral("TestWidget"), QString::number(i), QRect(0, 0, 10, 10));
            w->setProperty(QStringLiteral("_z"), c.z[i]);
            widgets.append(w);
        }
        Objects chosen;
        for (int i = 0; i < widgets.size(); ++i) {
            if (c.selected[i])
                chosen.append(widgets[i]);
        }
        // Needed after the widgets are in place, because adding one to a running designer selects
        // it alone.
        select(chosen);
        // Read after the setup so that only the command counts. It must be a single undo step even
        // when two widgets move.
        const int steps = stack->index();
        switch (c.cmd) {
        // To the front means one above the highest: 3 + 1 = 4, and for two widgets above 4 the
        // values 5 and 6, in their former order.
        case Front:
            designer->commandBringFront(QStringLiteral("Bring to Top"));
            break;
        case Forward:
            designer->commandBringForward(QStringLiteral("Bring Upward"));
            break;
        // The mirror image of the upward move: 3 passes below 2 and lands halfway to 1, at 1.5,
        // while the lowest one goes down a whole unit from 1 to 0.
        case Backward:
            designer->commandBringBackward(QStringLiteral("Send Downward"));
            break;
        case Back:
            designer->commandBringBack(QStringLiteral("Send to Bottom"));
            break;
        }
        for (int i = 0; i < widgets.size(); ++i)
            EXPECT_FLOAT_EQ(widgets[i]->getProperty(QStringLiteral("_z")).toFloat(), c.expected[i]) << i;
        EXPECT_EQ(stack->index(), steps + 1);
        // A single undo has to bring back every original value, including those of widgets the
        // command left alone.
        stack->undo();
        for (int i = 0; i < widgets.size(); ++i)
            EXPECT_FLOAT_EQ(widgets[i]->getProperty(QStringLiteral("_z")).toFloat(), c.z[i]) << i;
    }
}

TEST_F(DesignerItemsTest, ZOrderCountsNestedWidgets)
{
    auto a = add(container, QStringLiteral("TestWidget"), QStringLiteral("a"), QRect(0, 0, 10, 10));
    auto box = add(container, QStringLiteral("TestLayout"), QStringLiteral("box"), QRect(0, 0, 10, 10));
    auto deep = add(box, QStringLiteral("TestWidget"), QStringLiteral("deep"), QRect(0, 0, 10, 10));
    // The highest value belongs to a widget that is not a sibling of a. Bringing a to the front
    // must still clear it, hence 50 + 1 = 51.
    deep->setProperty(QStringLiteral("_z"), 50.0f);
    makeDesigner();
    select({a});
    designer->commandBringFront(QStringLiteral("Bring to Top"));
    EXPECT_FLOAT_EQ(a->getProperty(QStringLiteral("_z")).toFloat(), 51);
}

TEST_F(DesignerItemsTest, ContextMenuOffersSelectAndZOrder)
{
    auto a = add(container, QStringLiteral("TestWidget"), QStringLiteral("a"), QRect(0, 0, 50, 50));
    auto b = add(container, QStringLiteral("TestWidget"), QStringLiteral("b"), QRect(10, 10, 20, 20));
    makeDesigner();
    // The scene is widened beyond the container so that (-50, -50) is a spot in view with no
    // widget under it.
    designer->setSceneRect(QRectF(-100, -100, 700, 500));
    designer->getEditScene()->clearSelection();
    // With nothing selected and nothing under the point, the menu holds a lone separator. The
    // caller owns the returned menu, here as below.
    std::unique_ptr<QMenu> empty(designer->buildContextMenu(viewAt(QPointF(-50, -50))));
    ASSERT_EQ(empty->actions().size(), 1);
    EXPECT_TRUE(empty->actions().first()->isSeparator());

    select({a});
    // The point (15, 15) lies in both a and b, so the picking submenu has overlapping widgets to
    // offer.
    std::unique_ptr<QMenu> menu(designer->buildContextMenu(viewAt(QPointF(15, 15))));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    // The empty string stands for the separator, whose action has no text.
    EXPECT_EQ(texts,
        (QStringList{"Select", "Deselect all", "", "Bring to Top", "Bring Upward", "Send Downward", "Send to Bottom"}));
    QMenu* sub = menu->actions().first()->menu();
    ASSERT_NE(sub, nullptr);
    QStringList names;
    for (QAction* action : sub->actions())
        names << action->text();
    // Top-most first: b (selected a is lifted, so a comes first), then the container.
    EXPECT_TRUE(names.contains("b"));
    EXPECT_TRUE(names.contains("a"));
    // Picking b from the submenu replaces the selection, although a is selected and covers the
    // same point.
    for (QAction* action : sub->actions()) {
        if (action->text() == "b")
            action->trigger();
    }
    EXPECT_EQ(designer->getCurrentSelectedItems(), (QSet<QSharedPointer<BaseObject>>{b}));
}

TEST_F(DesignerItemsTest, RightPressKeepsTheSelection)
{
    auto a = add(container, QStringLiteral("TestWidget"), QStringLiteral("a"), QRect(0, 0, 50, 50));
    auto b = add(container, QStringLiteral("TestWidget"), QStringLiteral("b"), QRect(100, 0, 50, 50));
    makeDesigner();
    select({a});
    // The press lands on b, which is not selected. A left press would move the selection there,
    // but a right press must leave it on a.
    ViewEvents::press(designer.get(), viewAt(QPointF(120, 20)), Qt::RightButton);
    ViewEvents::release(designer.get(), viewAt(QPointF(120, 20)), Qt::RightButton);
    EXPECT_EQ(designer->getCurrentSelectedItems(), (QSet<QSharedPointer<BaseObject>>{a}));
}

// --- Drops ------------------------------------------------------------------

QMimeData* newWidgetData(const QString& type)
{
    // The caller takes ownership; the tests hold the result in a unique pointer and may drop the
    // same data several times.
    auto* data = new QMimeData();
    data->setData(WidgetLayoutDesigner::newObjectFormat(), type.toLatin1());
    return data;
}

TEST_F(DesignerItemsTest, DropsFindTheLayoutContainerAndStackNewWidgets)
{
    auto panel = add(container, QStringLiteral("TestLayout"), QStringLiteral("panel"), QRect(100, 50, 200, 150));
    // The extra point is the layout's corner, so plain is drawn from (110, 60) to (160, 110) and
    // lies under the first drop.
    auto plain
        = add(panel, QStringLiteral("TestWidget"), QStringLiteral("plain"), QRect(10, 10, 50, 50), QPoint(100, 50));
    auto stackBox = add(container, QStringLiteral("TestStack"), QStringLiteral("stack"), QRect(320, 0, 50, 50));
    for (auto [w, z] : {std::make_pair(plain, 3.0f)})
        w->setProperty(QStringLiteral("_z"), z);
    // This grandchild of the layout is reported far from every drop point, so it affects only the
    // z calculation: its -2 is the lowest value below the layout.
    auto deep = add(plain, QStringLiteral("TestWidget"), QStringLiteral("deep"), QRect(0, 0, 5, 5), QPoint(400, 400));
    deep->setProperty(QStringLiteral("_z"), -2.0f);
    makeDesigner();
    designer->setSceneRect(QRectF(0, 0, 480, 272));

    // Onto the plain widget inside the layout: into the layout, at the point
    // relative to it, below every widget of it (nested ones too).
    std::unique_ptr<QMimeData> data(newWidgetData(QStringLiteral("TestWidget")));
    EXPECT_TRUE(ViewEvents::dropMime(designer.get(), viewAt(QPointF(125, 75)), *data));
    ASSERT_EQ(panel.dynamicCast<ContainerObject>()->getChildren().size(), 2);
    QSharedPointer<BaseObject> made;
    // The children come in no dependable order, so the new widget is found as the one that is not
    // plain.
    for (const auto& c : panel.dynamicCast<ContainerObject>()->getChildren())
        if (c != plain)
            made = c;
    // The position is relative to the layout: 125 - 100 = 25 and 75 - 50 = 25. The z is one below
    // the nested minimum, -2 - 1 = -3.
    EXPECT_EQ(num(made, "_widgetX"), 25);
    EXPECT_EQ(num(made, "_widgetY"), 25);
    EXPECT_FLOAT_EQ(made->getProperty(QStringLiteral("_z")).toFloat(), -3);
    EXPECT_EQ(designer->getCurrentSelectedItems(), (QSet<QSharedPointer<BaseObject>>{made}));
    // The drag's temporary display state must be gone after the drop: no container highlighted and
    // the selection frame fully opaque.
    EXPECT_EQ(designer->getHighlightedContainer(), nullptr);
    EXPECT_EQ(designer->getSelection()->opacity(), 1.0);

    // Into an empty back-to-front container: z 1.
    EXPECT_TRUE(ViewEvents::dropMime(designer.get(), viewAt(QPointF(330, 10)), *data));
    ASSERT_EQ(stackBox.dynamicCast<ContainerObject>()->getChildren().size(), 1);
    EXPECT_FLOAT_EQ(
        stackBox.dynamicCast<ContainerObject>()->getChildren().values().first()->getProperty("_z").toFloat(), 1);

    // Outside every widget but inside the screen: the widget container.
    const int topLevel = container->getChildren().size();
    // At 450 across, the point is beyond the container's 400 wide outline but within the 480 by
    // 272 scene, so the container serves as the fallback target.
    EXPECT_TRUE(ViewEvents::dropMime(designer.get(), viewAt(QPointF(450, 250)), *data));
    EXPECT_EQ(container->getChildren().size(), topLevel + 1);

    // Refused in simulation mode, leaving no highlight.
    screen->setProperty(QStringLiteral("simulation"), true);
    const int steps = stack->count();
    // The same point accepted a drop earlier, so the simulation flag alone accounts for the
    // refusal, and no undo step may be left behind.
    EXPECT_FALSE(ViewEvents::dropMime(designer.get(), viewAt(QPointF(125, 75)), *data));
    EXPECT_EQ(stack->count(), steps);
    EXPECT_EQ(designer->getHighlightedContainer(), nullptr);
}

// A page covers the screen with its top layout: a widget dropped on it
// before the running page has reported where that layout is (its outline is
// not known yet) goes into the layout, where it was dropped, and not beside
// it into the widget container, where it would cover the whole screen.
TEST_F(DesignerItemsTest, ADropOnAPageWhoseLayoutIsNotReportedYetGoesIntoTheLayout)
{
    screen->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    // Created without a rendered rectangle, the layout has only the default 50 by 50 outline,
    // which the drop at (300, 200) misses.
    auto body
        = PanelDocuments::addWidget(container, QStringLiteral("TestLayout"), QStringLiteral("Body"), 0, 0, 480, 272)
              .dynamicCast<ContainerObject>();
    makeDesigner();
    designer->setSceneRect(QRectF(0, 0, 480, 272));
    std::unique_ptr<QMimeData> data(newWidgetData(QStringLiteral("TestWidget")));
    const QPoint at = viewAt(QPointF(300, 200));
    ASSERT_TRUE(ViewEvents::dropMime(designer.get(), at, *data));
    ASSERT_EQ(container->getChildren().size(), 1);
    ASSERT_EQ(body->getChildren().size(), 1);
    const auto made = body->getChildren().values().first();
    // Mapping the pixel back gives the exact drop point after rounding to whole pixels. The layout
    // starts at the origin, so scene and layout coordinates agree.
    EXPECT_EQ(num(made, "_widgetX"), designer->mapToScene(at).x());
    EXPECT_EQ(num(made, "_widgetY"), designer->mapToScene(at).y());
}

// Each widget dropped gets a node of its own place in the screen's logic,
// overlapping no other; the drop stays one step.
TEST_F(DesignerItemsTest, DroppedWidgetsNodesOverlapNoOtherNode)
{
    // The logic editor is set up before the drops so that a node can be looked up for each widget
    // they create.
    editor = std::make_unique<WidgetEditor>(screen);
    editor->init();
    makeDesigner();
    designer->setSceneRect(QRectF(0, 0, 480, 272));
    std::unique_ptr<QMimeData> data(newWidgetData(QStringLiteral("TestWidget")));
    for (const QPointF at : {QPointF(20, 20), QPointF(200, 30), QPointF(60, 150), QPointF(300, 200)})
        ASSERT_TRUE(ViewEvents::dropMime(designer.get(), viewAt(at), *data));
    ASSERT_EQ(container->getChildren().size(), 4);
    QList<ObjectNode*> nodes;
    for (const auto& widget : container->getChildren()) {
        ObjectNode* node = editor->getNode(widget);
        ASSERT_TRUE(node);
        // The node's place comes from getX and getY, which are separate from the "_widgetX" and
        // "_widgetY" that hold the place on the screen.
        EXPECT_EQ(node->pos(), QPointF(widget->getX(), widget->getY())) << "the node shows its object's place";
        nodes.append(node);
    }
    // Starting the inner loop at a + 1 compares each pair once and never a node with itself.
    for (int a = 0; a < nodes.size(); ++a) {
        for (int b = a + 1; b < nodes.size(); ++b)
            EXPECT_FALSE(nodes[a]->sceneBoundingRect().intersects(nodes[b]->sceneBoundingRect())) << a << " " << b;
    }
    // Undo keeps the undone step on the stack for redo, so the count stays the same. One widget
    // fewer after one undo shows that placing the node is part of the drop's own step.
    const int steps = stack->count();
    stack->undo();
    EXPECT_EQ(container->getChildren().size(), 3);
    EXPECT_EQ(stack->count(), steps);
}

TEST_F(DesignerItemsTest, ZoomedDropGivesFractionalPositions)
{
    makeDesigner();
    designer->setSceneRect(QRectF(0, 0, 480, 272));
    // At a scale of 4 a pixel is a quarter of a scene unit, so the offset of (1, 2) pixels moves
    // the drop by 0.25 and 0.5. Centring comes after scaling so that the target is in view.
    designer->setTransform(QTransform::fromScale(4, 4));
    designer->centerOn(40, 40);
    std::unique_ptr<QMimeData> data(newWidgetData(QStringLiteral("TestWidget")));
    const QPoint at = viewAt(QPointF(40, 40)) + QPoint(1, 2);
    EXPECT_TRUE(ViewEvents::dropMime(designer.get(), at, *data));
    ASSERT_EQ(container->getChildren().size(), 1);
    const auto made = container->getChildren().values().first();
    const QPointF expected = designer->mapToScene(at);
    EXPECT_DOUBLE_EQ(num(made, "_widgetX"), expected.x());
    // Guards against rounding to whole units, which would make the widget jump away from the
    // pointer in a zoomed view.
    EXPECT_NE(num(made, "_widgetX"), std::floor(num(made, "_widgetX")));
}

TEST_F(DesignerItemsTest, DragOfAnUnknownOrNonWidgetTypeIsRefused)
{
    makeDesigner();
    // The first name is unknown to the library, while the second is a type that is not a widget.
    // Both must be turned away when the drag enters, not only at the drop.
    for (const char* type : {"NoSuchType", "TestAllKinds"}) {
        std::unique_ptr<QMimeData> data(newWidgetData(QLatin1String(type)));
        // Starts as true so that the check below passes only if the helper really reports a
        // refused entry.
        bool entered = true;
        EXPECT_FALSE(ViewEvents::dropMime(designer.get(), viewAt(QPointF(10, 10)), *data, Qt::CopyAction, &entered));
        EXPECT_FALSE(entered);
    }
    EXPECT_TRUE(container->getChildren().isEmpty());
}

} // namespace

namespace {

TEST_F(DesignerItemsTest, RedefiningAWidgetTypeRebuildsTheOutlines)
{
    auto a = add(container, QStringLiteral("TestLayout"), QStringLiteral("a"), QRect(0, 0, 50, 50));
    auto b = add(a, QStringLiteral("TestWidget"), QStringLiteral("b"), QRect(5, 5, 10, 10));
    auto c = add(container, QStringLiteral("TestWidget"), QStringLiteral("c"), QRect(60, 0, 10, 10));
    makeDesigner();
    const int count = designer->viewCount();
    auto redefined = QSharedPointer<MetaWidgetObject>::create();
    redefined->displayName = QStringLiteral("Button");
    // Registering the same type name again replaces its definition while widgets of that type are
    // in the document, both nested and at the top level.
    catalogue.library()->add(QStringLiteral("again"), QStringLiteral("TestWidget"), redefined);
    // An unchanged count shows that no outline was lost or doubled in the rebuild.
    EXPECT_EQ(designer->viewCount(), count);
    ASSERT_NE(designer->getView(b), nullptr);
    EXPECT_EQ(designer->getView(b)->parentItem(), designer->getView(a));
    // The rectangle reported earlier has to survive, since nothing is reported again after the
    // redefinition.
    EXPECT_EQ(designer->getView(c)->boundingRect(), QRectF(60, 0, 10, 10));
}

TEST_F(DesignerItemsTest, DoubleClickReportsTheWidget)
{
    auto a = add(container, QStringLiteral("TestWidget"), QStringLiteral("a"), QRect(100, 100, 50, 50));
    makeDesigner();
    // Selected, the widget lies under the selection frame, which hands the
    // double click on.
    select({a});
    Spy clicked(designer.get(), &WidgetLayoutDesigner::widgetDoubleClicked);
    ViewEvents::doubleClick(designer.get(), viewAt(QPointF(120, 120)));
    ASSERT_GE(clicked.count(), 1);
    // Only the last report is examined, since the signal may arrive more than once for one double
    // click.
    EXPECT_EQ(clicked.last().at(0).value<QSharedPointer<BaseObject>>(), a);
}

TEST_F(DesignerItemsTest, DraggingOverTheFrameFindsTheLayoutBelowAndLeavingRestoresIt)
{
    auto panel = add(container, QStringLiteral("TestLayout"), QStringLiteral("panel"), QRect(0, 0, 200, 200));
    auto w = add(panel, QStringLiteral("TestWidget"), QStringLiteral("w"), QRect(50, 50, 100, 100));
    makeDesigner();
    designer->setSceneRect(QRectF(0, 0, 480, 272));
    // Selecting w puts the selection frame over it, right where the drop at (100, 100) lands.
    select({w});
    std::unique_ptr<QMimeData> data(newWidgetData(QStringLiteral("TestWidget")));
    EXPECT_TRUE(ViewEvents::dropMime(designer.get(), viewAt(QPointF(100, 100)), *data));
    // The drop went past the frame of the selected widget into the layout.
    EXPECT_EQ(panel.dynamicCast<ContainerObject>()->getChildren().size(), 2);
    EXPECT_EQ(designer->getSelection()->opacity(), 1.0);
    // The frame is back at its usual height, far above the 1e8 given to selected outlines, so it
    // stays on top of them.
    EXPECT_EQ(designer->getSelection()->zValue(), 4e9);
}

} // namespace
