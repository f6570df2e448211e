/*
 * Sends key releases to nodes and checks where the selection ends up. W, A, S and D move it, Shift
 * with these keys or with Q and E aligns it, Alt with Q or E spreads it out, and Z changes the
 * stacking. Nodes are added to the document first, then open() is called, and only then are they
 * selected through nodeOf(). Most checks pair a position with the undo stack's count, because a
 * key press that moves nodes has to be one step and a press that changes nothing has to be none.
 */
#include "LogicEditorFixture.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Hands key releases to a node as the scene does. The nodes in the scene are
// plain ObjectNodes: reached through member pointers, never by a cast.
class KeyNode : public ObjectNode
{
public:
    using ObjectNode::keyReleaseEvent;
    using ObjectNode::setNodeZValue;
};

class ArrangementTest : public LogicEditorFixture
{
protected:
    void key(const QSharedPointer<BaseObject>& on, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The using declaration names the base class's function, so the pointer has the type of an
        // ObjectNode member and can be applied to a plain ObjectNode. The event stands for a
        // single release without auto-repeat.
        QKeyEvent event(QEvent::KeyRelease, k, modifiers, QString(), false, 1);
        (nodeOf(on)->*(&KeyNode::keyReleaseEvent))(&event);
    }
    // Replaces the selection instead of adding to it, so nodes chosen earlier in a test take no
    // part. Each object needs a node already.
    void select(std::initializer_list<QSharedPointer<BaseObject>> objects)
    {
        editor->scene()->clearSelection();
        for (const auto& o : objects)
            nodeOf(o)->setSelected(true);
    }
    // Edges come from the item's rectangle in the scene, which need not match the stored
    // coordinates exactly; comparisons with computed places therefore allow a difference of 1.
    qreal top(const QSharedPointer<BaseObject>& o) { return nodeOf(o)->sceneBoundingRect().top(); }
    qreal left(const QSharedPointer<BaseObject>& o) { return nodeOf(o)->sceneBoundingRect().left(); }
};

TEST_F(ArrangementTest, MoveKeysStepTheSelectionInOneUndoStep)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 100);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), 800, 100);
    open();
    select({a, b});
    // Counted after the setup, so that later differences come from the keys alone.
    const int steps = stack()->count();
    struct Case
    {
        int key;
        int dx, dy;
    };
    for (const Case& k :
        {Case{Qt::Key_W, 0, -10}, Case{Qt::Key_S, 0, 10}, Case{Qt::Key_A, -10, 0}, Case{Qt::Key_D, 10, 0}}) {
        const int x = b->getX();
        const int y = b->getY();
        // The key goes to c, which is not selected, yet a and b move: the selection decides what
        // is moved, not the node that receives the key.
        key(c, k.key);
        EXPECT_EQ(b->getX(), x + k.dx) << k.key;
        EXPECT_EQ(b->getY(), y + k.dy) << k.key;
    }
    // Four keys give four steps, although each of them moves two nodes.
    EXPECT_EQ(stack()->count(), steps + 4);
    EXPECT_EQ(stack()->text(stack()->count() - 1), "keyReleaseEvent");
    EXPECT_EQ(c->getX(), 800) << "an unselected node pressing the key stays";
    stack()->undo();
    // W and S cancel out, and so do A and D, which brings a back to 0 and b to 400. Taking back
    // the final D leaves them at 0 - 10 = -10 and 400 - 10 = 390.
    EXPECT_EQ(a->getX(), -10) << "undo takes back the last step only";
    EXPECT_EQ(b->getX(), 390);

    editor->scene()->clearSelection();
    const int before = stack()->count();
    key(c, Qt::Key_D);
    EXPECT_EQ(stack()->count(), before) << "nothing selected, nothing pushed";
}

