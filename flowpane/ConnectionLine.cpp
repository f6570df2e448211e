/*
 * Keeps a drawn wire in step with a Connection in the document. The connection's two ids lead
 * through the editor's UuidLookup to objects and on to their nodes, whose pins give the end
 * points, colours and connection type. recalculateRenderPoints does this work, first at
 * construction and again from deferredCheck if a node was missing then. The drawing stays with
 * ConnectionLineRender, which reads the points, type and lineColor set here.
 */
#include "ConnectionLine.h"

#include "LogicEditor.h"
#include "ObjectNode.h"

#include <BaseObject.h>
#include <Connection.h>
#include <UuidLookup.h>

#include <QTimer>
#include <QtDebug>

#include <cmath>

namespace {

QSharedPointer<BaseObject> lookUp(const LogicEditor* editor, const QUuid& uuid)
{
    const UuidLookup* lookup = editor ? editor->getUuidLookup() : nullptr;
    return lookup ? lookup->get(uuid) : QSharedPointer<BaseObject>();
}

ObjectNode* nodeOf(LogicEditor* editor, const QSharedPointer<BaseObject>& object)
{
    return object && editor ? editor->getNode(object) : nullptr;
}

} // namespace

ConnectionLine::ConnectionLine(QSharedPointer<Connection> connection, LogicEditor* editor, QGraphicsItem* parent)
    : ConnectionLineRender(parent)
    , editor(editor)
    , connection(connection)
{
    setFlags(ItemIsSelectable | ItemSendsGeometryChanges);
    lookUpNodes();
    lineColor = editor ? editor->palette().color(QPalette::Text) : QColor(Qt::black);
    if ((!sourceNode || !targetNode) && editor) {
        // The nodes may still be on their way, so the check waits for the event loop. The editor
        // as context cancels it if the editor is destroyed first, and the lambda holds the
        // connection rather than this line, which may be gone by then.
        QTimer::singleShot(0, editor, [editor, connection]() { deferredCheck(editor, connection); });
    }
    ConnectionLine::InitialiseItemChangeEventHandle();
    recalculateRenderPoints(true);
}

ConnectionLine::~ConnectionLine()
{
    // A QPointer reads null once its node is destroyed, and letGo clears both ends, so only nodes
    // still attached are told.
    if (sourceNode)
        sourceNode->removeConnectionLine(this);
    if (targetNode)
        targetNode->removeConnectionLine(this);
}

void ConnectionLine::letGo()
{
    sourceNode.clear();
    targetNode.clear();
}

void ConnectionLine::lookUpNodes()
{
    sourceNode = nodeOf(editor, lookUp(editor, connection->getSourceObject()));
    targetNode = nodeOf(editor, lookUp(editor, connection->getTargetObject()));
}

void ConnectionLine::deferredCheck(LogicEditor* editor, QSharedPointer<Connection> connection)
{
    const auto source = lookUp(editor, connection->getSourceObject());
    const auto target = lookUp(editor, connection->getTargetObject());
    if (nodeOf(editor, source) && nodeOf(editor, target)) {
        if (ConnectionLine* line = editor->getConnectionLine(connection))
            line->recalculateRenderPoints(false);
        return;
    }
    connection->log(ErrorType(0),
        QStringLiteral("Connection missing source '") + (source ? source->getName() : QString())
            + QStringLiteral("' or target '") + (target ? target->getName() : QString()) + QStringLiteral("'"));
}

void ConnectionLine::recalculateRenderPoints(bool force)
{
    // Looked up on every call, since a node may have appeared or gone since the last one.
    lookUpNodes();
    if (!sourceNode || !targetNode)
        return;
    // A wire shows only while both its nodes do, also when it comes (undo,
    // paste) while one of them is hidden.
    const bool shown = sourceNode->isVisible() && targetNode->isVisible();
    if (isVisible() != shown)
        setVisible(shown);

    QPointF p1;
    QPointF p2;
    QColor c1;
    QColor c2;
    Connection::InterfaceType k1 = Connection::InterfaceNone;
    Connection::InterfaceType k2 = Connection::InterfaceNone;
    const bool foundSource = sourceNode->findConnection(connection->getSourceConnector(), p1, k1, c1, true);
    const bool foundTarget = targetNode->findConnection(connection->getTargetConnector(), p2, k2, c2, false);

    connectionType = Connection::getConnectionFromInterface(k1, k2);
    // Showing a document must not change it behind the user's back: the
    // stored type is brought in line with the pins only when both pins are
    // there, the type they give is a real one and it differs.
    if (foundSource && foundTarget && connectionType != Connection::InvalidConnection
        && connection->getConnectionType() != connectionType) {
        qInfo().noquote() << QStringLiteral("Connection type of '%1' corrected to %2.")
                                 .arg(connection->getName())
                                 .arg(int(connectionType));
        connection->setConnectionType(connectionType);
    }

    // Pin positions are relative to their node: a pin at (120, 30) on a node at (200, 50) ends the
    // wire at (320, 80).
    p1 += sourceNode->pos();
    p2 += targetNode->pos();
    // The source pin's colour wins unless it is exactly this grey; then the target pin's is used.
    const QColor color = c1 == QColor(96, 96, 96, 255) ? c2 : c1;

    const auto same = [](const QPointF& a, const QPointF& b) {
        return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
    };
    // An unmoved wire keeps its cached paths and its registration with the nodes; only a colour
    // change is repainted.
    if (!force && same(p1, fromPoint) && same(p2, toPoint)) {
        if (color != baseColor) {
            baseColor = color;
            update();
        }
        return;
    }

    sourceNode->removeConnectionLine(this);
    targetNode->removeConnectionLine(this);
    // Must come before the points change, because boundingRect is computed from them and the scene
    // needs the old area.
    prepareGeometryChange();
    fromPoint = p1;
    toPoint = p2;
    pointsChanged();
    baseColor = color;
    update();
    // Registering again after the removal above gives the nodes the new ends, rounded to whole
    // units: 320.6 becomes 321.
    sourceNode->addConnectionLine(this, p1.toPoint());
    targetNode->addConnectionLine(this, p2.toPoint());
}

void ConnectionLine::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (isSelected()) {
        // Both branches set lineColor on every paint, so a colour given through setColor does not
        // last on this class.
        baseColor.setAlphaF(1.0);
        lineColor = baseColor.lighter(150);
    } else {
        const bool endSelected = (sourceNode && sourceNode->isSelected()) || (targetNode && targetNode->isSelected());
        baseColor.setAlphaF(endSelected ? 1.0 : double(0.518f));
        lineColor = baseColor;
    }
    ConnectionLineRender::paint(painter, option, widget);
}

void ConnectionLine::InitialiseItemChangeEventHandle()
{
    itemChangeRegistry.registerID(ItemSelectedHasChanged, [this](const int&, const QVariant& value) {
        setZValue(value.toBool() ? 4 : 3);
        return value;
    });
    // While the wire is in a scene, a request to show it is granted only if both end nodes are
    // visible, so setVisible(true) from elsewhere cannot reveal a wire to a hidden node. Hiding
    // goes through as asked.
    itemChangeRegistry.registerID(ItemVisibleChange, [this](const int&, const QVariant& value) {
        if (!value.toBool())
            return value;
        return QVariant(sourceNode && targetNode && sourceNode->isVisible() && targetNode->isVisible());
    });
}

QVariant ConnectionLine::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (!scene())
        return value;
    const QVariant result = itemChangeRegistry.handleID(int(change), value);
    if (result.isValid())
        return result;
    return ConnectionLineRender::itemChange(change, value);
}
