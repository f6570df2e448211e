/*
 * Checks that the nodes and wires drawn in the logic editor stay in step with the document objects
 * behind them. A typical test builds objects with node() and wire(), calls open() to show the
 * document, then changes an object or a scene item and reads the effect on the other side. The
 * lookups nodeOf() and lineOf() come after open(), since they return the items made for the shown
 * objects. A few tests use free-standing ObjectNode or ConnectionLineRender items to look at
 * clamping, hit areas and painting without the editor's scene. Undo behaviour is judged by
 * comparing stack() counts and by undoing a step.
 */
#include "LogicCommands.h"
#include "LogicEditorFixture.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using NodeAndWireTest = LogicEditorFixture;

TEST_F(NodeAndWireTest, NodeTakesPlaceColoursAndTitleFromItsObject)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("alpha"), 120, -40);
    a->setProperty(QStringLiteral("_color"), QColor(10, 200, 30));
    a->setProperty(QStringLiteral("_background"), QColor(40, 50, 60));
    // The operator object shows that a title is not always the plain name: the operator is put in
    // brackets before it, so "+" and "plus" give "[+] plus".
    auto op = node(QStringLiteral("_LogicOperatorBinary"), QStringLiteral("plus"));
    op->setProperty(QStringLiteral("operator"), QStringLiteral("+"));
    open();
    ObjectNode* n = nodeOf(a);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->pos(), QPointF(120, -40));
    EXPECT_EQ(n->getView().getColor().rgb(), QColor(10, 200, 30).rgb());
    EXPECT_EQ(n->getView().getBackground().rgb(), QColor(40, 50, 60).rgb());
    EXPECT_EQ(n->getView().getTitle(), "alpha");
    EXPECT_EQ(nodeOf(op)->getView().getTitle(), "[+] plus");

    // A node without colours of its own keeps readable palette colours.
    auto lost = node(QStringLiteral("GoneType"), QStringLiteral("lost"));
    // This node is built by hand and not looked up through the scene, so reload() has to be called
    // here before its colours are read.
    ObjectNode own(lost, editor.get());
    own.reload();
    EXPECT_TRUE(own.getView().getColor().isValid());
    EXPECT_TRUE(own.getView().getBackground().isValid());

    a->setX(300);
    EXPECT_EQ(n->pos(), QPointF(300, -40));
    // The pin count is taken before the rename and compared after it: a new name must change the
    // title without adding or losing pins, which a careless rebuild could do.
    const int pins = n->getModel().getInterfaces().size();
    a->setName(QStringLiteral("beta"));
    EXPECT_EQ(n->getView().getTitle(), "beta");
    EXPECT_EQ(n->getModel().getInterfaces().size(), pins);
}

TEST_F(NodeAndWireTest, WireRoutesBetweenPinsAndFollowsRebuildsAndMoves)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto s = node(QStringLiteral("_LogicSwitch"), QStringLiteral("s"), 400, 0);
    s->setProperty(QStringLiteral("cases"), QVariantList{QStringLiteral("1")});
    // The switch is the source although it stands to the right, so the wire's start point depends
    // on the switch's position and pins, and the later changes to "s" must move that start.
    auto w = wire(s, QStringLiteral("cases:0"), a, QStringLiteral("Stop"));
    open();
    ConnectionLine* line = lineOf(w);
    ASSERT_TRUE(line);
    ASSERT_TRUE(line->valid());
    QPointF dot;
    Connection::InterfaceType kind;
    QColor color;
    // findConnection() gives the dot in the node's own coordinates, while the wire keeps scene
    // coordinates. With the node at (400, 0), the two agree only after that offset is added.
    ASSERT_TRUE(nodeOf(s)->findConnection(QStringLiteral("cases:0"), dot, kind, color, true));
    EXPECT_EQ(line->getFromPoint(), dot + QPointF(400, 0));
    EXPECT_EQ(line->getType(), Connection::SignalSlot);
    EXPECT_TRUE(nodeOf(s)->getModel().isConnectedPoint(dot.toPoint()));

    // A new first case moves the pin down: the pins are rebuilt and the wire follows.
    s->setProperty(QStringLiteral("cases"), QVariantList{QStringLiteral("0"), QStringLiteral("1")});
    // The dot is looked up again because the rebuild may have moved it; the value read earlier
    // describes the old layout.
    ASSERT_TRUE(nodeOf(s)->findConnection(QStringLiteral("cases:0"), dot, kind, color, true));
    EXPECT_EQ(line->getFromPoint(), dot + QPointF(400, 0));
    EXPECT_TRUE(nodeOf(s)->getModel().isConnectedPoint(dot.toPoint()));

    // A plain move leaves the dot's place inside the node alone, so "dot" is still valid here and
    // only the offset grows from (400, 0) to (400, 100).
    s->setY(100);
    EXPECT_EQ(line->getFromPoint(), dot + QPointF(400, 100));
    EXPECT_TRUE(nodeOf(s)->getModel().isConnectedPoint(dot.toPoint()));
}

