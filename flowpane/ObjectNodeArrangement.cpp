// The node's key table and the arrangement commands behind it: moves by a
// step, alignment, distribution and z order steps. The node's menu runs the
// same handlers through synthetic key releases.

#include "LogicEditor.h"
#include "ObjectNode.h"

#include <QKeyEvent>
#include <QMap>
#include <QtDebug>

#include <algorithm>

namespace {

// Builds the release event that a row is registered under: no text, no auto-repeat, a count of
// one. The Align menu entries build their own event with the same values, so change the two
// together.
QKeyEvent keyRelease(int key, Qt::KeyboardModifiers modifiers)
{
    return QKeyEvent(QEvent::KeyRelease, key, modifiers, QString(), false, 1);
}

// Offsets smaller than this leave a node where it is.
const double kAlignTolerance = double(0.1f);
// One key step in scene units. Scene y grows downwards, so W passes a negative dy to move up.
const qreal kMoveStep = 10;

// Picks one side of a rectangle so that a single routine can serve all four alignments. No named
// edge reaches the closing return; it only gives the function a value on that path.
qreal edgeOf(const QRectF& r, ObjectNode::Edge edge)
{
    switch (edge) {
    case ObjectNode::Edge::Top:
        return r.top();
    case ObjectNode::Edge::Bottom:
        return r.bottom();
    case ObjectNode::Edge::Left:
        return r.left();
    case ObjectNode::Edge::Right:
        return r.right();
    }
    return 0;
}

} // namespace

// Z and Shift+Z act on this node alone, while the move, align and distribute rows act on whatever
// getSelectedNodes returns when the key is released. The actions hold a bare this, which works
// because the table they are stored in is a member of the same node.
void ObjectNode::InitialiseKeyEventHandle()
{
    keyRegistry.acceptAutoRepeat = false;
    struct Row
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> action;
    };
    // Modifiers tell the rows of one letter apart. Q and E swap axes between their two uses:
    // Shift+Q lines centres up in y, but Alt+Q spreads nodes along x.
    const Row rows[] = {
        {Qt::Key_Z, Qt::NoModifier, [this]() { stepZOrder(true); }},
        {Qt::Key_Z, Qt::ShiftModifier, [this]() { stepZOrder(false); }},
        {Qt::Key_W, Qt::NoModifier, [this]() { moveSelectedBy(0, -kMoveStep); }},
        {Qt::Key_S, Qt::NoModifier, [this]() { moveSelectedBy(0, kMoveStep); }},
        {Qt::Key_A, Qt::NoModifier, [this]() { moveSelectedBy(-kMoveStep, 0); }},
        {Qt::Key_D, Qt::NoModifier, [this]() { moveSelectedBy(kMoveStep, 0); }},
        {Qt::Key_W, Qt::ShiftModifier, [this]() { alignSelected(Edge::Top); }},
        {Qt::Key_S, Qt::ShiftModifier, [this]() { alignSelected(Edge::Bottom); }},
        {Qt::Key_A, Qt::ShiftModifier, [this]() { alignSelected(Edge::Left); }},
        {Qt::Key_D, Qt::ShiftModifier, [this]() { alignSelected(Edge::Right); }},
        {Qt::Key_Q, Qt::ShiftModifier, [this]() { alignSelectedCentres(true); }},
        {Qt::Key_E, Qt::ShiftModifier, [this]() { alignSelectedCentres(false); }},
        {Qt::Key_E, Qt::AltModifier, [this]() { distributeSelected(true); }},
        {Qt::Key_Q, Qt::AltModifier, [this]() { distributeSelected(false); }},
    };
    for (const Row& row : rows) {
        // The action is copied into the closure because rows is a local array, gone by the time a
        // key arrives.
        const std::function<void()> action = row.action;
        keyRegistry.registerEvent(
            keyRelease(row.key, row.modifiers), [action](const QKeyEvent&) { action(); }, true);
    }
}

// Shifts the selected nodes first and records the undo step afterwards, from the list of nodes
// that moved. An axis with a zero offset is not written at all.
void ObjectNode::moveSelectedBy(qreal dx, qreal dy)
{
    QList<QPointer<ObjectNode>> moved;
    getSelectedNodes(moved);
    for (const auto& node : qAsConst(moved)) {
        if (dx != 0)
            node->setX(node->pos().x() + dx);
        if (dy != 0)
            node->setY(node->pos().y() + dy);
    }
    addNodesPositionUndoCommand(moved, QStringLiteral("keyReleaseEvent"));
    // A null rectangle stands for the item's whole bounding rectangle, so the views scroll until
    // this node shows with a margin of 50 on each side.
    ensureVisible(QRectF(), 50, 50);
}

