// The node's context menu: title and background colours, z order, the Align
// submenu and Hide. Align entries hand the same key release to the node's key
// table as their keys do, so an entry and its key always agree.

#include "LogicEditor.h"
#include "ObjectNode.h"

#include <BaseObject.h>
#include <CommandSetProperty.h>
#include <LogicDocument.h>
#include <Prompt.h>
#include <UndoPush.h>

#include <QColorDialog>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaEnum>
#include <QUndoCommand>
#include <QtDebug>

#include <memory>

namespace {

// Upper bound of the shared list of picked colours; the oldest entry is dropped first.
const int kRecentColours = 10;

// Adds an entry with an empty key sequence, so the menu claims no shortcut of its own.
QAction* addItem(QMenu& menu, const QString& text)
{
    QAction* action = menu.addAction(text);
    action->setShortcut(QKeySequence());
    return action;
}

// The menus show a z order as an integer 0..100; single-precision steps sit a
// hair either side of it, so the nearest integer is meant.
int menuZ(double zValue)
{
    // Keeps the thousandths of the z value and drops its whole part: 2.037 becomes 2037 and then
    // 37. Rounding comes first, so 0.0369999 still gives 37 where truncation would give 36.
    return qRound(zValue * 1000) % 1000;
}

} // namespace

// Hands out a reference, so what a handler appends shows in the next menu built by whichever node.
QList<QColor>& ObjectNode::recentCustomColors()
{
    static QList<QColor> colours;
    return colours;
}

// The caller owns the returned menu, which has no parent. Entries are made from the selection, z
// order and recent colours of this moment, so build a new menu for each showing rather than keep
// one.
QMenu* ObjectNode::buildContextMenu()
{
    auto* menu = new QMenu();
    addTitleMenu(*menu);
    addBackgroundMenu(*menu);
    menu->addSeparator();
    addZOrderMenu(*menu);
    addAlignmentMenu(*menu);
    menu->addSeparator();
    addHideMenu(*menu);
    return menu;
}

void ObjectNode::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // exec() returns once the menu has closed, and the pointer then deletes the menu together with
    // its actions and submenus.
    std::unique_ptr<QMenu> menu(buildContextMenu());
    menu->exec(event->screenPos());
    event->accept();
}

void ObjectNode::addTitleMenu(QMenu& menu)
{
    QMenu* sub = menu.addMenu(tr("Title"));
    addActionColorCustom(*sub, QStringLiteral("title"));
    sub->addSeparator();
    addActionColorPredefines(*sub, Qt::red, Qt::yellow, QStringLiteral("title"));
}

void ObjectNode::addBackgroundMenu(QMenu& menu)
{
    QMenu* sub = menu.addMenu(tr("Background"));
    addActionColorCustom(*sub, QStringLiteral("background"));
    sub->addSeparator();
    addActionColorPredefines(*sub, Qt::red, Qt::yellow, QStringLiteral("background"));
}

// Walks the enum values from one colour to the other, so the entries follow the order of
// Qt::GlobalColor: red to yellow gives red, green, blue, cyan, magenta and yellow.
void ObjectNode::addActionColorPredefines(QMenu& menu, Qt::GlobalColor from, Qt::GlobalColor to, const QString& kind)
{
    const QMetaEnum colours = QMetaEnum::fromType<Qt::GlobalColor>();
    for (int value = int(from); value <= int(to); ++value) {
        const QString name = QLatin1String(colours.valueToKey(value));
        QAction* action = addItem(menu, name);
        // The closure keeps the name and the colour is looked up from it on triggering, so what
        // gets set is the colour Qt knows by that name. The node is the connection's context, so
        // the connection ends with the node.
        connect(action, &QAction::triggered, this, [this, name, kind]() {
            QColor colour;
            colour.setNamedColor(name);
            setNodeColorUndoCommand(kind, colour, QStringLiteral("MenuSelectPredefineColor"));
        });
    }
}

// Adds the dialog entry, then one entry for each colour picked before. The kind is passed through
// untouched and decides in setNodeColorUndoCommand which property is set.
void ObjectNode::addActionColorCustom(QMenu& menu, const QString& kind)
{
    QAction* custom = addItem(menu, tr("Custom.."));
    connect(custom, &QAction::triggered, this, [this, kind]() {
        QColorDialog dialog;
        dialog.setWindowTitle(tr("Select Color"));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        // The dialog opens on the last of its custom colour slots.
        dialog.setCurrentColor(QColorDialog::customColor(QColorDialog::customCount() - 1));
        if (Prompt::exec(&dialog) != QDialog::Accepted)
            return;
        const QColor colour = dialog.currentColor();
        if (!colour.isValid())
            return;
        setNodeColorUndoCommand(kind, colour, QStringLiteral("MenuSelectCustomColor"));
        // The colour joins the list only after the dialog was accepted with a valid colour.
        // Picking the same colour twice lists it twice, and an eleventh pick pushes out the first.
        QList<QColor>& recent = recentCustomColors();
        recent.append(colour);
        while (recent.size() > kRecentColours)
            recent.removeFirst();
    });
    // The entries are built from a copy and each captures its colour by value, so later changes to
    // the shared list do not touch a menu already built. Choosing one of them does not add it to
    // the list again.
    const QList<QColor> recent = recentCustomColors();
    for (const QColor& colour : recent) {
        QAction* action = addItem(menu, colour.name().toUpper());
        connect(action, &QAction::triggered, this,
            [this, colour, kind]() { setNodeColorUndoCommand(kind, colour, QStringLiteral("MenuSelectCustomColor")); });
    }
}