TEST_F(NodeAndWireTest, ShowingADocumentOnlyMendsAWireTypeWhenBothPinsAreKnown)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
    auto good = wire(a, QStringLiteral("result"), b, QStringLiteral("count"));
    // The wire is deliberately given the wrong type: "result" to "count" is an output feeding an
    // input, and showing the document has to turn SignalSlot back into OutputInput.
    good->setConnectionType(Connection::SignalSlot);
    auto broken = wire(a, QStringLiteral("noSuchPin"), b, QStringLiteral("count"));
    broken->setConnectionType(Connection::OutputInput);
    // Building the objects may have left undo steps, so the stack is emptied before open(). A
    // count of 0 afterwards then shows that mending a type while opening is not recorded as an
    // edit by the user.
    stack()->clear();
    open();
    EXPECT_EQ(good->getConnectionType(), Connection::OutputInput);
    EXPECT_EQ(broken->getConnectionType(), Connection::OutputInput);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(NodeAndWireTest, PositionsAreClampedToTheCanvas)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    open();
    ObjectNode* n = nodeOf(a);
    // The size is needed for the right and bottom limits: the position is the node's top left
    // corner, but the whole node has to stay inside. For a node 200 wide, the largest x would be
    // 5000 - 200 = 4800.
    const QRectF bounds = n->sceneBoundingRect();
    // A position 5 units inside the top edge at -2000 must pass unchanged; the clamp may act only
    // beyond the edge.
    a->setY(-1995);
    EXPECT_EQ(n->y(), -1995);
    n->setPos(-6000, -2100);
    EXPECT_EQ(n->pos(), QPointF(-5000, -2000));
    n->setPos(6000, 2100);
    EXPECT_EQ(n->pos(), QPointF(5000 - bounds.width(), 2000 - bounds.height()));

    // Outside a scene nothing is clamped.
    ObjectNode loose(a, editor.get());
    loose.setPos(-9000, 0);
    EXPECT_EQ(loose.pos(), QPointF(-9000, 0));
}

TEST_F(NodeAndWireTest, SelectionLiftsFocusesAndBrightensWires)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
    auto w = wire(a, QStringLiteral("result"), b, QStringLiteral("count"));
    open();
    ObjectNode* n = nodeOf(a);
    ConnectionLine* line = lineOf(w);
    // Wires lie above nodes at every stage checked here: a node goes from 1 to 2 when selected, a
    // wire from 3 to 4. Changing one of these levels alone can break that order.
    EXPECT_EQ(line->zValue(), 3);
    n->setSelected(true);
    EXPECT_DOUBLE_EQ(n->zValue(), 2);
    EXPECT_TRUE(n->hasFocus());
    EXPECT_EQ(n->getView().getShadowColor(), QColor(Qt::white));

    QImage image(10, 10, QImage::Format_ARGB32);
    // The wire's colour is worked out while painting, so each change of selection is followed by a
    // paint before getColor() is read. The small image only gives the painter a target; its pixels
    // are not looked at.
    const auto paintLine = [&]() {
        QPainter painter(&image);
        line->paint(&painter, nullptr, nullptr);
    };
    paintLine();
    EXPECT_EQ(line->getColor().alpha(), 255);
    n->setSelected(false);
    EXPECT_DOUBLE_EQ(n->zValue(), 1);
    EXPECT_EQ(n->getView().getShadowColor(), QColor(Qt::black));
    paintLine();
    // No end of the wire is selected now, so it is drawn faded. An alpha of 132 out of 255 is
    // about 0.518, and the tolerance of 0.004 is roughly one step of an 8-bit channel.
    EXPECT_NEAR(line->getColor().alphaF(), 0.518, 0.004);
    line->setSelected(true);
    EXPECT_EQ(line->zValue(), 4);
    paintLine();
    // Both sides go through rgb(), which drops the alpha, so this compares only the brightened
    // colour: a selected wire is its base colour made lighter by half.
    EXPECT_EQ(line->getColor().rgb(), QColor(line->getBaseColor().rgb()).lighter(150).rgb());
}