// Works in two passes: the first finds the outermost edge, the second shifts each node onto it.
// The reference has to be final before a node moves, since a later node can still push it
// outwards. Fewer than two selected nodes leave everything as it is.
void ObjectNode::alignSelected(Edge edge)
{
    QList<QPointer<ObjectNode>> nodes;
    if (getSelectedNodes(nodes) < 2)
        return;
    // The reference starts at this node, selected or not.
    qreal reference = edgeOf(sceneBoundingRect(), edge);
    // For Top and Left the smallest coordinate wins, for Bottom and Right the largest. Tops at 40,
    // 10 and 25 give a reference of 10.
    const bool lowest = edge == Edge::Top || edge == Edge::Left;
    for (const auto& node : qAsConst(nodes)) {
        if (!node)
            continue;
        const qreal value = edgeOf(node->sceneBoundingRect(), edge);
        if (lowest ? value < reference : value > reference)
            reference = value;
    }
    const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    QList<QPointer<ObjectNode>> collected;
    for (const auto& node : qAsConst(nodes)) {
        if (!node)
            continue;
        // Tops at 40, 10 and 25 with a reference of 10 give deltas of -30, 0 and -15. The second
        // node is skipped and stays out of the undo step, which lists just the nodes that moved.
        const qreal delta = reference - edgeOf(node->sceneBoundingRect(), edge);
        if (qAbs(delta) < kAlignTolerance)
            continue;
        const QPointF p = node->pos();
        node->setPos(vertical ? QPointF(p.x(), p.y() + delta) : QPointF(p.x() + delta, p.y()));
        collected.append(node);
    }
    addNodesPositionUndoCommand(collected, QStringLiteral("keyReleaseEvent"));
}

// Puts the centres on one line, with vertical meaning that y is evened out. The extent is measured
// over all nodes before the first one moves.
void ObjectNode::alignSelectedCentres(bool vertical)
{
    QList<QPointer<ObjectNode>> nodes;
    if (getSelectedNodes(nodes) < 2)
        return;
    const QRectF own = sceneBoundingRect();
    qreal low = vertical ? own.top() : own.left();
    qreal high = vertical ? own.bottom() : own.right();
    for (const auto& node : qAsConst(nodes)) {
        if (!node)
            continue;
        const QRectF r = node->sceneBoundingRect();
        low = std::min(low, vertical ? r.top() : r.left());
        high = std::max(high, vertical ? r.bottom() : r.right());
    }
    // The line is the middle of the joint extent, not the mean of the centres: nodes spanning
    // 0..100 and 50..250 meet at 125, although their centres average 100.
    const qreal line = (low + high) * 0.5;
    QList<QPointer<ObjectNode>> collected;
    for (const auto& node : qAsConst(nodes)) {
        if (!node)
            continue;
        const QPointF centre = node->sceneBoundingRect().center();
        const qreal delta = line - (vertical ? centre.y() : centre.x());
        if (qAbs(delta) < kAlignTolerance)
            continue;
        const QPointF p = node->pos();
        node->setPos(vertical ? QPointF(p.x(), p.y() + delta) : QPointF(p.x() + delta, p.y()));
        collected.append(node);
    }
    addNodesPositionUndoCommand(collected, QStringLiteral("keyReleaseEvent"));
}

// Spreads the selected nodes so that the gaps between neighbours are equal, in the order of their
// top or left edges. It takes three nodes, because with two there is no inner node to place.
void ObjectNode::distributeSelected(bool vertical)
{
    QList<QPointer<ObjectNode>> nodes;
    const int n = getSelectedNodes(nodes);
    if (n <= 2)
        return;
    auto start = [vertical](const QRectF& r) { return vertical ? r.top() : r.left(); };
    auto end = [vertical](const QRectF& r) { return vertical ? r.bottom() : r.right(); };
    auto size = [vertical](const QRectF& r) { return vertical ? r.height() : r.width(); };
    const QRectF own = sceneBoundingRect();
    qreal low = start(own);
    qreal high = end(own);
    qreal total = 0;
    // QMap keeps the coordinates sorted; each group keeps the selection order.
    QMap<qreal, QList<QPointer<ObjectNode>>> groups;
    for (const auto& node : qAsConst(nodes)) {
        if (!node)
            continue;
        const QRectF r = node->sceneBoundingRect();
        low = std::min(low, start(r));
        high = std::max(high, end(r));
        total += size(r);
        groups[start(r)].append(node);
    }
    // At least three nodes are selected here, so the divisor is never zero. Sizes of 100, 50 and
    // 100 in a span of 500 leave 250, or 125 for each of two gaps. Nodes longer together than the
    // span give a negative gap and overlap evenly.
    const qreal gap = (high - low - total) / (n - 1);
    int i = 0;
    qreal cursor = low;
    QList<QPointer<ObjectNode>> collected;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        for (const auto& node : it.value()) {
            const QRectF r = node->sceneBoundingRect();
            // The cursor sums the sizes already placed and i counts the gaps before this node.
            // With low at 0 and the sizes 100, 50 and 100, the targets are 0, 225 and 400. Both
            // advance before the tolerance check, so a node that stays put still takes up its
            // place.
            const qreal target = i * gap + cursor;
            ++i;
            cursor += size(r);
            const qreal delta = target - start(r);
            if (qAbs(delta) < kAlignTolerance)
                continue;
            if (vertical)
                node->setY(node->pos().y() + delta);
            else
                node->setX(node->pos().x() + delta);
            collected.append(node);
        }
    }
    addNodesPositionUndoCommand(collected, QStringLiteral("keyReleaseEvent"));
}

// The view works out the new order and the item then takes it over, so the two calls must stay in
// this order. No undo command is recorded.
void ObjectNode::stepZOrder(bool up)
{
    view.changeZOrder(up, nullptr);
    setZValue(view.getZValue());
}

void ObjectNode::setNodeZValue(bool up, const int* value)
{
    view.changeZOrder(up, value);
    // The node is selected while its z value changes, and its earlier selection state is put back
    // at the end.
    const bool wasSelected = isSelected();
    setSelected(true);
    setZValue(view.getZValue());
    qInfo() << (up ? "ObjectNode ZValue increases to " : "ObjectNode ZValue decreases to ") << zValue() << ".";
    setSelected(wasSelected);
}
