#pragma once

#include "flowpane_export.h"

#include <Connection.h>

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>

// Draws a wire between two scene points: a cubic curve that leaves and
// arrives horizontally, with end markers shaped by the connection's style.
class FLOWPANE_EXPORT ConnectionLineRender : public QGraphicsItem
{
public:
    explicit ConnectionLineRender(QGraphicsItem* parent = nullptr);
    ~ConnectionLineRender() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF& point) const override;
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The area that takes clicks: the curve widened, minus small discs at
    // the ends so a click there reaches the pin below.
    QPainterPath hitShape() const;

    void setColor(const QColor& color) { lineColor = color; }
    QColor getColor() const { return lineColor; }
    void setPoints(const QPointF& from, const QPointF& to);
    void setToPoint(const QPointF& to);
    void setReverse(bool value) { reverse = value; }
    void setType(Connection::ConnectionType type) { connectionType = type; }
    Connection::ConnectionType getType() const { return connectionType; }
    QPointF getFromPoint() const { return fromPoint; }
    QPointF getToPoint() const { return toPoint; }

protected:
    QPainterPath curve() const;
    // The paths are made once per position: the scene asks for the shape on
    // every paint (the line clips to it) and on every hit test.
    void pointsChanged();

    Connection::ConnectionType connectionType = Connection::InvalidConnection;
    QPointF fromPoint;
    QPointF toPoint;
    QColor lineColor;
    bool reverse = false;

private:
    mutable QPainterPath cachedShape;
    mutable QPainterPath cachedHitShape;
    mutable QPainterPath cachedCurve;
};