TEST_F(NodeAndWireTest, WireColourComesFromTheSourcePinUnlessItsTypeIsUnknown)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
    auto fromInt = wire(a, QStringLiteral("result"), b, QStringLiteral("enabled"));
    // This wire starts at "bitmap" but is expected in the same colour as the one starting at
    // "result": with an unknown source type the colour comes from "count" at the other end.
    auto fromUnknown = wire(a, QStringLiteral("bitmap"), b, QStringLiteral("count"));
    open();
    EXPECT_EQ(lineOf(fromInt)->getBaseColor().rgb(), QColor(23, 169, 116).rgb());
    EXPECT_EQ(lineOf(fromUnknown)->getBaseColor().rgb(), QColor(23, 169, 116).rgb());
}

TEST_F(NodeAndWireTest, HiddenNodeHidesItsWires)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
    auto w = wire(a, QStringLiteral("result"), b, QStringLiteral("count"));
    open();
    ConnectionLine* line = lineOf(w);
    nodeOf(a)->setVisible(false);
    EXPECT_FALSE(line->isVisible());
    // The second node is hidden before the first is shown again. A wire that merely copied the
    // state of the node changed last would reappear here, though it may show only while both ends
    // do.
    nodeOf(b)->setVisible(false);
    nodeOf(a)->setVisible(true);
    EXPECT_FALSE(line->isVisible());
    nodeOf(b)->setVisible(true);
    EXPECT_TRUE(line->isVisible());
}

