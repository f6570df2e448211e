/*
 * Plays mouse gestures on a logic editor and checks what they leave behind: connections in the
 * document, steps on the undo stack, node positions, and the rubber wire and guides in the scene.
 * A test makes its nodes, shows an editor, takes pin positions from it as scene points and sends
 * press, move and release to its viewport. The queries read the scene or the document afresh at
 * each call, so where a test makes them matters: between press and release they see the drag under
 * way, after the release its outcome.
 */
#include "ConnectionLineTemporary.h"
#include "LogicEditorFixture.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPalette>

namespace {

// Open the node's protected members to the tests. The nodes in the scene are
// plain ObjectNodes, so they are reached through member pointers taken here,
// never by casting a node to one of these classes.
class GuideNode : public ObjectNode
{
public:
    using ObjectNode::alignmentGrids;
};

// Serves only to form member pointers. The last test uses them to call the key handler and the
// menu builder directly, without going through the viewport.
class MenuAccess : public ObjectNode
{
public:
    using ObjectNode::buildContextMenu;
    using ObjectNode::keyReleaseEvent;
};

// The reference leads into the node itself, so each look shows the guides of that moment. The
// pointer formed through GuideNode has the type of a member of ObjectNode, which is why it can be
// applied to a plain node.
const QHash<QString, QGraphicsLineItem*>& guidesOf(ObjectNode* node)
{
    return node->*(&GuideNode::alignmentGrids);
}

// An editor that takes output-to-variable wires, as the actor editor does.
class VariableWiringEditor : public TestLogicEditor
{
public:
    using TestLogicEditor::TestLogicEditor;
    // The editor that open() shows refuses this same drop, which RefusedDropsLeaveNoTrace checks.
    bool allowOutputVariable() override { return true; }
};

// Gestures take scene coordinates and need an editor to be there already, since it does the
// mapping to its viewport.
class WiringTest : public LogicEditorFixture
{
protected:
    // "button" is the one that caused the event, "buttons" the set held down after it. A press
    // therefore counts its own button among the held ones, a release does not, and a move has no
    // causing button.
    void send(QEvent::Type type, const QPointF& scenePoint, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The viewport works in whole pixels, so a scene point with a fraction is rounded here.
        const QPoint at = editor->mapFromScene(scenePoint);
        QMouseEvent event(type, at, editor->viewport()->mapToGlobal(at), button, buttons, modifiers);
        // sendEvent returns after the handlers have run, so a test can check the outcome on its
        // next line, and the event may live on the stack.
        QApplication::sendEvent(editor->viewport(), &event);
    }
    // "held" has to include the pressed button. A middle press during a left drag passes both
    // buttons.
    void press(const QPointF& p, Qt::MouseButton b = Qt::LeftButton, Qt::MouseButtons held = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, p, b, held);
    }
    void move(const QPointF& p, Qt::MouseButtons held = Qt::LeftButton)
    {
        send(QEvent::MouseMove, p, Qt::NoButton, held);
    }
    // "held" is what stays down: letting go of the middle button during a left drag passes the
    // left one.
    void release(const QPointF& p, Qt::MouseButton b = Qt::LeftButton, Qt::MouseButtons held = Qt::NoButton)
    {
        send(QEvent::MouseButtonRelease, p, b, held);
    }
    // The stop half way makes the last move reach the target from outside. A drag from (0, 0) to
    // (400, 0) moves to (200, 0) and then to (400, 0).
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }

    // Null means that no wire is being drawn. The scene's item goes away with the release, so the
    // pointer must not be used after it.
    ConnectionLineTemporary* rubberWire()
    {
        const QList<QGraphicsItem*> items = editor->scene()->items();
        for (QGraphicsItem* item : items) {
            if (auto* line = dynamic_cast<ConnectionLineTemporary*>(item))
                return line;
        }
        return nullptr;
    }

    // Reads the document and not the drawn lines. Children of other types are passed over, and the
    // shared pointers keep a connection usable after an undo has taken it out.
    QList<QSharedPointer<Connection>> connections()
    {
        QList<QSharedPointer<Connection>> out;
        for (const auto& child : document->getConnectionContainer()->getChildren()) {
            if (auto c = child.dynamicCast<Connection>())
                out.append(c);
        }
        return out;
    }

    // Takes in every line item of the scene, whichever node it belongs to. An empty list thus says
    // more than an empty hash in one node, as it also rules out a line that was forgotten in the
    // scene. The tests that call it draw no wires.
    QList<QGraphicsLineItem*> guidesInScene()
    {
        QList<QGraphicsLineItem*> out;
        for (QGraphicsItem* item : editor->scene()->items()) {
            if (auto* line = dynamic_cast<QGraphicsLineItem*>(item))
                out.append(line);
        }
        return out;
    }
};

