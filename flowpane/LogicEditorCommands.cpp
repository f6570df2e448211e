// The operations of the logic editor that change the document or answer the
// user: creation, drops, deletion, the pin search, tool tips, the key table,
// its dialogs and the context menu.
#include "LogicEditor.h"

#include "ConnectionLine.h"
#include "ObjectNode.h"

#include <BaseObject.h>
#include <CommandAddObject.h>
#include <CommandRemoveObject.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <Prompt.h>
#include <UndoPush.h>

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsScene>
#include <QHelpEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUndoCommand>
#include <QtDebug>

#include <algorithm>
#include <memory>

// The three drag handlers test for this one string, so a drag source has to offer the type name
// under exactly this format, as Latin-1 bytes.
QString LogicEditor::newObjectFormat()
{
    return QStringLiteral("vnd.halvorn.kro4.object-new");
}

// Walks the document once per candidate until a name is free. With "Timer" and "Timer 2" taken,
// the counter goes from 1 to 2 to 3 and "Timer 3" is returned.
QString LogicEditor::uniqueName(const QString& base) const
{
    if (!document)
        return base;
    QString candidate = base;
    int counter = 1;
    for (;;) {
        bool taken = false;
        document->recurse(
            [&candidate, &taken](QSharedPointer<BaseObject> object) {
                if (object->getName() == candidate) {
                    taken = true;
                    return false;
                }
                return true;
            },
            false);
        if (!taken)
            return candidate;
        ++counter;
        candidate = base + QLatin1Char(' ') + QString::number(counter);
    }
}

// The object is only made and named here; commandCreateFinish adds it, which lets the caller set
// its position in between. The name is checked against the document as it stands now, so finish
// one object before beginning the next.
QSharedPointer<BaseObject> LogicEditor::commandCreateBegin(const QString& typeName)
{
    // Only types the catalogue knows are made: an unknown name would give a
    // typeless node that nothing can wire or generate.
    if (!library || !library->get(typeName))
        return QSharedPointer<BaseObject>();
    QSharedPointer<BaseObject> object = library->createObjectEx(typeName, QString());
    if (object)
        object->setName(uniqueName(object->getName()));
    return object;
}

// containerForNode is virtual, so a derived editor can choose another container for the object.
void LogicEditor::commandCreateFinish(QSharedPointer<BaseObject> object)
{
    commandCreateFinish(object, containerForNode(object));
}

void LogicEditor::commandCreateFinish(QSharedPointer<BaseObject> object, QSharedPointer<ContainerObject> container)
{
    if (!object || !container)
        return;
    // Has to be set before the push: adding the object raises childAdded, and nodeAddedWidget then
    // compares the new node's object with pendingSelection to select it.
    pendingSelection = object;
    UndoPush::push(QSharedPointer<BaseObject>(document), new CommandAddObject(container, object, nullptr));
}

// Treats the nodes as one block: their joint bounds look for a free place and each node shifts by
// the same offset, which keeps their layout among themselves. Objects that have no node yet are
// skipped, so call this once the nodes are in the scene.
void LogicEditor::placeApart(const QList<QSharedPointer<BaseObject>>& objects)
{
    QSet<const QGraphicsItem*> group;
    QRectF bounds;
    for (const auto& object : objects) {
        if (ObjectNode* node = getNode(object)) {
            group.insert(node);
            bounds |= node->sceneBoundingRect();
        }
    }
    if (group.isEmpty())
        return;
    bool overlapping = false;
    for (const QGraphicsItem* item : qAsConst(group)) {
        for (QGraphicsItem* other : item->collidingItems(Qt::IntersectsItemShape)) {
            // Wires, hidden nodes and members of the group do not count, but one overlap by a
            // single member is enough to move the whole block.
            if (dynamic_cast<ObjectNode*>(other) && other->isVisible() && !group.contains(other))
                overlapping = true;
        }
    }
    if (!overlapping)
        return;
    const QRect origin = bounds.toAlignedRect();
    const QHash<int, QList<QRect>> rings = ObjectNode::freeCells(scene(), origin, origin.size(), 1, group);
    // A QHash gives its keys in no fixed order, so they are sorted to try the lowest ring first.
    QList<int> order = rings.keys();
    std::sort(order.begin(), order.end());
    for (int ring : qAsConst(order)) {
        const QList<QRect>& cells = rings.value(ring);
        if (cells.isEmpty())
            continue;
        // The nearest cell of the ring, the first found of equals: beside
        // the nodes rather than across a corner.
        auto distance = [&origin](const QRect& cell) {
            // The squared distance is enough for comparing. It is computed in 64 bits because an
            // offset of 50000 squares to 2500000000, which no longer fits an int.
            const QPoint d = cell.center() - origin.center();
            return qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        };
        const QRect target = *std::min_element(
            cells.cbegin(), cells.cend(), [&](const QRect& a, const QRect& b) { return distance(a) < distance(b); });
        // With the block at (100, 50) and the free cell at (340, 50), each node moves by (240, 0).
        // If no ring holds a cell, this is not reached and the nodes stay put.
        const QPoint offset = target.topLeft() - origin.topLeft();
        for (const auto& object : objects) {
            if (getNode(object)) {
                object->setX(object->getX() + offset.x());
                object->setY(object->getY() + offset.y());
            }
        }
        return;
    }
}