TEST_F(ArrangementTest, AlignOnEdgesAndCentresUsesTheReferenceRule)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 40);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 10);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), 800, 25);
    auto d = node(QStringLiteral("TestAllKinds"), QStringLiteral("d"), 1200, -60);
    open();
    select({a, b, c});
    const int steps = stack()->count();
    // The highest selected node is b at 10, so a comes up from 40 and c from 25, both in one step.
    key(a, Qt::Key_W, Qt::ShiftModifier);
    EXPECT_EQ(a->getY(), 10);
    EXPECT_EQ(c->getY(), 10);
    EXPECT_EQ(stack()->count(), steps + 1);
    stack()->undo();
    EXPECT_EQ(a->getY(), 40);
    EXPECT_EQ(c->getY(), 25);

    // An unselected node above them all is the reference and stays.
    key(d, Qt::Key_W, Qt::ShiftModifier);
    // In the press before, d was just as high but did not count, and the edge was 10. It counts
    // here because the key was sent to it.
    EXPECT_EQ(a->getY(), -60);
    EXPECT_EQ(b->getY(), -60);
    EXPECT_EQ(d->getY(), -60);
    stack()->undo();

    // Lefts, rights and centre lines; nodes within reach stay out of the step.
    key(a, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(b->getX(), 0);
    EXPECT_EQ(c->getX(), 0);
    stack()->undo();
    key(a, Qt::Key_D, Qt::ShiftModifier);
    // The nodes are of one type and equally wide, so bringing right edges to that of c at 800 also
    // makes the left edges agree.
    EXPECT_EQ(a->getX(), 800);
    stack()->undo();
    key(a, Qt::Key_Q, Qt::ShiftModifier);
    // The selection reaches from the top of b at 10 to the bottom of a at 40 plus its height, and
    // the centres go to the middle of that span. With a height of 100 this is (10 + 140) / 2 = 75.
    const qreal middle = (10 + 40 + nodeOf(a)->sceneBoundingRect().height()) / 2;
    EXPECT_NEAR(nodeOf(b)->sceneBoundingRect().center().y(), middle, 1);
    EXPECT_NEAR(nodeOf(c)->sceneBoundingRect().center().y(), middle, 1);
    stack()->undo();
    key(a, Qt::Key_E, Qt::ShiftModifier);
    // At 400, b lies halfway between a at 0 and c at 800, so with equal widths the common centre
    // line gives all three the same x.
    EXPECT_EQ(a->getX(), b->getX());
    EXPECT_EQ(c->getX(), b->getX());
    stack()->undo();

    // Already aligned, or a single node: no step.
    select({a, b});
    key(a, Qt::Key_S, Qt::ShiftModifier);
    // The first press may still have moved a node, so the count is taken after it; the second
    // press finds the bottoms already level.
    const int aligned = stack()->count();
    key(a, Qt::Key_S, Qt::ShiftModifier);
    EXPECT_EQ(stack()->count(), aligned);
    select({a});
    key(a, Qt::Key_W, Qt::ShiftModifier);
    EXPECT_EQ(stack()->count(), aligned);
}

TEST_F(ArrangementTest, DistributeSpacesThreeOrMoreEvenly)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 50, 300);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), 1000, 600);
    open();
    const qreal w = nodeOf(a)->sceneBoundingRect().width();
    select({a, b});
    const int steps = stack()->count();
    key(a, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(stack()->count(), steps) << "two nodes are not distributed";

    select({a, b, c});
    key(a, Qt::Key_Q, Qt::AltModifier);
    // The span from the left of a to the right of c is 1000 + w; less three widths, it leaves two
    // equal gaps. With w = 100 the gap is (1100 - 300) / 2 = 400 and b starts at 500, while a and
    // c keep their places.
    const qreal gap = (1000 + w - 3 * w) / 2;
    EXPECT_NEAR(left(a), 0, 1);
    EXPECT_NEAR(left(b), w + gap, 1);
    EXPECT_NEAR(left(c), 1000, 1);
    EXPECT_EQ(stack()->count(), steps + 1);
    stack()->undo();
    EXPECT_EQ(b->getX(), 50);

    key(a, Qt::Key_E, Qt::AltModifier);
    const qreal h = nodeOf(a)->sceneBoundingRect().height();
    // The same sum downwards, with 600 as the last top. For h = 100 the gap is (700 - 300) / 2 =
    // 200, so the top of b is at 300.
    EXPECT_NEAR(top(b), h + (600 + h - 3 * h) / 2, 1);
}

