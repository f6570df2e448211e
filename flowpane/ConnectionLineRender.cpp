/*
 * Turns two scene points into a wire and answers the scene's questions about its extent and hits.
 * The curve is built from fromPoint and toPoint, and the outline and the click area are strokes of
 * that curve; all three are cached. Code that changes a point has to call prepareGeometryChange
 * first and pointsChanged after, as setPoints and setToPoint do, or the old paths stay in use.
 */
#include "ConnectionLineRender.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

ConnectionLineRender::ConnectionLineRender(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setZValue(3);
}

ConnectionLineRender::~ConnectionLineRender() = default;

void ConnectionLineRender::pointsChanged()
{
    cachedShape = QPainterPath();
    cachedHitShape = QPainterPath();
    cachedCurve = QPainterPath();
}

QPainterPath ConnectionLineRender::curve() const
{
    if (cachedCurve.isEmpty()) {
        const QPointF& f = fromPoint;
        const QPointF& t = toPoint;
        QPainterPath path(f);
        // The control points sit a quarter and three quarters of the way across, at the end
        // heights: from (0, 0) to (100, 40) they are (25, 0) and (75, 40).
        path.cubicTo(QPointF(0.75 * f.x() + 0.25 * t.x(), f.y()), QPointF(0.25 * f.x() + 0.75 * t.x(), t.y()), t);
        cachedCurve = path;
    }
    return cachedCurve;
}

QRectF ConnectionLineRender::boundingRect() const
{
    // The control points keep the curve inside the rectangle of its two ends, so the margin of 6
    // only has to cover line width and end markers.
    return QRectF(std::min(fromPoint.x(), toPoint.x()) - 6, std::min(fromPoint.y(), toPoint.y()) - 6,
        std::abs(fromPoint.x() - toPoint.x()) + 12, std::abs(fromPoint.y() - toPoint.y()) + 12);
}

QPainterPath ConnectionLineRender::shape() const
{
    if (!cachedShape.isEmpty())
        return cachedShape;
    QPainterPathStroker stroker;
    stroker.setWidth(4);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::BevelJoin);
    QPainterPath path = stroker.createStroke(curve());
    path.addRect(QRectF(fromPoint.x() - 4.5, fromPoint.y() - 4.5, 9, 9));
    path.addRect(QRectF(toPoint.x() - 4.5, toPoint.y() - 4.5, 9, 9));
    cachedShape = path;
    return path;
}

QPainterPath ConnectionLineRender::hitShape() const
{
    if (!cachedHitShape.isEmpty())
        return cachedHitShape;
    QPainterPathStroker stroker;
    stroker.setWidth(8);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::BevelJoin);
    QPainterPath ends;
    ends.addEllipse(fromPoint, 3, 3);
    ends.addEllipse(toPoint, 3, 3);
    // On a level wire a click 3 above the middle hits, since half of 8 is 4; one 2 from an end
    // falls in the disc of radius 3 and misses.
    cachedHitShape = stroker.createStroke(curve()).subtracted(ends);
    return cachedHitShape;
}

bool ConnectionLineRender::contains(const QPointF& point) const
{
    return hitShape().contains(point);
}

bool ConnectionLineRender::collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode) const
{
    return hitShape().contains(path);
}

void ConnectionLineRender::setPoints(const QPointF& from, const QPointF& to)
{
    prepareGeometryChange();
    fromPoint = from;
    toPoint = to;
    pointsChanged();
    update();
}

void ConnectionLineRender::setToPoint(const QPointF& to)
{
    prepareGeometryChange();
    toPoint = to;
    pointsChanged();
    update();
}

namespace {

void drawMarker(QPainter* painter, const QPointF& at, Qt::PenCapStyle cap, bool turned, const QColor& color)
{
    // The marker stays solid even when the wire's own colour is faded.
    QColor opaque = color;
    opaque.setAlpha(255);
    painter->save();
    painter->translate(at);
    if (turned) {
        painter->rotate(45);
        painter->setTransform(QTransform::fromScale(0.8f, 0.8f), true);
    }
    // A point drawn with a wide pen takes the shape of the cap: a disc or square 6 across. Turned,
    // the square becomes a diamond with sides of 4.8, about 6.8 from corner to corner.
    painter->setPen(QPen(QBrush(opaque), 6, Qt::SolidLine, cap, Qt::BevelJoin));
    painter->drawPoint(QPointF(0, 0));
    painter->restore();
}

} // namespace

void ConnectionLineRender::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPainter::RenderHints hints = painter->renderHints();
    // At 0.125, the view's smallest zoom, nothing is drawn; markers appear from 0.5, and
    // antialiasing is switched on from 0.7.
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    if (lod > 2.0)
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    else if (lod >= double(0.7f))
        painter->setRenderHint(QPainter::Antialiasing);
    else if (lod <= 0.125)
        return;

    const Connection::ConnectionType style = Connection::getStyle(connectionType);
    if (lod >= 0.5) {
        // OutputInput gets two discs, OutputVariable a disc and then a diamond, WriterVariable two
        // diamonds, and other styles plain squares.
        const bool startRound = style == Connection::OutputInput || style == Connection::OutputVariable;
        const bool endRound = style == Connection::OutputInput;
        const bool startTurned = style == Connection::WriterVariable;
        const bool endTurned = style == Connection::WriterVariable || style == Connection::OutputVariable;
        drawMarker(
            painter, reverse ? toPoint : fromPoint, startRound ? Qt::RoundCap : Qt::SquareCap, startTurned, lineColor);
        drawMarker(
            painter, reverse ? fromPoint : toPoint, endRound ? Qt::RoundCap : Qt::SquareCap, endTurned, lineColor);
    }
    painter->setPen(QPen(QBrush(lineColor), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(curve());
    // setRenderHints changes only the bits it is given, so the first call clears what was off
    // before and the second sets what was on.
    painter->setRenderHints(QPainter::RenderHints(~int(hints)), false);
    painter->setRenderHints(hints, true);
}
