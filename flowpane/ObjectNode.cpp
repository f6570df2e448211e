#include "ObjectNode.h"

#include "ConnectionLine.h"
#include "LogicEditor.h"

#include <BaseObject.h>
#include <CommandSetProperty.h>
#include <LogicDocument.h>
#include <MetaObject.h>
#include <UndoPush.h>

#include <QGraphicsDropShadowEffect>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QUndoCommand>
#include <QtDebug>

using logicEditor::objectNode::InterfaceInfo;

namespace {

QColor asColor(const QVariant& value)
{
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

} // namespace

ObjectNode::ObjectNode(QSharedPointer<BaseObject> object, LogicEditor* editor, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , object(object)
    , library(object->getMetaLibrary())
    , editor(editor)
    , model(object)
{
    setFlags(ItemIsSelectable | ItemIsMovable | ItemIsFocusable | ItemSendsGeometryChanges);
    auto* effect = new QGraphicsDropShadowEffect(this);
    view.setShadowEffect(effect);
    connect(&view, &logicEditor::objectNode::ObjectNodeView::sigChanged, this, [this]() {
        update();
        if (!isSelected() && scene())
            scene()->invalidate(QRectF(), QGraphicsScene::AllLayers);
    });
    setGraphicsEffect(effect);
    // Nodes repaint from a picture of themselves until they change.
    setCacheMode(DeviceCoordinateCache);

    object->watchProperty(QStringLiteral("_x"), this,
                          [this](BaseObject*, const QString&, const QVariant& value) { setX(value.toInt()); });
    object->watchProperty(QStringLiteral("_y"), this,
                          [this](BaseObject*, const QString&, const QVariant& value) { setY(value.toInt()); });
    object->watchProperty(QStringLiteral("_color"), this, [this](BaseObject*, const QString&, const QVariant& value) {
        view.setColor(asColor(value));
    });
    object->watchProperty(QStringLiteral("_background"), this,
                          [this](BaseObject*, const QString&, const QVariant& value) {
                              view.setBackground(asColor(value));
                          });
    connect(object->getSignals(), &BaseObjectSignals::propertyChanged, this, &ObjectNode::onPropertyChanged);

    ObjectNode::InitialiseKeyEventHandle();
    ObjectNode::InitialiseItemChangeEventHandle();
    qInfo().noquote() << "ObjectNode " + view.getTitle() + " is contructed.";
}

ObjectNode::~ObjectNode()
{
    disconnect();
    qInfo().noquote() << "ObjectNode " + view.getTitle() + " is destroyed.";
}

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
    update();
}

void ObjectNode::prepareInterfaces()
{
    model.prepareInterfaces();
}

void ObjectNode::InitialiseKeyEventHandle()
{
    // The node's own key table (moves, alignment, z order) is added by the
    // arrangement commands.
    keyRegistry.acceptAutoRepeat = false;
}

void ObjectNode::InitialiseItemChangeEventHandle()
{
    itemChangeRegistry.registerID(ItemSelectedHasChanged, [this](const int&, const QVariant& value) {
        const bool selected = value.toBool();
        view.setSelected(selected);
        setZValue(view.getZValue());
        if (selected && !hasFocus())
            setFocus(Qt::OtherFocusReason);
        refreshConnections();
        return value;
    });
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
    itemChangeRegistry.registerID(ItemPositionHasChanged, [this](const int&, const QVariant& value) {
        reloadConnections();
        return value;
    });
    itemChangeRegistry.registerID(ItemVisibleHasChanged, [this](const int&, const QVariant& value) {
        for (auto it = connectionLines.cbegin(); it != connectionLines.cend(); ++it)
            it.key()->setVisible(isVisible());
        return value;
    });
}

QVariant ObjectNode::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (!scene())
        return value;
    const QVariant result = itemChangeRegistry.handleID(int(change), value);
    if (result.isValid())
        return result;
    return QGraphicsObject::itemChange(change, value);
}

bool ObjectNode::findConnection(const QString& name, QPointF& position, Connection::InterfaceType& type,
                                QColor& color, bool right) const
{
    InterfaceInfo pin;
    if (!model.findInterface(name, pin))
        return false;
    type = static_cast<Connection::InterfaceType>(pin.interfaceType);
    color = pin.color;
    position = pin.geometry.dotCenter(right);
    return !pin.name.isEmpty();
}

bool ObjectNode::findTargetedConnection(const QPointF& point, QPointF& position, QString& name,
                                        Connection::InterfaceType& type, bool& right) const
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

bool ObjectNode::addConnectionLine(QGraphicsItem* line, const QPoint& point)
{
    if (!line || connectionLines.contains(line))
        return false;
    connectionLines.insert(line, point);
    const QPoint dot = point - sceneBoundingRect().topLeft().toPoint();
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

void ObjectNode::reloadConnections()
{
    const QList<QGraphicsItem*> lines = connectionLines.keys();
    for (QGraphicsItem* item : lines) {
        if (auto* line = dynamic_cast<ConnectionLine*>(item))
            line->recalculateRenderPoints(false);
    }
}

void ObjectNode::reload()
{
    setActive(false);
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

int ObjectNode::getSelectedNodes(QList<QPointer<ObjectNode>>& out)
{
    out.clear();
    if (scene())
        out.reserve(scene()->selectedItems().size());
    if (editor)
        editor->iterateSelectedNodes([&out](QPointer<ObjectNode> node) { out.append(node); }, nullptr);
    return out.size();
}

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

void ObjectNode::clearAlignmentGrids()
{
    for (QGraphicsLineItem* guide : qAsConst(alignmentGrids)) {
        if (guide->scene())
            guide->scene()->removeItem(guide);
    }
    qDeleteAll(alignmentGrids);
    alignmentGrids.clear();
}

void ObjectNode::updateTitle()
{
    QString title = object->getName();
    const QString& typeName = object->getTypeName();
    if (typeName == QLatin1String("_LogicOperatorBinary") || typeName == QLatin1String("_LogicOperatorUnary")
        || typeName == QLatin1String("_LogicConditionBinary"))
        title = QStringLiteral("[") + object->getProperty(QStringLiteral("operator")).toString()
            + QStringLiteral("] ") + title;
    view.setTitle(title);
}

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
    painter->setRenderHints(QPainter::RenderHints(~int(hints)), false);
    painter->setRenderHints(hints, true);
}

void ObjectNode::keyReleaseEvent(QKeyEvent* event)
{
    keyRegistry.handleEvent(*event);
    if (!event->isAccepted())
        QGraphicsObject::keyReleaseEvent(event);
}

void ObjectNode::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsObject::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A drag moves the items at once; the move becomes one undo step here.
    QList<QPointer<ObjectNode>> nodes;
    getSelectedNodes(nodes);
    if (!nodes.contains(QPointer<ObjectNode>(this)))
        nodes.append(this);
    addNodesPositionUndoCommand(nodes, QStringLiteral("mouseReleaseEvent"));
}

void ObjectNode::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && editor)
        emit editor->nodeDoubleClicked(object);
    QGraphicsObject::mouseDoubleClickEvent(event);
}