// The three drags build on each other. The first wire is undone so that the reverse drag is no
// duplicate, and the wire from the reverse drag stays so that the third drag is one.
TEST_F(WiringTest, OutputToInputInEitherDirectionGivesOneConnectionAndOneUndoStep)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 0);
    open();
    // Later counts are compared with this one, so it does not matter what is on the stack once the
    // editor is open.
    const int steps = stack()->count();
    const QPointF from = dot(a, QStringLiteral("result"), true);
    const QPointF to = dot(b, QStringLiteral("count"), false);

    press(from);
    ConnectionLineTemporary* line = rubberWire();
    ASSERT_TRUE(line);
    // A press on a pin starts a wire and must not select the node under it.
    EXPECT_TRUE(editor->scene()->selectedItems().isEmpty());
    // One off the pin both ways: only a wire that snaps, and does not merely follow the mouse,
    // ends exactly on the pin.
    move(to + QPointF(1, 1));
    EXPECT_EQ(line->getToPoint(), to) << "the rubber wire snaps to the pin";
    EXPECT_EQ(line->getColor(), QGuiApplication::palette().color(QPalette::Text));
    EXPECT_EQ(line->getType(),
        Connection::getConnectionFromInterface(Connection::InterfaceOutput, Connection::InterfaceInput));
    release(to);
    EXPECT_FALSE(rubberWire());

    // The test has to stop here if there is none, since first() needs a list that is not empty.
    ASSERT_EQ(connections().size(), 1);
    auto c = connections().first();
    EXPECT_EQ(c->getSourceObject(), a->getUuid());
    EXPECT_EQ(c->getSourceConnector(), "result");
    EXPECT_EQ(c->getTargetObject(), b->getUuid());
    EXPECT_EQ(c->getTargetConnector(), "count");
    EXPECT_EQ(c->getConnectionType(), Connection::OutputInput);
    EXPECT_EQ(stack()->count(), steps + 1);
    stack()->undo();
    EXPECT_TRUE(connections().isEmpty());

    // From the input's left-hand dot back to the output: the same wire.
    drag(to, from);
    ASSERT_EQ(connections().size(), 1);
    c = connections().first();
    // The roles of the pins decide, not the direction of the drag: it began on b, yet a is the
    // source.
    EXPECT_EQ(c->getSourceObject(), a->getUuid());
    EXPECT_EQ(c->getTargetObject(), b->getUuid());
    EXPECT_EQ(c->getTargetConnector(), "count");
    EXPECT_TRUE(editor->getConnectionLine(c)) << "the editor draws the new connection";

    // The same wire again is a duplicate: nothing is pushed.
    const int after = stack()->count();
    drag(from, to);
    EXPECT_EQ(connections().size(), 1);
    EXPECT_EQ(stack()->count(), after);
}