void LogicEditor::commandDelete()
{
    const QList<QSharedPointer<BaseObject>> objects = getSelectedItemsPlusConnections();
    // Nothing selected leaves no empty step in the history.
    if (objects.isEmpty())
        return;
    auto* macro = new QUndoCommand(QStringLiteral("Delete"));
    // Wires found through a selected node come after the selected items in the list. QUndoCommand
    // undoes its children in reverse, so those wires return before their node, and nodeAddedWidget
    // routes them once it is back.
    for (const auto& object : objects) {
        auto parent = object->getParent().dynamicCast<ContainerObject>();
        new CommandRemoveObject(parent, object, macro);
    }
    UndoPush::push(QSharedPointer<BaseObject>(document), macro);
}

// object is written only on a hit, so callers should read the results only after true. A node that
// has no pin at the point lets the search go on to the one beneath.
bool LogicEditor::findTargetedConnection(const QPointF& scenePoint, QSharedPointer<BaseObject>& object,
    QPointF& position, QString& name, Connection::InterfaceType& type, bool& right)
{
    // The nodes under the point from the top down: the node a user sees
    // there takes the wire; hidden nodes are not in the list.
    const QList<QGraphicsItem*> items = scene()->items(scenePoint, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder);
    for (QGraphicsItem* item : items) {
        auto* node = dynamic_cast<ObjectNode*>(item);
        // Only the item the map currently holds for its object may take a wire; nodeAddedWidget
        // and nodeRemoved both update the map before they delete the old item.
        if (!node || !node->isVisible() || nodes.value(node->getObject()) != node)
            continue;
        // Subtracting pos gives node coordinates, which holds as long as nodes have no parent
        // item, scale or rotation. For a node at (100, 40), the point (112, 58) becomes (12, 18);
        // the position found is shifted back below.
        if (node->findTargetedConnection(scenePoint - node->pos(), position, name, type, right)) {
            object = node->getObject();
            position += node->pos();
            return true;
        }
    }
    return false;
}

bool LogicEditor::handleToolTip(QHelpEvent* help)
{
    // Only the topmost item counts: a wire on top or an empty spot gives false, and the event goes
    // on to the base class.
    auto* node = dynamic_cast<ObjectNode*>(itemAt(help->pos()));
    if (!node)
        return false;
    const QPointF scenePoint = mapToScene(help->pos());
    node->helpEvent(help, node->mapFromScene(scenePoint));
    return true;
}

bool LogicEditor::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && handleToolTip(static_cast<QHelpEvent*>(event)))
        return true;
    return InteractiveGraphicsView::event(event);
}

bool LogicEditor::viewportEvent(QEvent* event)
{
    // Qt delivers tool tip events to the viewport, not to the view.
    if (event->type() == QEvent::ToolTip && handleToolTip(static_cast<QHelpEvent*>(event)))
        return true;
    return InteractiveGraphicsView::viewportEvent(event);
}

namespace {

// Serves both as the pattern an entry is registered under and as the event the context menu
// replays. It is not auto-repeated, so the registry's filter lets it through.
QKeyEvent keyRelease(int key, Qt::KeyboardModifiers modifiers)
{
    return QKeyEvent(QEvent::KeyRelease, key, modifiers, QString(), false, 1);
}

} // namespace

void LogicEditor::InitialiseKeyEventHandle()
{
    keyRegistry.acceptAutoRepeat = false;
    keyRegistry.registerEvent(
        keyRelease(Qt::Key_F, Qt::ControlModifier), [this](const QKeyEvent&) { runFind(); }, true);
    // The signature leaves out the keypad modifier, so Delete on the keypad runs this too.
    keyRegistry.registerEvent(
        keyRelease(Qt::Key_Delete, Qt::NoModifier), [this](const QKeyEvent&) { commandDelete(); }, true);
    keyRegistry.registerEvent(
        keyRelease(Qt::Key_H, Qt::AltModifier), [this](const QKeyEvent&) { runHide(); }, true);
    keyRegistry.registerEvent(
        keyRelease(Qt::Key_S, Qt::AltModifier), [this](const QKeyEvent&) { runShow(); }, true);
    // Shift is part of the signature, so this combination does not run the Alt+S entry as well.
    keyRegistry.registerEvent(
        keyRelease(Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier), [this](const QKeyEvent&) { runShowAll(); }, true);
}

void LogicEditor::keyReleaseEvent(QKeyEvent* event)
{
    if (keyRegistry.handleEvent(*event))
        return;
    InteractiveGraphicsView::keyReleaseEvent(event);
}

QString LogicEditor::chooseName(const QString& title, const QStringList& names, bool& ok)
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setLabelText(tr("Name:"));
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    if (!names.isEmpty())
        dialog.setTextValue(names.first());
    // Callers have to check ok first, since a cancelled dialog yields an empty name.
    ok = Prompt::exec(&dialog) == QDialog::Accepted;
    return ok ? dialog.textValue() : QString();
}

