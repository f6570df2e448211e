/*
 * Shows one document object as a movable node in the scene and turns mouse gestures on it into
 * undoable document changes. Pins and the node's size come from `model`, the drawing from `view`,
 * and property watchers set in the constructor carry document changes back to the item. A press on
 * a pin's dot starts a temporary wire; a press elsewhere moves the node, with alignment guides
 * that can snap it. `dragPressCount` tells the two gestures apart in the press, move and release
 * handlers, and the release pushes either a new connection or the changed positions as a command.
 */
#include "ObjectNode.h"

#include "ConnectionLine.h"
#include "ConnectionLineTemporary.h"
#include "LogicEditor.h"

#include <BaseObject.h>
#include <CommandAddObject.h>
#include <CommandSetProperty.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <UndoPush.h>

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QPalette>
#include <QPen>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimeLine>
#include <QUndoCommand>
#include <QtDebug>

#include <iterator>

using logicEditor::objectNode::InterfaceInfo;

namespace {

// A value that cannot be read as a colour, such as an unset property, gives an invalid QColor
// rather than black, so the view can tell "no colour" from a real one.
QColor asColor(const QVariant& value)
{
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

} // namespace

// The object must not be null: its library is read in the initialiser list. The document's
// position is not applied here; the watchers below only bring it in.
ObjectNode::ObjectNode(QSharedPointer<BaseObject> object, LogicEditor* editor, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , object(object)
    , library(object->getMetaLibrary())
    , editor(editor)
    , model(object)
{
    // ItemSendsGeometryChanges is what makes Qt report position changes to itemChange. Without it
    // the node would not be held inside the canvas and its wires would stay behind when it moves.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemIsFocusable | ItemSendsGeometryChanges);
    setZValue(view.getZValue());
    auto* effect = new QGraphicsDropShadowEffect(this);
    view.setShadowEffect(effect);
    // A null rectangle invalidates the whole scene, so an unselected node's change also clears
    // traces outside its present bounds. A selected node only repaints itself.
    connect(&view, &logicEditor::objectNode::ObjectNodeView::sigChanged, this, [this]() {
        update();
        if (!isSelected() && scene())
            scene()->invalidate(QRectF(), QGraphicsScene::AllLayers);
    });
    setGraphicsEffect(effect);
    // Nodes repaint from a picture of themselves until they change.
    setCacheMode(DeviceCoordinateCache);

    // A position the document takes (undo, say) ends a glide under way.
    object->watchProperty(QStringLiteral("_x"), this, [this](BaseObject*, const QString&, const QVariant& value) {
        settleGlide();
        setX(value.toInt());
    });
    object->watchProperty(QStringLiteral("_y"), this, [this](BaseObject*, const QString&, const QVariant& value) {
        settleGlide();
        setY(value.toInt());
    });
    object->watchProperty(QStringLiteral("_color"), this,
        [this](BaseObject*, const QString&, const QVariant& value) { view.setColor(asColor(value)); });
    object->watchProperty(QStringLiteral("_background"), this,
        [this](BaseObject*, const QString&, const QVariant& value) { view.setBackground(asColor(value)); });
    connect(object->getSignals(), &BaseObjectSignals::propertyChanged, this, &ObjectNode::onPropertyChanged);

    // The handlers are registered once per node and capture `this`, so they share the item's
    // lifetime. Until the node is in a scene, itemChange does not consult the item-change ones.
    ObjectNode::InitialiseKeyEventHandle();
    ObjectNode::InitialiseItemChangeEventHandle();
    qInfo().noquote() << "ObjectNode " + view.getTitle() + " is contructed.";
}

ObjectNode::~ObjectNode()
{
    // The keyboard focus goes while the item is whole: an item that loses it
    // in the base destructor repaints itself after it has dropped its cached
    // picture, and the picture made for that repaint is never freed.
    if (hasFocus())
        clearFocus();
    // The glide holds this item: it goes before the item does.
    delete glide.data();
    // A scene that is being cleared may have deleted the rubber wire and the
    // guides already: only what is still in it, or never was in one, goes.
    const QList<QGraphicsItem*> sceneItems
        = scene() && (temporaryLine || !alignmentGrids.isEmpty()) ? scene()->items() : QList<QGraphicsItem*>();
    // With no scene the node is the wire's only holder. Inside a scene the pointer is compared
    // with the scene's list and never dereferenced first, since it may already be stale.
    if (temporaryLine && (sceneItems.contains(temporaryLine) || !scene()))
        delete temporaryLine;
    // `guidesShown` is false while no guide has been handed to a scene, and then the node still
    // owns them all.
    for (QGraphicsLineItem* guide : qAsConst(alignmentGrids)) {
        if (sceneItems.contains(guide) || !guidesShown)
            delete guide;
    }
    alignmentGrids.clear();
    disconnect();
}

// Cuts the node's ties to the document and to other items without touching what a scene owns. A
// wire or guide that is in a scene is just forgotten, while one that is in none is deleted here,
// as nobody else would free it. Afterwards the destructor finds no wire and no guides left to
// handle.
void ObjectNode::letGo()
{
    delete glide.data();
    QObject::disconnect(object->getSignals(), nullptr, this, nullptr);
    connectionLines.clear();
    connectionDots.clear();
    dragPressCount = 0;
    if (temporaryLine && !temporaryLine->scene())
        delete temporaryLine;
    temporaryLine = nullptr;
    for (QGraphicsLineItem* guide : qAsConst(alignmentGrids)) {
        if (!guide->scene())
            delete guide;
    }
    alignmentGrids.clear();
    guidesShown = false;
}

// The loop runs over its own list, so `fn` may change the model while it is called, as reload()
// does when it lays out each pin.
void ObjectNode::iterateInterfaces(std::function<void(const InterfaceInfo&)> fn) const
{
    const QList<InterfaceInfo> pins = model.getInterfaces();
    for (const InterfaceInfo& pin : pins)
        fn(pin);
}

void ObjectNode::helpEvent(QHelpEvent* event, QPointF pos)
{
    view.helpEvent(event, pos, model);
}

// Decides how much of the node a property change affects. Properties with certain roles, and array
// properties, can change the set of pins and need a full reload; a name or operator change needs a
// new title; anything else needs just a repaint. A null sender skips the rebuild test but still
// reaches the title check.
void ObjectNode::onPropertyChanged(BaseObject* sender, const QString& name, const QVariant&)
{
    bool rebuild = false;
    if (sender) {
        if (const auto type = sender->getType()) {
            if (type->properties.contains(name)) {
                const int role = type->properties.value(name).role;
                rebuild = role == MetaProperty::RoleType || role == 18 || role == 19;
            }
        }
        if (logicEditor::objectNode::isArrayProperty(sender->getTypeName(), name))
            rebuild = true;
    }
    if (name == QLatin1String("_name") || name == QLatin1String("operator"))
        updateTitle();
    if (rebuild)
        reload();
    // The item is painted from a cached picture, so even a change that alters no geometry has to
    // ask for a repaint.
    update();
}

void ObjectNode::prepareInterfaces()
{
    model.prepareInterfaces();
}

// Registers what the node does for each kind of item change. A valid value returned by a handler
// becomes the result of itemChange, so a handler that only reacts must pass its value through
// unchanged.
void ObjectNode::InitialiseItemChangeEventHandle()
{
    itemChangeRegistry.registerID(ItemSelectedHasChanged, [this](const int&, const QVariant& value) {
        const bool selected = value.toBool();
        // The shadow is shown only around selected nodes, which changes the
        // area the node covers; the scene's index must hear of it before the
        // change, or it keeps the node in places it no longer covers and
        // meets it there after the node is gone.
        prepareGeometryChange();
        view.setSelected(selected);
        setZValue(view.getZValue());
        if (selected && !hasFocus())
            setFocus(Qt::OtherFocusReason);
        refreshConnections();
        return value;
    });
    // Runs before the move takes effect, and the returned point replaces the requested one. The
    // node's size is subtracted at the right and bottom so that all of it stays inside: a node 200
    // wide asked to go to x = 4900 lands at 4800, and one asked to go to -6000 lands at -5000.
    itemChangeRegistry.registerID(ItemPositionChange, [this](const int&, const QVariant& value) {
        QPointF p = value.toPointF();
        const QRectF bounds = sceneBoundingRect();
        const qreal w = bounds.width();
        const qreal h = bounds.height();
        if (p.x() > 5000 - w)
            p.setX(5000 - w);
        else if (p.x() < -5000)
            p.setX(-5000);
        if (p.y() > 2000 - h)
            p.setY(2000 - h);
        else if (p.y() < -2000)
            p.setY(-2000);
        return QVariant(p);
    });
    // Wires are recalculated only after the move, when the pins' scene positions are already the
    // new ones.
    itemChangeRegistry.registerID(ItemPositionHasChanged, [this](const int&, const QVariant& value) {
        reloadConnections();
        return value;
    });
    // Wires follow the visibility of this end; a hidden node would otherwise leave wires hanging
    // from an empty spot.
    itemChangeRegistry.registerID(ItemVisibleHasChanged, [this](const int&, const QVariant& value) {
        for (auto it = connectionLines.cbegin(); it != connectionLines.cend(); ++it)
            it.key()->setVisible(isVisible());
        return value;
    });
}

// Outside a scene the value goes back untouched, so positions set before the node is added are not
// clamped. A handled change with a valid result does not reach the base class.
QVariant ObjectNode::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (!scene())
        return value;
    const QVariant result = itemChangeRegistry.handleID(int(change), value);
    if (result.isValid())
        return result;
    return QGraphicsObject::itemChange(change, value);
}

// Looks a pin up by name and gives its dot on the chosen side in item coordinates. A pin without a
// name reports failure even though the output arguments have been filled, so callers must check
// the result before using them.
bool ObjectNode::findConnection(
    const QString& name, QPointF& position, Connection::InterfaceType& type, QColor& color, bool right) const
{
    InterfaceInfo pin;
    if (!model.findInterface(name, pin))
        return false;
    type = static_cast<Connection::InterfaceType>(pin.interfaceType);
    color = pin.color;
    position = pin.geometry.dotCenter(right);
    return !pin.name.isEmpty();
}

// Finds the pin dot under a point given in item coordinates. Being over the pin's row is not
// enough: the point must hit one of its two dots. On success `position` moves from the given point
// to the centre of that dot, so wires attach exactly; if both dots are hit, the right one wins.
bool ObjectNode::findTargetedConnection(
    const QPointF& point, QPointF& position, QString& name, Connection::InterfaceType& type, bool& right) const
{
    InterfaceInfo pin;
    if (!model.interfaceAt(point, pin))
        return false;
    position = point;
    bool onLeft = false;
    bool onRight = false;
    pin.geometry.hitDots(point, onLeft, onRight);
    name = pin.name;
    type = static_cast<Connection::InterfaceType>(pin.interfaceType);
    right = onRight;
    if (!onLeft && !onRight)
        return false;
    position = pin.geometry.dotCenter(onRight);
    return !pin.name.isEmpty();
}

// Records a wire that ends at `point`, given in scene coordinates; a null or already known line is
// refused. The model gets the point relative to the node's top-left corner: (130, 80) on a node
// whose corner is at (100, 50) becomes (30, 30).
bool ObjectNode::addConnectionLine(QGraphicsItem* line, const QPoint& point)
{
    if (!line || connectionLines.contains(line))
        return false;
    connectionLines.insert(line, point);
    const QPoint dot = point - sceneBoundingRect().topLeft().toPoint();
    // The relative dot is kept because the node may move before the wire is removed. Working it
    // out again from the scene point would then give another value and leave the old dot marked as
    // connected.
    connectionDots.insert(line, dot);
    model.addConnectedPoint(dot);
    return true;
}

bool ObjectNode::removeConnectionLine(QGraphicsItem* line)
{
    if (!line || !connectionLines.contains(line))
        return false;
    model.removeConnectedPoint(connectionDots.take(line));
    connectionLines.remove(line);
    update();
    return true;
}

void ObjectNode::refreshConnections()
{
    for (auto it = connectionLines.cbegin(); it != connectionLines.cend(); ++it)
        it.key()->update();
}

// Gives the wires new paths, where refreshConnections() merely repaints them. The keys are copied
// first so that the map may change while lines recalculate, and items that are not ConnectionLine
// objects are skipped.
void ObjectNode::reloadConnections()
{
    const QList<QGraphicsItem*> lines = connectionLines.keys();
    for (QGraphicsItem* item : lines) {
        if (auto* line = dynamic_cast<ConnectionLine*>(item))
            line->recalculateRenderPoints(false);
    }
}

// Builds the pins again from the object and brings the view into line with them. The pins must
// exist before they are laid out, and the layout must be done before the view takes the model's
// rectangle. The wires come last because the dots they end on may have moved.
void ObjectNode::reload()
{
    setActive(false);
    // boundingRect() reads the model directly, so the scene has to be told before the model is
    // emptied; afterwards the old area would already be lost.
    prepareGeometryChange();
    model.clearInterfaces();
    prepareInterfaces();
    iterateInterfaces([this](const InterfaceInfo& pin) { model.layoutInterface(pin.name); });
    view.setRect(model.getRect().toRect());
    updateTitle();
    view.setColor(asColor(object->getProperty(QStringLiteral("_color"))));
    view.setBackground(asColor(object->getProperty(QStringLiteral("_background"))));
    setActive(true);
    reloadConnections();
}

void ObjectNode::addInterface(InterfaceInfo& pin)
{
    model.addInterface(pin);
}

// Fills `out` with the selected nodes and returns their number, which is 0 without an editor. It
// is more than a query: it ends the glide of each node it returns.
int ObjectNode::getSelectedNodes(QList<QPointer<ObjectNode>>& out)
{
    out.clear();
    if (scene())
        out.reserve(scene()->selectedItems().size());
    // Callers measure and move the nodes: each is where its object says.
    if (editor)
        editor->iterateSelectedNodes(
            [&out](QPointer<ObjectNode> node) {
                node->settleGlide();
                out.append(node);
            },
            nullptr);
    return out.size();
}

// Keeps one guide per name, the shortest: a new line as long as the present one or longer is
// refused with false. The guide is not put into the scene here, so until the caller does that the
// node owns it.
bool ObjectNode::createAlignmentGrid(const QString& name, const QLineF& line)
{
    QGraphicsLineItem* existing = alignmentGrids.value(name);
    if (existing && line.length() >= existing->line().length())
        return false;
    delete existing;
    auto* guide = new QGraphicsLineItem(line);
    guide->setZValue(double(1.1f));
    alignmentGrids.insert(name, guide);
    return true;
}

// Takes each guide out of its scene before deleting it, then resets `guidesShown`, so the
// destructor treats guides made later as its own until they are shown.
void ObjectNode::clearAlignmentGrids()
{
    for (QGraphicsLineItem* guide : qAsConst(alignmentGrids)) {
        if (guide->scene())
            guide->scene()->removeItem(guide);
    }
    qDeleteAll(alignmentGrids);
    alignmentGrids.clear();
    guidesShown = false;
}

namespace {

// How far a relation reaches, and how near it must be to snap.
const qreal kGuideReach = 12.0;
const int kGuideSnap = 5;

// The pen of a guide: green when near enough to snap, else grey. On a dark
// canvas both are lightened, or the thin dashes could hardly be seen.
QPen alignmentGridPen(bool near, const QColor& canvas)
{
    QColor color(near ? QStringLiteral("green") : QStringLiteral("grey"));
    if (canvas.lightness() < 128)
        color = color.lighter(near ? 170 : 130);
    return QPen(QBrush(color, Qt::SolidPattern), 1.0, Qt::DashDotDotLine, Qt::FlatCap, Qt::BevelJoin);
}

// One way in which two nodes can line up. `r` is the other node's rectangle and `m` the moving
// one's. `difference` is what must be added to the moving node's position to align it: tops at 103
// and 100 give 3, a move down by 3. `line` is drawn at the other node's coordinate, so it is still
// right after the snap.
struct GuideRule
{
    const char* key;
    bool yAxis;
    qreal (*difference)(const QRectF& r, const QRectF& m);
    QLineF (*line)(const QRectF& r, const QRectF& m);
};

// Tried in this order; the first relation that holds names the guide.
const GuideRule kGuideRules[] = {
    {"CenterY", true, [](const QRectF& r, const QRectF& m) { return r.center().y() - m.center().y(); },
        [](const QRectF& r, const QRectF& m) {
            // The line runs from centre to centre along the other axis, so its length also
            // measures how far apart the nodes are. preferredGuide relies on that.
            return QLineF(r.center().x(), r.center().y(), m.center().x(), r.center().y());
        }},
    {"CenterX", false, [](const QRectF& r, const QRectF& m) { return r.center().x() - m.center().x(); },
        [](const QRectF& r, const QRectF& m) {
            return QLineF(r.center().x(), r.center().y(), r.center().x(), m.center().y());
        }},
    {"Top", true, [](const QRectF& r, const QRectF& m) { return r.top() - m.top(); },
        [](const QRectF& r, const QRectF& m) { return QLineF(r.center().x(), r.top(), m.center().x(), r.top()); }},
    {"TopBottom", true, [](const QRectF& r, const QRectF& m) { return r.top() - m.bottom(); },
        [](const QRectF& r, const QRectF& m) { return QLineF(r.center().x(), r.top(), m.center().x(), r.top()); }},
    {"Bottom", true, [](const QRectF& r, const QRectF& m) { return r.bottom() - m.bottom(); },
        [](const QRectF& r, const QRectF& m) {
            return QLineF(r.center().x(), r.bottom(), m.center().x(), r.bottom());
        }},
    {"BottomTop", true, [](const QRectF& r, const QRectF& m) { return r.bottom() - m.top(); },
        [](const QRectF& r, const QRectF& m) {
            return QLineF(r.center().x(), r.bottom(), m.center().x(), r.bottom());
        }},
    {"Left", false, [](const QRectF& r, const QRectF& m) { return r.left() - m.left(); },
        [](const QRectF& r, const QRectF& m) { return QLineF(r.left(), r.center().y(), r.left(), m.center().y()); }},
    {"LeftRight", false, [](const QRectF& r, const QRectF& m) { return r.left() - m.right(); },
        [](const QRectF& r, const QRectF& m) { return QLineF(r.left(), r.center().y(), r.left(), m.center().y()); }},
    {"Right", false, [](const QRectF& r, const QRectF& m) { return r.right() - m.right(); },
        [](const QRectF& r, const QRectF& m) { return QLineF(r.right(), r.center().y(), r.right(), m.center().y()); }},
    {"RightLeft", false, [](const QRectF& r, const QRectF& m) { return r.right() - m.left(); },
        [](const QRectF& r, const QRectF& m) { return QLineF(r.right(), r.center().y(), r.right(), m.center().y()); }},
};

// One other node's guide for a key, with its offset along the key's axis
// (truncated toward zero).
struct GuideCandidate
{
    // Null means that no node has given a guide for this key yet.
    const GuideRule* rule = nullptr;
    QLineF line;
    int offset = 0;
    QString name;
    QString uuid;
};

// Of two guides, the one that wins: the shorter (the nearer node), then the
// other node's name and uuid, so that neither the order of the nodes nor
// where they lie in memory decides.
bool preferredGuide(const GuideCandidate& a, const GuideCandidate& b)
{
    const qreal la = a.line.length();
    const qreal lb = b.line.length();
    if (la != lb)
        return la < lb;
    if (a.name != b.name)
        return a.name < b.name;
    return a.uuid < b.uuid;
}

} // namespace

// Finds guides for the node's present position, shows them and snaps each axis to the best one.
// Guides of an earlier position must be cleared first, as mouseMoveEvent does; otherwise
// createAlignmentGrid keeps a shorter old line and refuses the new one.
void ObjectNode::drawAndSnapToAlignmentGrids()
{
    // Rectangle and position are read once, before anything moves, so all offsets refer to the
    // same unsnapped place.
    const QRectF m = sceneBoundingRect();
    const QPointF p = pos();
    // The guide of each key: of the nodes that give one, the nearest.
    GuideCandidate kept[std::size(kGuideRules)];
    if (editor) {
        const auto& all = editor->getNodes();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            ObjectNode* other = it.value();
            if (!other || other == this || !other->isVisible())
                continue;
            // Overlapping nodes give no guides.
            if (collidesWithItem(other, Qt::IntersectsItemShape))
                continue;
            const QRectF r = other->sceneBoundingRect();
            for (size_t k = 0; k < std::size(kGuideRules); ++k) {
                const GuideRule& rule = kGuideRules[k];
                const qreal difference = rule.difference(r, m);
                if (qAbs(difference) > kGuideReach)
                    continue;
                // The reach is tested on the exact difference, the snap later on the truncated
                // one: 5.8 is stored as 5 and still snaps, while 6.2 is stored as 6 and only shows
                // a grey guide.
                GuideCandidate candidate{
                    &rule, rule.line(r, m), int(difference), it.key()->getName(), it.key()->getUuid().toString()};
                if (!kept[k].rule || preferredGuide(candidate, kept[k]))
                    kept[k] = candidate;
                // Each other node gives at most one guide. If centres and tops both line up, only
                // CenterY is taken, because it stands first in the table.
                break;
            }
        }
    }
    // The snap of each axis comes from a shown guide: the smallest offset,
    // equal ones decided as the guides are.
    const GuideCandidate* snapX = nullptr;
    const GuideCandidate* snapY = nullptr;
    const QColor canvas
        = editor ? editor->palette().color(QPalette::Base) : QGuiApplication::palette().color(QPalette::Base);
    for (const GuideCandidate& guide : kept) {
        if (!guide.rule || !createAlignmentGrid(QLatin1String(guide.rule->key), guide.line))
            continue;
        const bool near = qAbs(guide.offset) <= kGuideSnap;
        alignmentGrids.value(QLatin1String(guide.rule->key))->setPen(alignmentGridPen(near, canvas));
        if (!near)
            continue;
        // A reference to the pointer lets one test serve both axes. The pointers lead into `kept`,
        // which no longer changes at this point.
        const GuideCandidate*& snap = guide.rule->yAxis ? snapY : snapX;
        // With vertical offsets of 2 and -4 the node moves by 2. Comparing absolute values lets a
        // guide above compete equally with one below.
        if (!snap || qAbs(guide.offset) < qAbs(snap->offset)
            || (qAbs(guide.offset) == qAbs(snap->offset) && preferredGuide(guide, *snap)))
            snap = &guide;
    }
    // One call moves both axes, and the move still passes through the clamp in ItemPositionChange.
    // An axis without a near guide keeps its coordinate.
    setPos(p.x() + (snapX ? snapX->offset : 0), p.y() + (snapY ? snapY->offset : 0));
    guidesShown = guidesShown || (scene() && !alignmentGrids.isEmpty());
    for (QGraphicsLineItem* guide : qAsConst(alignmentGrids)) {
        if (scene() && guide->scene() != scene())
            scene()->addItem(guide);
        // Replaces the stacking value given at creation.
        guide->setZValue(double(0.01f));
    }
}