// One check at the end covers all three drops, as a connection or an undo step left by any of them
// would still be there.
TEST_F(WiringTest, RefusedDropsLeaveNoTrace)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 0);
    open();
    const int steps = stack()->count();
    const QPointF from = dot(a, QStringLiteral("result"), true);
    // Taken from the palette in use, so the test does not depend on fixed colour values.
    const QColor refused = QGuiApplication::palette().color(QPalette::Highlight).lighter(150);

    // Right-hand dot on right-hand dot.
    drag(from, dot(b, QStringLiteral("result"), true));
    // Empty canvas: the rubber wire follows the mouse in the refusing colour.
    const QPointF empty(300, 700);
    press(from);
    move(empty);
    ASSERT_TRUE(rubberWire());
    EXPECT_EQ(rubberWire()->getColor(), refused);
    // The mouse position has passed through whole pixels, so a small distance is allowed instead
    // of asking for the exact point.
    EXPECT_LE(QLineF(rubberWire()->getToPoint(), empty).length(), 2.0);
    release(empty);
    EXPECT_FALSE(rubberWire());
    // Output to variable in a plain logic editor.
    const QPointF variable = dot(b, QStringLiteral("counter"), false);
    press(from);
    move(variable);
    EXPECT_EQ(rubberWire()->getColor(), refused);
    release(variable);

    EXPECT_TRUE(connections().isEmpty());
    EXPECT_EQ(stack()->count(), steps);
}

TEST_F(WiringTest, AHiddenNodeTakesNoWireAndTheTopNodeTakesItWhereNodesLieOnEachOther)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto hidden = node(QStringLiteral("TestAllKinds"), QStringLiteral("hidden"), 400, 0);
    open();
    nodeOf(hidden)->setVisible(false);
    const QPointF from = dot(a, QStringLiteral("result"), true);
    const QPointF to = dot(hidden, QStringLiteral("count"), false);
    drag(from, to);
    EXPECT_TRUE(connections().isEmpty()) << "the place of a hidden node is empty canvas";

    // Two nodes on one place: the one drawn on top takes the wire, whichever
    // came first.
    nodeOf(hidden)->setVisible(true);
    // Same type and place as "hidden", so "to" is the count pin of both nodes. It is added with
    // the editor already open, which has to make a node for it.
    auto over = node(QStringLiteral("TestAllKinds"), QStringLiteral("over"), 400, 0);
    for (const auto& [top, below] : {std::make_pair(over, hidden), std::make_pair(hidden, over)}) {
        SCOPED_TRACE(top->getName().toStdString());
        // Measured from the other node's present height, because the first round has already
        // raised one. With "hidden" at 0, "over" goes to 0.5, and in the second round "hidden"
        // goes to 1.
        nodeOf(top)->setZValue(nodeOf(below)->zValue() + 0.5);
        drag(from, to);
        ASSERT_EQ(connections().size(), 1);
        EXPECT_EQ(connections().first()->getTargetObject(), top->getUuid());
        // Each round has to start without a wire, or the next would count two.
        stack()->undo();
    }
}

TEST_F(WiringTest, EditorsThatAllowItWireOutputsToVariables)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 0);
    // Takes the place of open(), so init, size and showing are done here. The gestures and dot
    // then work on this editor.
    editor = std::make_unique<VariableWiringEditor>(document);
    editor->init();
    editor->resize(800, 600);
    ASSERT_TRUE(HeadlessRules::showActive(editor.get()));
    drag(dot(a, QStringLiteral("result"), true), dot(b, QStringLiteral("counter"), false));
    ASSERT_EQ(connections().size(), 1);
    EXPECT_EQ(connections().first()->getConnectionType(), Connection::OutputVariable);
}

TEST_F(WiringTest, RightPressesAndExtraButtonsDuringADrag)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 0);
    open();
    // Selected beforehand, so that the right press can be seen to leave the selection as it is: b
    // keeps it and a does not gain it.
    nodeOf(b)->setSelected(true);
    const QPointF from = dot(a, QStringLiteral("result"), true);
    const QPointF to = dot(b, QStringLiteral("count"), false);

    press(from, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(rubberWire());
    EXPECT_TRUE(nodeOf(b)->isSelected());
    EXPECT_FALSE(nodeOf(a)->isSelected());
    release(from, Qt::RightButton);

    press(from);
    move(to);
    // The left button stays among the held ones in both events, so only the middle button changes
    // while the wire hangs on the target pin.
    press(to, Qt::MiddleButton, Qt::LeftButton | Qt::MiddleButton);
    release(to, Qt::MiddleButton, Qt::LeftButton);
    ASSERT_TRUE(rubberWire()) << "a second button leaves the drag alive";
    EXPECT_TRUE(connections().isEmpty());
    release(to);
    EXPECT_FALSE(rubberWire());
    EXPECT_EQ(connections().size(), 1);
}