void LogicEditor::runFind()
{
    bool ok = false;
    const QString name = chooseName(tr("Find Node"), getNodeNames([](ObjectNode*) { return true; }), ok);
    if (!ok)
        return;
    // The dialog runs an event loop, so nodes may go while it is open. Looking the node up by name
    // afterwards avoids holding a pointer across it, and explains why it can be null.
    ObjectNode* node = getObjectNode(name);
    if (!node) {
        qWarning().noquote() << "LogicEditor Could not find Logic node : " + name + ".";
        return;
    }
    // Qt neither selects nor focuses a hidden item, so the node has to be shown first. setSelected
    // then adds it to the current selection without clearing the rest.
    if (!node->isVisible())
        node->setVisible(true);
    scene()->setFocusItem(node, Qt::OtherFocusReason);
    node->setSelected(true);
    centerOn(node->sceneBoundingRect().center());
}

void LogicEditor::runHide()
{
    bool ok = false;
    const QString name
        = chooseName(tr("Hide Node"), getNodeNames([](ObjectNode* node) { return node && node->isVisible(); }), ok);
    if (!ok)
        return;
    // Looked up and tested again, because the node may have gone or been hidden while the dialog
    // was open. Only the item's visibility changes here; no undo step is pushed.
    ObjectNode* node = getObjectNode(name);
    if (node && node->isVisible()) {
        node->setVisible(false);
        qInfo().noquote() << "LogicEditor hides logic node : " + name + ".";
    }
}

void LogicEditor::showNode(const QString& name)
{
    if (ObjectNode* node = getObjectNode(name)) {
        node->setVisible(true);
        qInfo().noquote() << "LogicEditor shows logic node : " + name + ".";
    }
}

void LogicEditor::runShow()
{
    bool ok = false;
    const QString name
        = chooseName(tr("Show Node"), getNodeNames([](ObjectNode* node) { return node && !node->isVisible(); }), ok);
    if (ok)
        showNode(name);
}

void LogicEditor::runShowAll()
{
    const QStringList names = getNodeNames([](ObjectNode* node) { return node && !node->isVisible(); });
    for (const QString& name : names)
        showNode(name);
}

// The menu has no parent, so the caller owns it. Each entry replays a key release through
// keyRegistry, so menu and keyboard share the same handlers, and changing a registered key means
// changing its entry here too.
QMenu* LogicEditor::buildContextMenu()
{
    auto* menu = new QMenu();
    const auto addEntry = [this, menu](const QString& text, int key, Qt::KeyboardModifiers modifiers) {
        QAction* action = menu->addAction(text);
        action->setShortcut(QKeySequence());
        connect(action, &QAction::triggered, this, [this, key, modifiers]() {
            QKeyEvent event = keyRelease(key, modifiers);
            keyRegistry.handleEvent(event);
        });
    };
    addEntry(tr("Find"), Qt::Key_F, Qt::ControlModifier);
    menu->addSeparator();
    // With three differently named nodes, one hidden gives Show and Hide, two hidden add Show all,
    // and three hidden leave out Hide.
    const int hidden = getNodeNames([](ObjectNode* node) { return node && !node->isVisible(); }).size();
    if (hidden >= 1)
        addEntry(tr("Show"), Qt::Key_S, Qt::AltModifier);
    if (hidden >= 2)
        addEntry(tr("Show all"), Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier);
    if (nodes.size() > hidden)
        addEntry(tr("Hide"), Qt::Key_H, Qt::AltModifier);
    return menu;
}

void LogicEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // The event arrives accepted by default, so it is cleared first; only then does isAccepted
    // after the base call tell whether something else took the click.
    event->ignore();
    InteractiveGraphicsView::contextMenuEvent(event);
    if (event->isAccepted())
        return;
    std::unique_ptr<QMenu> menu(buildContextMenu());
    menu->exec(event->globalPos());
}

// Qt sends moves and the drop only if the enter event was accepted, so the format is tested here
// already.
void LogicEditor::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(newObjectFormat())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// The base class is left out on purpose of the result: QGraphicsView would offer the move to the
// scene, which refuses it wherever no item accepts drops.
void LogicEditor::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(newObjectFormat())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LogicEditor::dropEvent(QDropEvent* event)
{
    if (!event->mimeData() || !event->mimeData()->hasFormat(newObjectFormat())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    const QString typeName = QString::fromLatin1(event->mimeData()->data(newObjectFormat()));
    QSharedPointer<BaseObject> object = commandCreateBegin(typeName);
    if (object) {
        const QPointF scenePoint = mapToScene(event->pos());
        // The position is set before the object is added, so the node appears in place and undo
        // needs no separate move. int drops the fraction: 12.7 becomes 12 and -12.7 becomes -12.
        object->setX(int(scenePoint.x()));
        object->setY(int(scenePoint.y()));
        commandCreateFinish(object);
        qInfo() << "New Logic Node Created.";
        event->accept();
    } else {
        qWarning().noquote() << "LogicEditor cannot create a node of unknown type '" + typeName + "'.";
        event->ignore();
    }
}
