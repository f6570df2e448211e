#include "LogicCommands.h"
#include "LogicEditorFixture.h"

#include <QAction>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QTimeLine>

#include <functional>

namespace {

// The nodes in the scene are plain ObjectNodes: these members are reached
// through member pointers taken here, never by casting a node to this class.
class ResolveNode : public ObjectNode
{
public:
    using ObjectNode::buildContextMenu;
    using ObjectNode::keyReleaseEvent;
    using ObjectNode::nodesToResolve;
    using ObjectNode::resolveConflictedNodes;
};

class ResolveTest : public LogicEditorFixture
{
protected:
    void select(const QList<QSharedPointer<BaseObject>>& objects)
    {
        editor->scene()->clearSelection();
        for (const auto& o : objects)
            nodeOf(o)->setSelected(true);
    }
    // The Align submenu's first entry, opened on `on`.
    QString resolveEntry(const QSharedPointer<BaseObject>& on, bool trigger)
    {
        std::unique_ptr<QMenu> menu((nodeOf(on)->*(&ResolveNode::buildContextMenu))());
        for (QAction* a : menu->actions()) {
            if (a->text() == "Align" && a->menu() && !a->menu()->actions().isEmpty()) {
                QAction* first = a->menu()->actions().first();
                if (trigger && first->text().startsWith("Resolve"))
                    first->trigger();
                return first->text();
            }
        }
        return QString();
    }
    QList<QTimeLine*> timeLines(const QSharedPointer<BaseObject>& on) { return nodeOf(on)->findChildren<QTimeLine*>(); }
    // Every glide under way between the given nodes, wherever it is kept.
    QList<QPointer<QTimeLine>> glides(const QList<QSharedPointer<BaseObject>>& objects)
    {
        QList<QPointer<QTimeLine>> out;
        for (const auto& o : objects) {
            for (QTimeLine* line : timeLines(o))
                out.append(line);
        }
        return out;
    }
    // Runs the glides that are left to their end, as the clock would.
    static void finish(const QList<QPointer<QTimeLine>>& lines)
    {
        for (const auto& line : lines) {
            if (line)
                line->setCurrentTime(line->duration());
        }
    }
    // Ring number of a target around the origin node, in grid pitches.
    int ringOf(const QSharedPointer<BaseObject>& moved, const QSharedPointer<BaseObject>& origin, QSizeF pitch)
    {
        const QPointF o = nodeOf(origin)->sceneBoundingRect().toRect().topLeft();
        const double cx = (moved->getX() - o.x()) / pitch.width();
        const double cy = (moved->getY() - o.y()) / pitch.height();
        EXPECT_DOUBLE_EQ(cx, std::round(cx));
        EXPECT_DOUBLE_EQ(cy, std::round(cy));
        return int(std::max(std::abs(std::round(cx)), std::abs(std::round(cy))));
    }
    QSizeF pitchOf(const QSharedPointer<BaseObject>& o)
    {
        const QRectF r = nodeOf(o)->sceneBoundingRect();
        return QSizeF(int(r.width()) + 60, int(r.height()) + 60);
    }
};

TEST_F(ResolveTest, TwoStackedNodesOneMovesToTheFirstRingInOneUndoStep)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 100, 100);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 100, 100);
    open();
    select({a, b});
    const int steps = stack()->count();
    EXPECT_EQ(resolveEntry(a, true), "Resolve 1");
    EXPECT_EQ(stack()->count(), steps + 1);
    EXPECT_EQ(stack()->text(stack()->count() - 1), "Resolve Conflicts");
    EXPECT_EQ(a->getX(), 100);
    EXPECT_EQ(ringOf(b, a, pitchOf(b)), 1);
    EXPECT_TRUE(nodeOf(b)->isVisible());
    EXPECT_TRUE(nodeOf(b)->isSelected());

    // The node glides from where it was; at the end it sits on its target.
    EXPECT_EQ(nodeOf(b)->pos(), QPointF(100, 100));
    const QList<QPointer<QTimeLine>> lines = glides({a, b});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first()->duration(), 600);
    lines.first()->setCurrentTime(600);
    EXPECT_EQ(nodeOf(b)->pos(), QPointF(b->getX(), b->getY()));

    stack()->undo();
    EXPECT_EQ(b->getX(), 100);
    EXPECT_EQ(b->getY(), 100);
}