TEST_F(NodeAndWireTest, AWireMadeWhileItsNodeIsHiddenStaysHidden)
{
    // Each way readies a wire a -> b while everything shows, then brings it
    // while "b" is hidden; the wire it brings.
    using Ready = std::function<void(const QSharedPointer<BaseObject>& a, const QSharedPointer<Connection>& w)>;
    using Bring = std::function<QSharedPointer<Connection>(const QSharedPointer<Connection>& w)>;
    // The lambdas capture "this" and not the document itself, because each round puts a new
    // document into the member and they must work on the current one.
    const struct
    {
        const char* way;
        Ready ready;
        Bring bring;
    } cases[] = {
        {"undo of its deletion",
            [this](const QSharedPointer<BaseObject>&, const QSharedPointer<Connection>& w) {
                // The delete command works on the selection, so the wire is selected first.
                // Undoing it later brings the same connection object back, which is why the second
                // step can return "w".
                lineOf(w)->setSelected(true);
                editor->commandDelete();
            },
            [this](const QSharedPointer<Connection>& w) {
                stack()->undo();
                return w;
            }},
        {"a paste of the node at its other end",
            [this](const QSharedPointer<BaseObject>& a, const QSharedPointer<Connection>&) {
                // Only "a" is copied, while "b" stays in the document. The paste must still yield
                // a wire, joining the copy of "a" to the existing, hidden "b".
                LogicCommands::copyLogic(document, {a}, false);
            },
            [this](const QSharedPointer<Connection>&) {
                QSharedPointer<Connection> pasted;
                for (const auto& o : LogicCommands::pasteLogic(document)) {
                    if (auto c = o.dynamicCast<Connection>())
                        pasted = c;
                }
                return pasted;
            }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // A fresh document for each round keeps the leftovers of one way, such as pasted nodes,
        // out of the next. The counter gives it a name of its own: Hidden1.kro, then Hidden2.kro.
        document = documents.logic(QStringLiteral("Hidden%1.kro").arg(++round));
        auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
        auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
        auto w = wire(a, QStringLiteral("result"), b, QStringLiteral("count"));
        open();
        c.ready(a, w);
        nodeOf(b)->setVisible(false);
        const QSharedPointer<Connection> brought = c.bring(w);
        ASSERT_TRUE(brought);
        // The line is looked up again from the connection, since the one seen before the deletion
        // need not be the item that now stands for it.
        ASSERT_TRUE(lineOf(brought));
        EXPECT_FALSE(lineOf(brought)->isVisible());
        // Showing "b" again proves that the wire was tied to its node's visibility and not just
        // hidden once when it was made.
        nodeOf(b)->setVisible(true);
        EXPECT_TRUE(lineOf(brought)->isVisible());
    }
}

TEST_F(NodeAndWireTest, PinLookupsByNameAndByPoint)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 100, 50);
    open();
    ObjectNode* n = nodeOf(a);
    // The three outputs start with odd values so that a failed lookup can be seen to leave them
    // untouched. Callers may therefore keep their old values when the answer is false.
    QPointF position(-1, -1);
    Connection::InterfaceType kind = Connection::InterfaceWriter;
    QColor color(1, 2, 3);
    EXPECT_FALSE(n->findConnection(QStringLiteral("none"), position, kind, color, true));
    EXPECT_EQ(position, QPointF(-1, -1));
    EXPECT_EQ(kind, Connection::InterfaceWriter);
    EXPECT_EQ(color, QColor(1, 2, 3));
    ASSERT_TRUE(n->findConnection(QStringLiteral("Start"), position, kind, color, false));
    EXPECT_EQ(position, QPointF(12, 30));
    EXPECT_EQ(kind, Connection::InterfaceSlot);

    QString name;
    bool right = true;
    // Between the dots: name and kind are written, the answer is false.
    EXPECT_FALSE(n->findTargetedConnection(QPointF(100, 30), position, name, kind, right));
    EXPECT_EQ(name, "Start");
    QSharedPointer<BaseObject> found;
    // The editor's lookup takes and returns scene points, unlike the node's own. The node stands
    // at (100, 50), the dot at (188, 46) inside it; a point one unit below the dot still hits, and
    // the returned position is the dot's centre.
    ASSERT_TRUE(editor->findTargetedConnection(QPointF(100 + 188, 50 + 47), found, position, name, kind, right));
    EXPECT_EQ(found, a);
    EXPECT_EQ(name, "Stop");
    EXPECT_TRUE(right);
    EXPECT_EQ(position, QPointF(100 + 188, 50 + 46));
}

TEST_F(NodeAndWireTest, HitAreasSpareTheEndsAndRubberBandsMissWires)
{
    ConnectionLineRender line;
    // For a straight wire along y = 0, a point 3.5 away from the middle counts as a hit and one 5
    // away does not. Next to the end, even a point exactly on the wire misses.
    line.setPoints(QPointF(0, 0), QPointF(200, 0));
    EXPECT_FALSE(line.contains(QPointF(1, 0)));
    EXPECT_TRUE(line.contains(QPointF(100, 3.5)));
    EXPECT_FALSE(line.contains(QPointF(100, 5)));
    QPainterPath band;
    // The band reaches from -20 to 220 and so encloses the whole wire, yet must not pick it up,
    // whereas the 2 by 2 square around the middle must.
    band.addRect(QRectF(-20, -20, 240, 40));
    EXPECT_FALSE(line.collidesWithPath(band, Qt::IntersectsItemShape));
    QPainterPath small;
    small.addRect(QRectF(99, -1, 2, 2));
    EXPECT_TRUE(line.collidesWithPath(small, Qt::IntersectsItemShape));
}