// Operator and condition nodes show their operator before the name: operator "+" and name "sum"
// give "[+] sum".
void ObjectNode::updateTitle()
{
    QString title = object->getName();
    const QString& typeName = object->getTypeName();
    if (typeName == QLatin1String("_LogicOperatorBinary") || typeName == QLatin1String("_LogicOperatorUnary")
        || typeName == QLatin1String("_LogicConditionBinary"))
        title = QStringLiteral("[") + object->getProperty(QStringLiteral("operator")).toString() + QStringLiteral("] ")
            + title;
    view.setTitle(title);
}

// Gathers the moves of several nodes under one command, so a single undo takes them all back.
// Coordinates are cut to whole numbers before they are compared: a node at 10.7 whose object says
// 10 counts as unmoved. Nodes that have gone meanwhile are skipped.
void ObjectNode::addNodesPositionUndoCommand(const QList<QPointer<ObjectNode>>& nodes, const QString& text)
{
    if (nodes.isEmpty())
        return;
    auto* macro = new QUndoCommand(text);
    for (const QPointer<ObjectNode>& node : nodes) {
        if (!node)
            continue;
        const auto target = node->getObject();
        const int x = int(node->pos().x());
        const int y = int(node->pos().y());
        if (x != target->getX())
            new CommandSetProperty(target, QStringLiteral("_x"), QVariant(x), macro);
        if (y != target->getY())
            new CommandSetProperty(target, QStringLiteral("_y"), QVariant(y), macro);
    }
    // A plain click also ends up here, and without a changed coordinate it must not leave an empty
    // step in the undo history.
    if (macro->childCount() == 0) {
        delete macro;
        return;
    }
    UndoPush::push(editor ? QSharedPointer<BaseObject>(editor->getLogicDocument()) : object, macro);
}