TEST_F(ResolveTest, ANodeThatGoesWhileItGlidesTakesItsGlideWithIt)
{
    // The moved node stays selected while it glides, so Delete or Cut reach
    // it then; the node the menu was opened on stays.
    const struct
    {
        const char* gesture;
        std::function<void(const QSharedPointer<BaseObject>&)> remove;
    } cases[] = {
        {"Delete", [this](const QSharedPointer<BaseObject>&) { editor->commandDelete(); }},
        {"Cut", [this](const QSharedPointer<BaseObject>& o) { LogicCommands::cutLogic(document, {o}); }},
    };
    open();
    int offset = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), offset, 0);
        auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), offset, 0);
        offset += 2000;
        select({a, b});
        ASSERT_EQ(resolveEntry(a, true), "Resolve 1");
        const QList<QPointer<QTimeLine>> lines = glides({a, b});
        ASSERT_EQ(lines.size(), 1);
        select({b});
        c.remove(b);
        ASSERT_FALSE(nodeOf(b));
        ASSERT_TRUE(nodeOf(a));
        EXPECT_FALSE(lines.first()) << "the glide went with the node it moved";
        // Under AddressSanitizer a glide left behind moves the freed node here.
        finish(lines);
    }
}

TEST_F(ResolveTest, ADocumentChangeDuringTheGlideEndsItWhereTheDocumentSays)
{
    const struct
    {
        const char* change;
        std::function<void(const QSharedPointer<BaseObject>&)> run;
        // Where the node ends, given its target.
        std::function<QPoint(QPoint)> expected;
    } cases[] = {
        {"undo", [this](const QSharedPointer<BaseObject>&) { stack()->undo(); },
            [](QPoint) { return QPoint(100, 100); }},
        {"a key move of the selection",
            [this](const QSharedPointer<BaseObject>& o) {
                QKeyEvent key(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, QString(), false, 1);
                (nodeOf(o)->*(&ResolveNode::keyReleaseEvent))(&key);
            },
            [](QPoint target) { return target + QPoint(10, 0); }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        document = documents.logic(QStringLiteral("Glide%1.kro").arg(++round));
        auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 100, 100);
        auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 100, 100);
        open();
        select({a, b});
        ASSERT_EQ(resolveEntry(a, true), "Resolve 1");
        const QPoint target(b->getX(), b->getY());
        ASSERT_NE(target, QPoint(100, 100));
        const QList<QPointer<QTimeLine>> lines = glides({a, b});
        ASSERT_EQ(lines.size(), 1);
        lines.first()->setCurrentTime(lines.first()->duration() / 3);

        c.run(b);
        EXPECT_EQ(QPoint(b->getX(), b->getY()), c.expected(target));
        EXPECT_EQ(nodeOf(b)->pos(), QPointF(b->getX(), b->getY()));
        finish(lines);
        EXPECT_EQ(nodeOf(b)->pos(), QPointF(b->getX(), b->getY())) << "the glide does not move it on";
    }
}

TEST_F(ResolveTest, AResolvedNodeLeavesNoTraceInTheSceneSearch)
{
    // Resolving hides the selected nodes it moves (which deselects them and
    // takes their shadows away) and selects them again: the scene's index
    // must drop a node from every place the shadow covered, or it still
    // hands out the node once the node is gone (deleting it then left the
    // index pointing at freed memory). The nodes come while the editor is
    // open, as a user adds them.
    open();
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 0, 0);
    select({a, b});
    ASSERT_EQ(resolveEntry(a, true), "Resolve 1");
    QGraphicsItem* moved = nodeOf(b);
    editor->scene()->removeItem(moved);
    EXPECT_FALSE(editor->scene()->items(QRectF(-5000, -2000, 10000, 4000)).contains(moved));
    editor->scene()->addItem(moved);
}