TEST_F(WiringTest, MovingSelectedNodesIsOneStepAndAClickNone)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 0);
    open();
    const int steps = stack()->count();
    // A spot near the top left corner of a, away from its pins, where a press grips the node and
    // starts no wire.
    const QPointF title = nodeOf(a)->pos() + QPointF(20, 8);
    press(title);
    release(title);
    EXPECT_EQ(stack()->count(), steps) << "a click moves nothing";

    nodeOf(a)->setSelected(true);
    nodeOf(b)->setSelected(true);
    press(title, Qt::LeftButton, Qt::LeftButton);
    move(title + QPointF(30, 10));
    // Both moves count from the same grip, so the whole way is (60, 40) and not the sum of the
    // two: a goes to x = 60, b from (400, 0) to (460, 40).
    move(title + QPointF(60, 40));
    release(title + QPointF(60, 40));
    EXPECT_EQ(stack()->count(), steps + 1);
    EXPECT_EQ(stack()->text(stack()->count() - 1), "mouseReleaseEvent");
    EXPECT_EQ(a->getX(), 60);
    EXPECT_EQ(b->getX(), 460);
    EXPECT_EQ(b->getY(), 40);
    EXPECT_TRUE(guidesInScene().isEmpty()) << "no guides with two nodes selected";
    stack()->undo();
    // The checks above read the document, these the drawn nodes, which have to follow the undo.
    EXPECT_EQ(nodeOf(a)->pos(), QPointF(0, 0));
    EXPECT_EQ(nodeOf(b)->pos(), QPointF(400, 0));
}

TEST_F(WiringTest, GuidesSnapNearEdgesAndLeaveWithTheRelease)
{
    // A short node beside a tall one: their centres lie far apart, so the
    // top edges are what lines up.
    auto tall = node(QStringLiteral("TestAllKinds"), QStringLiteral("tall"), 400, 100);
    auto small = node(QStringLiteral("TestCompact"), QStringLiteral("small"), 0, 300);
    auto hidden = node(QStringLiteral("TestAllKinds"), QStringLiteral("hidden"), 0, 600);
    open();
    // It shares the left edge x = 0 with the small node and would give a guide if hidden nodes
    // counted.
    nodeOf(hidden)->setVisible(false);
    ObjectNode* moving = nodeOf(small);
    // With tops 3 apart, a height difference above 40 keeps the centres more than 17 apart, so
    // that only the top edges are close.
    ASSERT_GT(nodeOf(tall)->sceneBoundingRect().height() - moving->sceneBoundingRect().height(), 40);
    const QPointF grip = moving->pos() + QPointF(10, 6);
    // The drag brings the top 3 below the tall node's top: green, snapped.
    press(grip);
    move(grip + QPointF(0, -50));
    // 300 - 197 = 103, and the snap takes the node the last 3 up to 100.
    move(grip + QPointF(0, -197));
    ASSERT_TRUE(guidesOf(moving).contains(QStringLiteral("Top")));
    EXPECT_EQ(guidesOf(moving).value(QStringLiteral("Top"))->pen().color(), QColor(0, 128, 0));
    EXPECT_EQ(guidesOf(moving).size(), 1) << "the hidden node gives no guide";
    EXPECT_EQ(moving->pos().y(), 100);
    // 8 away: grey, no snap.
    move(grip + QPointF(0, -192));
    ASSERT_TRUE(guidesOf(moving).contains(QStringLiteral("Top")));
    EXPECT_EQ(guidesOf(moving).value(QStringLiteral("Top"))->pen().color(), QColor(128, 128, 128));
    // 300 - 192 = 108, just where the mouse puts it: the earlier snap leaves no shift behind.
    EXPECT_EQ(moving->pos().y(), 108);
    EXPECT_FALSE(guidesInScene().isEmpty());
    release(grip + QPointF(0, -192));
    EXPECT_TRUE(guidesOf(moving).isEmpty());
    EXPECT_TRUE(guidesInScene().isEmpty());
}

