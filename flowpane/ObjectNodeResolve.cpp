// Overlap resolution: selected nodes that overlap are spread to free cells of
// a grid laid in rings around the node the menu was opened on.

#include "LogicEditor.h"
#include "ObjectNode.h"

#include <BaseObject.h>
#include <CommandSetProperty.h>
#include <LogicDocument.h>
#include <UndoPush.h>

#include <QGraphicsItemAnimation>
#include <QGraphicsScene>
#include <QMenu>
#include <QSet>
#include <QTimeLine>
#include <QUndoCommand>
#include <QtDebug>

#include <cmath>

namespace {

// Added to the cell size to get the pitch between cells, and taken off again for the cell itself,
// so that neighbouring free cells stay 60 apart in both directions.
const int kSlotMargin = 60;
// The canvas nodes are kept within (see the position clamp of the node).
const QRect kCanvas(-5000, -2000, 10000, 4000);

// Lists the directions in which a cell reached by the given direction grows the next ring; 0 is
// the origin, which grows in all eight. A corner cell continues diagonally and along its two
// sides, a side cell goes straight on. So ring 1 has 8 cells and ring 2 has 4 * 3 + 4 * 1 = 16,
// without any cell being reached twice. The index is not checked: it must be 0 to 8.
const QList<int>& regionDirections(int region)
{
    static const QList<int> table[] = {
        {1, 2, 3, 4, 5, 6, 7, 8},
        {1, 5, 8},
        {2, 5, 6},
        {3, 6, 7},
        {4, 7, 8},
        {5},
        {6},
        {7},
        {8},
    };
    return table[region];
}

// Turns a direction into a column and row offset: 1 to 4 are the corners clockwise from the upper
// left, 5 to 8 the sides clockwise from the top. The numbering must match the table in
// regionDirections, or rings would grow with gaps.
QPoint directionStep(int direction)
{
    static const QPoint steps[] = {{0, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    return steps[direction];
}

} // namespace

void ObjectNode::seedResolveRandom(quint32 seed)
{
    resolveRandom.seed(seed);
}

// Picks the selected nodes that must move so that no overlap is left among the selection. Once a
// node is chosen to move, its own overlaps no longer count. If this node overlaps B and B overlaps
// C, only B is returned: C is clear as soon as B has gone.
QList<QPointer<ObjectNode>> ObjectNode::nodesToResolve()
{
    QList<QPointer<ObjectNode>> selected;
    QList<QPointer<ObjectNode>> toMove;
    if (getSelectedNodes(selected) < 2)
        return toMove;
    QHash<ObjectNode*, QList<ObjectNode*>> conflicts;
    QList<ObjectNode*> order;
    for (const auto& a : qAsConst(selected)) {
        if (!a)
            continue;
        // An entry is made even for a node without overlaps, because the presence of a key below
        // means that the node still stands in its place.
        QList<ObjectNode*>& entry = conflicts[a.data()];
        order.append(a.data());
        for (const auto& b : qAsConst(selected)) {
            if (b && b != a && a->collidesWithItem(b.data(), Qt::IntersectsItemShape))
                entry.append(b.data());
        }
    }
    // This node keeps its place: it is processed first.
    order.removeAll(this);
    order.prepend(this);
    for (ObjectNode* a : qAsConst(order)) {
        const QList<ObjectNode*> partners = conflicts.value(a);
        for (ObjectNode* b : partners) {
            // The partner has already been handled or chosen to move, so this overlap is settled.
            if (!conflicts.contains(b))
                continue;
            conflicts.remove(b);
            if (!toMove.contains(QPointer<ObjectNode>(b)))
                toMove.append(b);
        }
        // A handled node keeps its place: without its key, no later node can choose it to move.
        conflicts.remove(a);
    }
    return toMove;
}

void ObjectNode::addResolveMenu(QMenu& menu)
{
    const QList<QPointer<ObjectNode>> toMove = nodesToResolve();
    if (toMove.isEmpty())
        return;
    addResolveAction(menu, tr("Resolve %1").arg(toMove.size()), toMove);
    menu.addSeparator();
}

void ObjectNode::addResolveAction(QMenu& menu, const QString& text, const QList<QPointer<ObjectNode>>& nodes)
{
    QAction* action = menu.addAction(text);
    action->setShortcut(QKeySequence());
    // The nodes and the menu are held by guarded pointers, since any of them may be gone when the
    // action is triggered; findFreeSlots then skips the node or seeds with 0.
    QPointer<QMenu> holder(&menu);
    connect(action, &QAction::triggered, this, [this, nodes, holder]() { findFreeSlots(nodes, holder.data()); });
}

// Hides the nodes, searches cells around this one and hands both to resolveConflictedNodes, which
// shows the nodes again. All cells share one size, the greatest width and the greatest height
// found: nodes of 200 x 80 and 120 x 150 give cells of 200 x 150, so any node fits any cell.
void ObjectNode::findFreeSlots(const QList<QPointer<ObjectNode>>& nodes, QMenu* menu)
{
    if (!scene())
        return;
    int width = 0;
    int height = 0;
    int needed = 0;
    for (const auto& node : nodes) {
        if (!node)
            continue;
        const QRectF r = node->sceneBoundingRect();
        width = std::max(width, int(r.width()));
        height = std::max(height, int(r.height()));
        // Hidden, the nodes to move are no obstacles.
        node->setVisible(false);
        ++needed;
    }
    // The seed follows from the menu's position and the cell height, so the same menu at the same
    // place leads to the same choice of cells.
    seedResolveRandom(quint32(menu ? menu->x() * (height + kSlotMargin) : 0));
    QHash<int, QList<QRect>> freeSlots
        = freeCells(scene(), sceneBoundingRect().toRect(), QSize(width, height), needed, {});
    resolveConflictedNodes(nodes, freeSlots);
}

// Walks outward ring by ring and returns the free cells under their ring number, starting at 1. A
// ring is always finished once begun, so more cells than needed may come back; fewer come back
// when the canvas is full. A ring without free cells still has an entry, with an empty list.
QHash<int, QList<QRect>> ObjectNode::freeCells(QGraphicsScene* scene, const QRect& origin, const QSize& cell,
    int needed, const QSet<const QGraphicsItem*>& ignored)
{
    QHash<int, QList<QRect>> freeSlots;
    if (!scene)
        return freeSlots;
    const int pitchWidth = cell.width() + kSlotMargin;
    const int pitchHeight = cell.height() + kSlotMargin;

    // Cells outside the canvas are never free (a node put there would be
    // clamped back onto another); once a ring lies wholly outside, every
    // later one does too.
    const int lastRing
        = int(std::ceil(std::max(double(kCanvas.width()) / pitchWidth, double(kCanvas.height()) / pitchHeight))) + 1;

    QSet<QPair<int, int>> visited{qMakePair(origin.x(), origin.y())};
    QList<QPair<QRect, int>> frontier{qMakePair(origin, 0)};
    int ring = 1;
    int found = 0;
    while (found < needed && ring <= lastRing && !frontier.isEmpty()) {
        const QList<QPair<QRect, int>> current = frontier;
        frontier.clear();
        QList<QRect>& free = freeSlots[ring];
        free.reserve(std::min(1 << std::min(ring + 2, 10), 1024));
        for (const auto& from : current) {
            for (int direction : regionDirections(from.second)) {
                const QPoint step = directionStep(direction);
                // Only the corner of the origin matters here: candidates are laid out by the pitch
                // and have the cell size, even if the origin node is larger or smaller.
                const QRect candidate(from.first.x() + pitchWidth * step.x(), from.first.y() + pitchHeight * step.y(),
                    pitchWidth - kSlotMargin, pitchHeight - kSlotMargin);
                const auto key = qMakePair(candidate.x(), candidate.y());
                if (visited.contains(key))
                    continue;
                visited.insert(key);
                // The cell joins the frontier before it is tested, so that rings also grow past
                // occupied cells and past the edge of the canvas.
                frontier.append(qMakePair(candidate, direction));
                if (!kCanvas.contains(candidate))
                    continue;
                bool occupied = false;
                const QList<QGraphicsItem*> items
                    = scene->items(QRectF(candidate), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform());
                for (QGraphicsItem* item : items) {
                    // Only nodes block a cell; wires and other items in the scene do not.
                    if (dynamic_cast<ObjectNode*>(item) && !ignored.contains(item)) {
                        occupied = true;
                        break;
                    }
                }
                if (!occupied)
                    free.append(candidate);
            }
        }
        found += free.size();
        ++ring;
    }
    return freeSlots;
}

// Gives each node a random cell of the innermost ring that has one left, writes the new positions
// as one undoable command, then lets the nodes glide there. Cells are taken out of freeSlots as
// they are used, so no two nodes get the same one.
void ObjectNode::resolveConflictedNodes(const QList<QPointer<ObjectNode>>& nodes, QHash<int, QList<QRect>>& freeSlots)
{
    if (nodes.isEmpty())
        return;
    QList<int> rings = freeSlots.keys();
    // The hash returns its keys in no particular order, and nearer rings must be used up first.
    std::sort(rings.begin(), rings.end());
    int index = 0;
    struct Move
    {
        QPointer<ObjectNode> node;
        QPointF from;
        QPointF old;
        QPoint target;
        int ring;
    };
    QList<Move> moves;
    auto* macro = new QUndoCommand(QStringLiteral("Resolve Conflicts"));
    for (const auto& node : nodes) {
        if (!node)
            continue;
        while (index < rings.size() && freeSlots[rings.at(index)].isEmpty())
            ++index;
        if (index >= rings.size()) {
            qWarning() << "Warning: no enough free slot for resolving conflicted items.";
            break;
        }
        QList<QRect>& cells = freeSlots[rings.at(index)];
        const int count = cells.size();
        const int j = count > 1 ? int(resolveRandom() % quint32(count)) : 0;
        const QPoint target = cells.takeAt(j).topLeft();
        const auto target_object = node->getObject();
        if (target.x() != target_object->getX())
            new CommandSetProperty(target_object, QStringLiteral("_x"), QVariant(target.x()), macro);
        if (target.y() != target_object->getY())
            new CommandSetProperty(target_object, QStringLiteral("_y"), QVariant(target.y()), macro);
        // Both positions are read before the macro is pushed, because running it may move the
        // node. The last field is the index in the sorted rings, not the ring number, so a move to
        // the first ring has 0.
        moves.append(Move{node, node->scenePos(), node->pos(), target, index});
    }
    // A node already at its target adds no command; a macro without children is dropped so that
    // undo gets no empty step.
    if (macro->childCount() > 0)
        UndoPush::push(editor ? QSharedPointer<BaseObject>(editor->getLogicDocument()) : object, macro);
    else
        delete macro;
    for (Move& move : moves) {
        if (!move.node)
            continue;
        // The item starts its glide where the node was.
        move.node->setPos(move.old);
        move.node->setVisible(true);
        // Hiding an item also deselects it, so the selection has to be restored.
        move.node->setSelected(true);
        // Farther rings take longer: 600 ms for index 0, 728 for 1, 856 for 2.
        setNodeTransitionAnimation(move.node, 600 + 128 * move.ring, move.from, move.target);
    }
    // Nodes that found no place are shown where they were.
    for (const auto& node : nodes) {
        if (node && !node->isVisible())
            node->setVisible(true);
    }
}

void ObjectNode::setNodeTransitionAnimation(
    QPointer<ObjectNode>& node, int milliseconds, const QPointF& from, const QPoint& to)
{
    if (node)
        node->startGlide(milliseconds, from, to);
}

// Moves only the item on screen; the object's position is not written here. Any glide still
// running is ended first, so that two of them never pull at the same node.
void ObjectNode::startGlide(int milliseconds, const QPointF& from, const QPoint& to)
{
    settleGlide();
    // The glide belongs to the node it moves, never to the node the menu was
    // opened on: deleting or cutting the moved node (it stays selected)
    // must take the glide with it.
    auto* timeLine = new QTimeLine(milliseconds, this);
    auto* animation = new QGraphicsItemAnimation(timeLine);
    animation->setItem(this);
    animation->setTimeLine(timeLine);
    animation->setPosAt(0, from);
    const qreal dx = qAbs(to.x() - from.x());
    const qreal dy = qAbs(to.y() - from.y());
    // A mostly level or mostly upright move runs in two legs, the short one first. With dx 300 and
    // dy 100, r is 0.75: the node moves vertically until step 0.25, then horizontally. With dx 100
    // and dy 300, r is 0.25 and the horizontal leg comes first. Anything between goes straight.
    // The test keeps a move of no length from dividing by zero.
    if (dx + dy > 0) {
        const qreal r = dx / (dx + dy);
        if (r > double(0.67f))
            animation->setPosAt(1 - r, QPointF(from.x(), to.y()));
        else if (r < double(0.33f))
            animation->setPosAt(r, QPointF(to.x(), from.y()));
    }
    animation->setPosAt(1, to);
    connect(timeLine, &QTimeLine::finished, timeLine, &QObject::deleteLater);
    glide = timeLine;
    timeLine->start();
}

// Ends a running glide and puts the node at the position its object holds, so that it is not left
// halfway. Without a glide the position is left alone.
void ObjectNode::settleGlide()
{
    if (!glide)
        return;
    // Deleted at once (with its animation), so that no later step of it can
    // move the node.
    delete glide.data();
    setPos(object->getX(), object->getY());
}