TEST_F(NodeAndWireTest, LevelOfDetailDropsMarkersThenTheWholeWire)
{
    ConnectionLineRender line;
    line.setPoints(QPointF(0, 50), QPointF(400, 50));
    line.setType(Connection::OutputInput);
    line.setColor(QColor(200, 0, 0));
    // The transforms keep the wire at image row 60 for any scale: y = 50 becomes (50 + 60 / scale
    // - 50) * scale = 60. An x on the wire lands at 10 + x * scale, so at 0.4 its end at 400 falls
    // on column 170.
    const auto render = [&](double scale) {
        QImage image(420, 120, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(10, 0);
        painter.scale(scale, scale);
        painter.translate(0, 60 / scale - 50);
        line.paint(&painter, nullptr, nullptr);
        return image;
    };
    // White also has a high red channel, so the green channel must be low as well before a pixel
    // counts as part of the wire.
    const auto red = [](const QImage& image, int x, int y) {
        return qRed(image.pixel(x, y)) > 150 && qGreen(image.pixel(x, y)) < 100;
    };
    const QImage full = render(1.0);
    EXPECT_TRUE(red(full, 10 + 200, 60)); // the curve
    EXPECT_TRUE(red(full, 10 + 401, 59)); // the end marker beyond the curve's end
    const QImage medium = render(0.4);
    EXPECT_TRUE(red(medium, 10 + 80, 60));
    EXPECT_FALSE(red(medium, 10 + 161, 59)); // no marker at this zoom
    const QImage tiny = render(0.1);
    // At scale 0.1 the wire would run from column 10 to 50. The loop goes a little further so that
    // a leftover end marker would also be noticed.
    for (int x = 10; x < 60; ++x)
        EXPECT_FALSE(red(tiny, x, 60)) << x;
}

TEST_F(NodeAndWireTest, WireMadeBeforeItsNodesIsRoutedOnceTheyArrive)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
    open();
    auto nodes = document->getNodeContainer();
    // The shared pointers "a" and "b" keep the removed nodes alive, so the same objects, with the
    // same ids, can be added again below.
    nodes->remove(a);
    nodes->remove(b);
    int errors = 0;
    QString text;
    const auto count = [&](const QSharedPointer<Connection>& c) {
        QObject::connect(
            c->getSignals(), &BaseObjectSignals::log, [&](QWeakPointer<BaseObject>, ErrorType, const QString& message) {
                ++errors;
                text = message;
            });
    };
    // Wire first, nodes after, all before the event loop runs: no error.
    auto w = catalogue.library()->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
    w->setSourceObject(a->getUuid());
    w->setSourceConnector(QStringLiteral("result"));
    w->setTargetObject(b->getUuid());
    w->setTargetConnector(QStringLiteral("count"));
    // The listener is attached before the wire enters the document, so that a message sent during
    // the adding would be counted too.
    count(w);
    document->getConnectionContainer()->add(w);
    ConnectionLine* line = lineOf(w);
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->valid());
    nodes->add(a);
    nodes->add(b);
    // The check for missing ends waits for the event loop. That gives a load or paste the chance
    // to bring wires before nodes, in any order, without false errors.
    QCoreApplication::processEvents();
    EXPECT_TRUE(line->valid());
    EXPECT_EQ(errors, 0);
    EXPECT_NE(line->getFromPoint(), QPointF());

    // A wire whose target never comes is reported once the event loop runs.
    auto late = catalogue.library()->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
    late->setSourceObject(a->getUuid());
    late->setSourceConnector(QStringLiteral("result"));
    // A new random id matches no node, so the message can name the source "a" but has nothing to
    // put for the target. The count of 1 also confirms that the first wire stayed silent.
    late->setTargetObject(QUuid::createUuid());
    count(late);
    document->getConnectionContainer()->add(late);
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(text, "Connection missing source 'a' or target ''");
}

TEST_F(NodeAndWireTest, NodeArrivingAfterTheEventLoopStillGetsItsWire)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
    auto w = wire(a, QStringLiteral("result"), b, QStringLiteral("count"));
    document->getNodeContainer()->remove(b);
    open();
    QCoreApplication::processEvents();
    EXPECT_FALSE(lineOf(w)->valid());
    // By now the delayed check has already run and left the wire unrouted. Adding the node must
    // route it at once, as no events are processed between this line and the checks.
    document->getNodeContainer()->add(b);
    EXPECT_TRUE(lineOf(w)->valid());
    EXPECT_TRUE(nodeOf(b)->hasConnection());
}