QRectF ObjectNode::boundingRect() const
{
    return model.getRect();
}

// Sets the drawing quality by zoom: above 2.0 pixmaps are smoothed as well, above 0.5 text is
// antialiased, and at 0.5 or less just shapes are asked for. The view gets the level before it
// paints, and the pins are drawn last, on top of background and title.
void ObjectNode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPainter::RenderHints hints = painter->renderHints();
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    if (lod > 2.0)
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    else if (lod > 0.5)
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    else
        painter->setRenderHint(QPainter::Antialiasing);
    view.setLevelOfDetail(lod);
    view.paintBackground(painter);
    view.paintTitle(painter);
    view.paintInterfaces(painter, model);
    // setRenderHints only switches the named hints on or off. Restoring therefore takes two calls:
    // one to clear what was not set before, one to set again what was.
    painter->setRenderHints(QPainter::RenderHints(~int(hints)), false);
    painter->setRenderHints(hints, true);
}

void ObjectNode::keyReleaseEvent(QKeyEvent* event)
{
    keyRegistry.handleEvent(*event);
    if (!event->isAccepted())
        QGraphicsObject::keyReleaseEvent(event);
}

void ObjectNode::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A right press neither selects nor starts a wire: the menu comes from
    // the context menu event.
    if (event->button() == Qt::RightButton) {
        QGraphicsObject::mouseReleaseEvent(event);
        return;
    }
    // Another button pressed during a wire drag is only counted. Two presses bring the count to 2,
    // the first release to 1, and only the second release finishes the wire.
    if (dragPressCount != 0) {
        ++dragPressCount;
        return;
    }
    // A press may start moving this node and every selected one.
    settleGlide();
    // The list itself is not read; the call is made because it settles the glides of the selected
    // nodes before they start to move.
    QList<QPointer<ObjectNode>> selected;
    getSelectedNodes(selected);
    QPointF dot;
    QString name;
    Connection::InterfaceType type = Connection::InterfaceNone;
    bool right = false;
    dragPressCount = findTargetedConnection(event->pos(), dot, name, type, right) ? 1 : 0;
    if (dragPressCount == 0) {
        QGraphicsObject::mousePressEvent(event);
        return;
    }
    dragPinName = name;
    dragFromRight = right;
    dragPinType = type;
    delete temporaryLine;
    temporaryLine = new ConnectionLineTemporary();
    temporaryLine->setType(Connection::getConnectionFromInterface(dragPinType, dragFromRight));
    // Adding pos() turns item points into scene points, which holds as long as the node has no
    // parent item and no transform of its own.
    temporaryLine->setPoints(pos() + dot, pos() + event->pos());
    QPalette palette = editor ? editor->palette() : QGuiApplication::palette();
    temporaryLine->setColor(palette.color(QPalette::Highlight).lighter(150));
    temporaryLine->setReverse(!dragFromRight);
    if (scene()) {
        scene()->addItem(temporaryLine);
        scene()->clearSelection();
    }
    // Taking the press keeps the moves and the release coming here.
    event->accept();
}