TEST_F(ArrangementTest, NodesThatStartAlikeAreDistributedByName)
{
    // "first" and "second" start at the same x: their names decide which
    // comes first, whichever was made first (and wherever it lies in memory).
    int round = 0;
    for (const bool firstMadeFirst : {true, false}) {
        SCOPED_TRACE(firstMadeFirst);
        // Each round gets its own document under a new name, so nodes of the first round cannot
        // take part in the second.
        document = documents.logic(QStringLiteral("Distribute%1.kro").arg(++round));
        auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
        QSharedPointer<BaseObject> first;
        QSharedPointer<BaseObject> second;
        if (firstMadeFirst) {
            first = node(QStringLiteral("TestAllKinds"), QStringLiteral("first"), 300, 400);
            second = node(QStringLiteral("TestAllKinds"), QStringLiteral("second"), 300, 800);
        } else {
            second = node(QStringLiteral("TestAllKinds"), QStringLiteral("second"), 300, 800);
            first = node(QStringLiteral("TestAllKinds"), QStringLiteral("first"), 300, 400);
        }
        auto d = node(QStringLiteral("TestAllKinds"), QStringLiteral("d"), 1500, 0);
        open();
        // Listed in neither name nor position order, so that the result does not lean on the order
        // of selecting.
        select({d, second, a, first});
        key(a, Qt::Key_Q, Qt::AltModifier);
        // With a at 0 and d at 1500 as the ends, the two nodes between them must get separate
        // places, hence a strict comparison.
        EXPECT_LT(left(first), left(second));
    }
}

TEST_F(ArrangementTest, KeysReachTheFocusedNodeThroughTheView)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    open();
    nodeOf(a)->setSelected(true);
    // Selecting the node has to give it the focus too, since a scene passes key events to its
    // focus item.
    ASSERT_TRUE(nodeOf(a)->hasFocus());
    QKeyEvent event(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, QString(), false, 1);
    // Unlike key(), which calls the handler directly, this lets Qt carry the event through the
    // view and the scene.
    QApplication::sendEvent(editor->viewport(), &event);
    EXPECT_EQ(a->getX(), 10);
}

TEST_F(ArrangementTest, ZStepsStopAtTheLimitsAndShowAsNearestIntegers)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    open();
    ObjectNode* n = nodeOf(a);
    // The order starts at 0, its lower limit, so lowering has no effect.
    key(a, Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(n->getView().getZOrder(), 0);
    for (int i = 1; i <= 100; ++i) {
        key(a, Qt::Key_Z);
        // Every step has to show the next whole number. If the percentage were cut off instead of
        // rounded, an order a hair below a whole number would show one too low.
        ASSERT_EQ(n->getView().getZOrderPercent(), i);
        EXPECT_DOUBLE_EQ(n->zValue(), n->getView().getZValue());
    }
    const double top = n->getView().getZOrder();
    key(a, Qt::Key_Z);
    EXPECT_EQ(n->getView().getZOrder(), top);
    for (int i = 99; i >= 0; --i) {
        key(a, Qt::Key_Z, Qt::ShiftModifier);
        ASSERT_EQ(n->getView().getZOrderPercent(), i);
    }
    // From a menu value: one step beyond it, and the selection is left alone.
    const int value = 41;
    (n->*(&KeyNode::setNodeZValue))(true, &value);
    EXPECT_EQ(n->getView().getZOrderPercent(), 42);
    EXPECT_FALSE(n->isSelected());
    EXPECT_DOUBLE_EQ(n->zValue(), n->getView().getZValue());
}

} // namespace