TEST_F(WiringTest, GuidesStandOutOnADarkCanvas)
{
    // Comes before the nodes and the editor, so that both are made under the dark palette.
    PaletteScope scope(darkTestPalette());
    auto tall = node(QStringLiteral("TestAllKinds"), QStringLiteral("tall"), 400, 100);
    auto small = node(QStringLiteral("TestCompact"), QStringLiteral("small"), 0, 300);
    open();
    const QColor canvas = editor->palette().color(QPalette::Base);
    ObjectNode* moving = nodeOf(small);
    const QPointF grip = moving->pos() + QPointF(10, 6);
    press(grip);
    // 3 from the tall node's top: a guide near enough to snap; then 8: one
    // only near.
    for (const int dy : {-197, -192}) {
        move(grip + QPointF(0, dy));
        ASSERT_TRUE(guidesOf(moving).contains(QStringLiteral("Top")));
        const QColor guide = guidesOf(moving).value(QStringLiteral("Top"))->pen().color();
        // Asks for contrast with the canvas and not for a certain colour, at y = 103 as well as at
        // 108.
        EXPECT_GE(contrastRatio(guide, canvas), 4.5) << dy << " " << guide.name().toStdString();
    }
    release(grip + QPointF(0, -192));
}

TEST_F(WiringTest, NodesStandAboveTheGuidesAndLevelWithEachOtherFromTheStart)
{
    auto moving = node(QStringLiteral("TestCompact"), QStringLiteral("moving"), 0, 300);
    auto partner = node(QStringLiteral("TestCompact"), QStringLiteral("partner"), 600, 300);
    open();
    // A node never selected stands where a node clicked once comes back to.
    nodeOf(moving)->setSelected(true);
    nodeOf(moving)->setSelected(false);
    EXPECT_DOUBLE_EQ(nodeOf(partner)->zValue(), nodeOf(moving)->zValue());

    // Every guide starts at the other node's centre: there the node hides it.
    const QPointF grip = nodeOf(moving)->pos() + QPointF(10, 6);
    press(grip);
    // Moving sideways keeps y at 300, which is also the partner's. Both have the same type, so
    // their centres are level.
    move(grip + QPointF(1, 0));
    move(grip + QPointF(2, 0));
    ASSERT_TRUE(guidesOf(nodeOf(moving)).contains(QStringLiteral("CenterY")));
    // Left of the partner's centre, on the side the guide runs to, so node and guide both lie
    // under this point.
    const QPointF inside = nodeOf(partner)->sceneBoundingRect().center() - QPointF(20, 0);
    // The scene lists the topmost item first. From here on this local name hides the fixture's
    // stack().
    const QList<QGraphicsItem*> stack = editor->scene()->items(inside);
    ASSERT_FALSE(stack.isEmpty());
    EXPECT_EQ(stack.first(), nodeOf(partner));
    release(grip + QPointF(2, 0));
}