// Tells whether a wire dropped at a scene point would be allowed, and fills in its target and
// type. Moving and releasing both ask here, so the wire snaps to exactly those dots where a
// release would connect. The arguments may be filled even when the answer is false.
bool ObjectNode::acceptedTarget(const QPointF& scenePoint, QSharedPointer<BaseObject>& target, QPointF& dot,
    QString& pinName, Connection::ConnectionType& candidate)
{
    Connection::InterfaceType kind = Connection::InterfaceNone;
    bool right = false;
    if (!editor || !editor->findTargetedConnection(scenePoint, target, dot, pinName, kind, right))
        return false;
    // The pin on the right-hand side is the output end.
    candidate = dragFromRight ? Connection::getConnectionFromInterface(dragPinType, kind)
                              : Connection::getConnectionFromInterface(kind, dragPinType);
    if (candidate == Connection::InvalidConnection || candidate == Connection::UnknownConnection)
        return false;
    // A wire must join a right dot to a left one; two dots on the same side would make two outputs
    // or two inputs.
    if (right == dragFromRight)
        return false;
    return editor->allowOutputVariable() || Connection::getStyle(candidate) != Connection::OutputVariable;
}

void ObjectNode::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (dragPressCount == 0) {
        QGraphicsObject::mouseMoveEvent(event);
        // Snapping moves this node alone, so with several nodes selected it would shift this one
        // against the rest of the group.
        if (scene() && scene()->selectedItems().size() == 1) {
            clearAlignmentGrids();
            drawAndSnapToAlignmentGrids();
        }
        return;
    }
    if (!temporaryLine)
        return;
    // The same conversion to scene coordinates as in mousePressEvent.
    const QPointF mouse = pos() + event->pos();
    QSharedPointer<BaseObject> target;
    QPointF dot;
    QString pinName;
    Connection::ConnectionType candidate = Connection::InvalidConnection;
    if (acceptedTarget(mouse, target, dot, pinName, candidate)) {
        temporaryLine->setType(candidate);
        temporaryLine->setColor(QGuiApplication::palette().color(QPalette::Text));
        temporaryLine->setToPoint(dot);
    } else {
        temporaryLine->setColor(QGuiApplication::palette().color(QPalette::Highlight).lighter(150));
        temporaryLine->setToPoint(mouse);
    }
    temporaryLine->update();
    if (scene())
        scene()->update(QRectF());
}