// Colours the selected nodes, or this node when nothing is selected, as one undo step. Any kind
// other than "title" sets the background.
void ObjectNode::setNodeColorUndoCommand(const QString& kind, const QColor& colour, const QString& text)
{
    QList<QPointer<ObjectNode>> nodes;
    if (getSelectedNodes(nodes) == 0)
        nodes.append(this);
    const QString property = kind == QLatin1String("title") ? QStringLiteral("_color") : QStringLiteral("_background");
    // Each property command is created with the macro as its parent, which takes ownership of it;
    // that is why the results of new are not kept. Undoing the macro reverts all the nodes
    // together.
    auto* macro = new QUndoCommand(text);
    for (const auto& node : qAsConst(nodes)) {
        if (node)
            new CommandSetProperty(node->getObject(), property, QVariant(colour), macro);
    }
    // With an editor the step goes to the document's history, otherwise to that of the node's own
    // object.
    UndoPush::push(editor ? QSharedPointer<BaseObject>(editor->getLogicDocument()) : object, macro);
}

// Offers only the steps that the view's limits allow. The outer entries, Send Top and Send Back,
// appear just when an overlapping node lies beyond this one's order.
void ObjectNode::addZOrderMenu(QMenu& menu)
{
    const int current = view.getZOrderPercent();
    menu.setToolTipsVisible(true);
    bool canRaise = false;
    bool canLower = false;
    view.getZOrderLimits(canRaise, canLower);
    int top = current;
    int bottom = current;
    if (scene()) {
        QList<ObjectNode*> colliding;
        // Qt lists colliding items from the topmost down and leaves this item out, so after
        // filtering to nodes the first gives the upper bound and the last the lower one. Without
        // overlapping nodes both bounds stay at the current order and the outer entries are left
        // out.
        const QList<QGraphicsItem*> items = scene()->collidingItems(this, Qt::IntersectsItemShape);
        for (QGraphicsItem* item : items) {
            if (auto* node = dynamic_cast<ObjectNode*>(item))
                colliding.append(node);
        }
        if (!colliding.isEmpty()) {
            top = menuZ(colliding.first()->zValue());
            bottom = menuZ(colliding.last()->zValue());
        }
    }
    if (canRaise) {
        if (top > current) {
            QAction* action = addItem(menu, tr("Send Top"));
            action->setToolTip(tr("Send Top [max: 100]"));
            // The bound is captured by value, and the pointer handed on refers to the closure's
            // copy, which lives through the call. Capturing by reference would leave it pointing
            // at a local that is gone.
            connect(action, &QAction::triggered, this, [this, top]() { setNodeZValue(true, &top); });
        }
        QAction* action = addItem(menu, tr("Bring Up"));
        action->setToolTip(tr("Bring Up [%1] -> [%2]").arg(current).arg(current + 1));
        connect(action, &QAction::triggered, this, [this]() { setNodeZValue(true, nullptr); });
    }
    if (canLower) {
        QAction* action = addItem(menu, tr("Bring Down"));
        action->setToolTip(tr("Bring Down [%1] -> [%2]").arg(current).arg(current - 1));
        connect(action, &QAction::triggered, this, [this]() { setNodeZValue(false, nullptr); });
        if (bottom < current) {
            QAction* back = addItem(menu, tr("Send Back"));
            back->setToolTip(tr("Send Back [min: 0]"));
            connect(back, &QAction::triggered, this, [this, bottom]() { setNodeZValue(false, &bottom); });
        }
    }
}

// Adds nothing for fewer than two selected nodes, the same minimum the alignment commands have.
// The distribute entries need a third node, as distributeSelected does.
void ObjectNode::addAlignmentMenu(QMenu& menu)
{
    QList<QPointer<ObjectNode>> nodes;
    const int n = getSelectedNodes(nodes);
    if (n < 2)
        return;
    QMenu* sub = menu.addMenu(tr("Align"));
    sub->menuAction()->setToolTip(tr("Align selected nodes"));
    addResolveMenu(*sub);
    // The key and modifiers must name a row registered in InitialiseKeyEventHandle, since the
    // entry holds no action of its own. Middle is Shift+Q, for instance, and ends in
    // alignSelectedCentres(true).
    const auto entry = [this, sub](const QString& text, int key, Qt::KeyboardModifiers modifiers) {
        QAction* action = addItem(*sub, text);
        connect(action, &QAction::triggered, this, [this, key, modifiers]() {
            QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), false, 1);
            keyRegistry.handleEvent(event);
        });
    };
    entry(tr("Top"), Qt::Key_W, Qt::ShiftModifier);
    entry(tr("Middle"), Qt::Key_Q, Qt::ShiftModifier);
    entry(tr("Bottom"), Qt::Key_S, Qt::ShiftModifier);
    sub->addSeparator();
    entry(tr("Left"), Qt::Key_A, Qt::ShiftModifier);
    entry(tr("Center"), Qt::Key_E, Qt::ShiftModifier);
    entry(tr("Right"), Qt::Key_D, Qt::ShiftModifier);
    if (n > 2) {
        sub->addSeparator();
        entry(tr("Distribute horizontally"), Qt::Key_Q, Qt::AltModifier);
        entry(tr("Distribute vertically"), Qt::Key_E, Qt::AltModifier);
    }
}

void ObjectNode::addHideMenu(QMenu& menu)
{
    QAction* action = addItem(menu, tr("Hide"));
    connect(action, &QAction::triggered, this, [this]() {
        // The nodes are collected before the first is hidden because Qt deselects an item that
        // becomes invisible; reading the selection inside the loop would lose nodes.
        QList<QPointer<ObjectNode>> nodes;
        if (getSelectedNodes(nodes) == 0)
            nodes.append(this);
        for (const auto& node : qAsConst(nodes)) {
            if (!node)
                continue;
            node->setVisible(false);
            qInfo().noquote() << "ObjectNode " + node->getView().getTitle() + " hides.";
        }
    });
}