TEST_F(WiringTest, OverlappingNodesGiveNoGuidesAndTheShortestGuideWins)
{
    // "moving" is dragged 2 to the right, its centre to x = 102, y = 322.
    // Two nodes give a centre line 2 above and 2 below: the nearer one's
    // guide is kept, else (as far) the name decides; the node snaps to the
    // guide that is shown. Each layout is made in both orders, so that
    // neither the order of the nodes nor their addresses can decide.
    struct Other
    {
        const char* name;
        int x, y;
    };
    // Measured from the moving node at x = 2, "near" is 398 away and "far" 898, while "alpha" and
    // "beta" are both 400 away. The last layout swaps the heights of the second, so lying above or
    // below cannot decide either.
    const struct
    {
        const char* layout;
        Other first, second;
        const char* winner;
    } cases[] = {
        {"near and far", {"near", 400, 302}, {"far", 900, 298}, "near"},
        {"as far, by name", {"alpha", -398, 302}, {"beta", 402, 298}, "alpha"},
        {"as far, by name, below first", {"alpha", -398, 298}, {"beta", 402, 302}, "alpha"},
    };
    int round = 0;
    for (const auto& c : cases) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.layout) + (swapped ? ", swapped" : ""));
            // Each round gets a document and a file name of its own, Guides1.kro to Guides6.kro
            // for three layouts in two orders.
            document = documents.logic(QStringLiteral("Guides%1.kro").arg(++round));
            auto moving = node(QStringLiteral("TestCompact"), QStringLiteral("moving"), 0, 300);
            // Its centre is only 5 below that of the moving node, so it would be a close partner
            // if overlapping nodes counted.
            node(QStringLiteral("TestCompact"), QStringLiteral("under"), 20, 305);
            QHash<QString, QSharedPointer<BaseObject>> others;
            // The list sets the order in which the nodes are made; the hash only finds them again
            // by name.
            for (const Other& o : swapped ? QList<Other>{c.second, c.first} : QList<Other>{c.first, c.second})
                others.insert(
                    QLatin1String(o.name), node(QStringLiteral("TestCompact"), QLatin1String(o.name), o.x, o.y));
            open();
            ObjectNode* n = nodeOf(moving);
            const QPointF grip = n->pos() + QPointF(10, 6);
            press(grip);
            move(grip + QPointF(1, 0));
            move(grip + QPointF(2, 0));
            // "under" overlaps and gives nothing.
            ASSERT_EQ(guidesOf(n).size(), 1);
            const QGraphicsLineItem* guide = guidesOf(n).value(QStringLiteral("CenterY"));
            ASSERT_TRUE(guide);
            const QRectF winner = nodeOf(others.value(QLatin1String(c.winner)))->sceneBoundingRect();
            EXPECT_EQ(guide->line().p1(), winner.center());
            // All these nodes have one type and so one height: level centres mean level tops, at
            // 302 or 298 depending on the winner.
            EXPECT_EQ(n->pos().y(), winner.top()) << "snapped to the node whose guide is shown";
            EXPECT_EQ(n->sceneBoundingRect().center().y(), guide->line().y1());
            release(grip + QPointF(2, 0));
        }
    }
}

TEST_F(WiringTest, WithoutAnUndoStackEveryGestureStillActs)
{
    // Made straight from the library, which gives a document without an undo stack; the assertion
    // below makes sure of it.
    document = catalogue.library()->createObject(QStringLiteral("_LogicDocument")).dynamicCast<LogicDocument>();
    document->validate();
    ASSERT_FALSE(document->getUndoStack());
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 40);
    open();
    drag(dot(a, QStringLiteral("result"), true), dot(b, QStringLiteral("count"), false));
    EXPECT_EQ(connections().size(), 1);

    // A node move, an alignment by key and a colour from the menu.
    const QPointF grip = nodeOf(a)->pos() + QPointF(20, 8);
    press(grip);
    move(grip + QPointF(0, 300));
    release(grip + QPointF(0, 300));
    EXPECT_EQ(a->getY(), 300);
    nodeOf(a)->setSelected(true);
    nodeOf(b)->setSelected(true);
    QKeyEvent key(QEvent::KeyRelease, Qt::Key_W, Qt::ShiftModifier, QString(), false, 1);
    (nodeOf(a)->*(&MenuAccess::keyReleaseEvent))(&key);
    // Shift and W takes a from 300 to the y of b, which is 40.
    EXPECT_EQ(a->getY(), 40);
    // The caller owns the menu that the builder returns.
    std::unique_ptr<QMenu> menu((nodeOf(a)->*(&MenuAccess::buildContextMenu))());
    for (QAction* action : menu->actions()) {
        if (action->text() == "Title")
            action->menu()->actions().last()->trigger();
    }
    // The menu was built on a, but the colour reaches b as well because both are selected.
    EXPECT_EQ(b->getProperty(QStringLiteral("_color")).value<QColor>(), QColor(255, 255, 0));
}

} // namespace