// Opens the node's protected helpers.
class OpenNode : public ObjectNode
{
public:
    using ObjectNode::addNodesPositionUndoCommand;
    using ObjectNode::alignmentGrids;
    using ObjectNode::clearAlignmentGrids;
    using ObjectNode::createAlignmentGrid;
    using ObjectNode::ObjectNode;
};

TEST_F(NodeAndWireTest, AlignmentGridKeepsTheShorterGuide)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    open();
    OpenNode n(a, editor.get());
    // The return value tells whether the guide was taken. For the same key, 150 loses against 100,
    // an equal length of 100 loses too, and 80 replaces it.
    EXPECT_TRUE(n.createAlignmentGrid(QStringLiteral("left"), QLineF(0, 0, 100, 0)));
    EXPECT_FALSE(n.createAlignmentGrid(QStringLiteral("left"), QLineF(0, 0, 150, 0)));
    EXPECT_FALSE(n.createAlignmentGrid(QStringLiteral("left"), QLineF(0, 0, 0, 100)));
    EXPECT_DOUBLE_EQ(n.alignmentGrids.value(QStringLiteral("left"))->line().length(), 100);
    EXPECT_TRUE(n.createAlignmentGrid(QStringLiteral("left"), QLineF(0, 0, 80, 0)));
    EXPECT_DOUBLE_EQ(n.alignmentGrids.value(QStringLiteral("left"))->line().length(), 80);
    // The level 1.1 puts a guide just above unselected nodes at 1 and below selected ones at 2.
    EXPECT_FLOAT_EQ(float(n.alignmentGrids.value(QStringLiteral("left"))->zValue()), 1.1f);
    n.clearAlignmentGrids();
    EXPECT_TRUE(n.alignmentGrids.isEmpty());
}

TEST_F(NodeAndWireTest, MovesBecomeOneUndoStepAndStillNodesNone)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 10, 20);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 20);
    open();
    // The helper is a second node for the same object, made only to reach the protected method;
    // the nodes passed to it are the ones in the scene.
    OpenNode helper(a, editor.get());
    auto* na = &helper;
    const int steps = stack()->count();
    na->addNodesPositionUndoCommand({nodeOf(a), nodeOf(b)}, QStringLiteral("keyReleaseEvent"));
    EXPECT_EQ(stack()->count(), steps);
    // Positions are cut towards zero when stored: 55.9 becomes 55 and -7.9 becomes -7, where
    // rounding down would give -8.
    nodeOf(a)->setPos(55.9, -7.9);
    nodeOf(b)->setPos(400, 90);
    // The null entry must be skipped without harm, and two moved nodes must still add a single
    // step, so that one undo puts both back.
    na->addNodesPositionUndoCommand({nodeOf(a), nodeOf(b), nullptr}, QStringLiteral("keyReleaseEvent"));
    EXPECT_EQ(stack()->count(), steps + 1);
    EXPECT_EQ(a->getX(), 55);
    EXPECT_EQ(a->getY(), -7);
    EXPECT_EQ(b->getY(), 90);
    stack()->undo();
    EXPECT_EQ(nodeOf(a)->pos(), QPointF(10, 20));
    EXPECT_EQ(nodeOf(b)->pos(), QPointF(400, 20));
}

TEST_F(NodeAndWireTest, ADotWithTwoWiresStaysConnectedWhenOneIsDeleted)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"));
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), 400, 300);
    auto w1 = wire(a, QStringLiteral("result"), b, QStringLiteral("count"));
    auto w2 = wire(a, QStringLiteral("result"), c, QStringLiteral("count"));
    open();
    QPointF dot;
    Connection::InterfaceType kind;
    QColor color;
    // Both wires start at this one dot. Removing the first must not clear its connected mark,
    // which may go only with the last wire that uses it.
    ASSERT_TRUE(nodeOf(a)->findConnection(QStringLiteral("result"), dot, kind, color, true));
    document->getConnectionContainer()->remove(w1);
    EXPECT_TRUE(nodeOf(a)->getModel().isConnectedPoint(dot.toPoint()));
    document->getConnectionContainer()->remove(w2);
    EXPECT_FALSE(nodeOf(a)->getModel().isConnectedPoint(dot.toPoint()));
}

} // namespace
