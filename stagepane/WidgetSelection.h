#pragma once

#include "ResizeHandle.h"
#include "stagepane_export.h"

#include <QGraphicsItem>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSharedPointer>

class BaseObject;
class QObject;
class WidgetLayoutDesigner;
class WidgetView;

// The frame around the widgets selected in one designer, with eight resize
// handles. Dragging a handle moves edges, dragging the frame moves the
// widgets (with Shift: into another container); values are written live and
// the gesture is recorded as one undo step at the release (or when the drag
// loses the mouse). A right click during a drag puts everything back.
class STAGEPANE_EXPORT WidgetSelection : public QGraphicsItem
{
public:
    explicit WidgetSelection(WidgetLayoutDesigner* designer);
    ~WidgetSelection() override;

    void updateBoundingRect();
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void setLessOpacity(bool less);

    void beginResize();
    void resizeByHandle(ResizeHandle::HandlePos pos, QPointF delta);
    void resizeByMove(QPointF delta);
    static double clampProperty(QSharedPointer<BaseObject> widget, const QString& name, double value);
    void abortResize();
    void endResize();

    const QSet<QSharedPointer<BaseObject>>& getSelectedWidgets() const { return selectedWidgets; }
    const QMap<QSharedPointer<BaseObject>, QRectF>& getStartRects() const { return startRects; }
    ResizeHandle* getHandle(int pos) const { return handles[pos]; }
    bool isMoving() const { return moving; }
    // A widget's rectangle in its own property values.
    static QRectF propertyRect(const QSharedPointer<BaseObject>& widget);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    // A drag that loses the mouse before its release ends as a release
    // without Shift would: one step, nothing left half done.
    bool sceneEvent(QEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void replaceSelection(const QSet<QSharedPointer<BaseObject>>& widgets);
    void moveIntoContainer(const QPoint& viewPos);
    void selectTopmostAt(const QPointF& scenePos);
    WidgetView* topmostViewAt(const QPointF& scenePos) const;

    WidgetLayoutDesigner* designer;
    QObject* watchContext;
    QSet<QSharedPointer<BaseObject>> selectedWidgets;
    QRectF selectionRect;
    bool moving;
    // The pointer left the press position during the current frame drag.
    bool moved;
    QPointF pressScenePos;
    QMap<QSharedPointer<BaseObject>, QRectF> startRects;
    ResizeHandle* handles[8];
};