TEST_F(ResolveTest, WhoMovesFollowsTheConflictChain)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    open();
    const QRectF r = nodeOf(a)->sceneBoundingRect();
    const int w = int(r.width());
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), w * 2 / 3, 0);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), w * 4 / 3, 0);
    ASSERT_FALSE(nodeOf(a)->collidesWithItem(nodeOf(c)));
    select({a, b, c});
    EXPECT_EQ(resolveEntry(a, false), "Resolve 1");
    QList<QPointer<ObjectNode>> moving = (nodeOf(a)->*(&ResolveNode::nodesToResolve))();
    ASSERT_EQ(moving.size(), 1);
    EXPECT_EQ(moving.first().data(), nodeOf(b));

    // Apart, nothing to resolve: Align starts with its own entries.
    b->setY(1000);
    c->setY(-1500);
    EXPECT_EQ(resolveEntry(a, false), "Top");
}

TEST_F(ResolveTest, ThreeOnOneSpotLandInDistinctCellsOfTheFirstRing)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 0, 0);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), 0, 0);
    open();
    select({a, b, c});
    EXPECT_EQ(resolveEntry(b, true), "Resolve 2");
    EXPECT_EQ(b->getX(), 0);
    EXPECT_EQ(ringOf(a, b, pitchOf(a)), 1);
    EXPECT_EQ(ringOf(c, b, pitchOf(c)), 1);
    EXPECT_NE(QPoint(a->getX(), a->getY()), QPoint(c->getX(), c->getY()));
}

TEST_F(ResolveTest, ACoveredRingIsSkippedAndTheGlideTakesLonger)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 0, 0);
    open();
    const QSizeF pitch = pitchOf(b);
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i || j)
                node(QStringLiteral("TestAllKinds"), QStringLiteral("block"), int(i * pitch.width()),
                    int(j * pitch.height()));
        }
    }
    select({a, b});
    EXPECT_EQ(resolveEntry(a, true), "Resolve 1");
    EXPECT_EQ(ringOf(b, a, pitch), 2);
    const QList<QPointer<QTimeLine>> lines = glides({a, b});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first()->duration(), 600 + 128);
}

TEST_F(ResolveTest, CellsBeyondTheCanvasAreNeverUsed)
{
    // In the canvas's top-left corner only three cells of the first ring
    // lie inside it; the fourth node has to go to the second ring.
    QList<QSharedPointer<BaseObject>> all;
    for (int i = 0; i < 5; ++i)
        all << node(QStringLiteral("TestAllKinds"), QStringLiteral("n"), -5000, -2000);
    open();
    select(all);
    EXPECT_EQ(resolveEntry(all.first(), true), "Resolve 4");
    for (const auto& o : all) {
        EXPECT_GE(o->getX(), -5000);
        EXPECT_GE(o->getY(), -2000);
        const QRectF r = nodeOf(o)->sceneBoundingRect();
        EXPECT_LE(o->getX() + r.width(), 5000);
        EXPECT_LE(o->getY() + r.height(), 2000);
    }
    int second = 0;
    for (int i = 1; i < 5; ++i)
        second += ringOf(all.at(i), all.first(), pitchOf(all.at(i))) == 2;
    EXPECT_EQ(second, 1);
}

TEST_F(ResolveTest, NodesWithoutAFreeCellAreShownAgainWhereTheyWere)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 0, 0);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), 0, 0);
    open();
    nodeOf(b)->setVisible(false);
    nodeOf(c)->setVisible(false);
    QHash<int, QList<QRect>> cells{{1, {QRect(800, 0, 10, 10)}}};
    const int steps = stack()->count();
    (nodeOf(a)->*(&ResolveNode::resolveConflictedNodes))({nodeOf(b), nodeOf(c)}, cells);
    EXPECT_EQ(stack()->count(), steps + 1);
    EXPECT_EQ(b->getX(), 800);
    EXPECT_EQ(c->getX(), 0);
    EXPECT_TRUE(nodeOf(b)->isVisible());
    EXPECT_TRUE(nodeOf(c)->isVisible());
}

} // namespace