void ObjectNode::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        QGraphicsObject::mouseReleaseEvent(event);
        return;
    }
    if (dragPressCount > 0) {
        if (--dragPressCount > 0)
            return;
        QSharedPointer<BaseObject> target;
        QPointF dot;
        QString pinName;
        Connection::ConnectionType candidate = Connection::InvalidConnection;
        // The drop point is tested afresh instead of reusing the result of the last move, so a
        // release without any move before it is handled too.
        const bool accepted = acceptedTarget(pos() + event->pos(), target, dot, pinName, candidate);
        delete temporaryLine;
        // mouseMoveEvent and the destructor test this pointer, so it must not outlive the wire.
        temporaryLine = nullptr;
        if (accepted)
            makeConnection(target, pinName, candidate);
        return;
    }
    QGraphicsObject::mouseReleaseEvent(event);
    // A drag moves the items at once; the move becomes one undo step here.
    QList<QPointer<ObjectNode>> nodes;
    getSelectedNodes(nodes);
    addNodesPositionUndoCommand(nodes, QStringLiteral("mouseReleaseEvent"));
    ensureVisible(QRectF(), 50, 50);
    if (!alignmentGrids.isEmpty())
        clearAlignmentGrids();
}

// Builds a connection between the dragged pin and the target pin and adds it through the undo
// stack. Without an editor, target, library or document nothing happens.
void ObjectNode::makeConnection(
    const QSharedPointer<BaseObject>& target, const QString& pinName, Connection::ConnectionType type)
{
    if (!editor || !target || !library)
        return;
    QSharedPointer<BaseObject> document = editor->getLogicDocument();
    if (!document)
        return;
    auto container = document->findChildByType(QStringLiteral("_ConnectionContainer")).dynamicCast<ContainerObject>();
    auto connection = library->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
    // Both casts give null when the object is missing or of another class, so this one test covers
    // both cases.
    if (!container || !connection) {
        qWarning() << "A wire cannot be added: the document has no connection container or no connection type.";
        return;
    }
    // The source of a wire is always the end on a right-hand dot.
    if (dragFromRight) {
        connection->setSourceObject(object->getUuid());
        connection->setSourceConnector(dragPinName);
        connection->setTargetObject(target->getUuid());
        connection->setTargetConnector(pinName);
    } else {
        connection->setSourceObject(target->getUuid());
        connection->setSourceConnector(pinName);
        connection->setTargetObject(object->getUuid());
        connection->setTargetConnector(dragPinName);
    }
    connection->setConnectionType(type);
    // Two wires count as the same when both objects and both connectors match. The connection type
    // is left out, so a second wire between the same pins is dropped even if its type differs.
    bool duplicate = false;
    container->recurse(
        [&](QSharedPointer<BaseObject> child) {
            const auto other = child.dynamicCast<Connection>();
            if (other && other->getSourceObject() == connection->getSourceObject()
                && other->getSourceConnector() == connection->getSourceConnector()
                && other->getTargetObject() == connection->getTargetObject()
                && other->getTargetConnector() == connection->getTargetConnector()) {
                duplicate = true;
                return false;
            }
            return true;
        },
        false);
    if (duplicate)
        return;
    // The container is changed only by way of the command, which is what allows the new wire to be
    // undone.
    UndoPush::push(document, new CommandAddObject(container, connection, nullptr));
}

void ObjectNode::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && editor)
        emit editor->nodeDoubleClicked(object);
    // Qt's default handler passes a double click on to mousePressEvent, so the second click also
    // goes through the dot test and the press count.
    QGraphicsObject::mouseDoubleClickEvent(event);
}
