#pragma once

#include "stagepane_export.h"

#include <QColor>
#include <QGraphicsItem>
#include <QRectF>
#include <QSharedPointer>

#include <functional>

class BaseObject;
class QObject;
class WidgetLayoutDesigner;

// The outline of one object of a screen's widget tree on the layout canvas.
// It holds no model data: it follows the object's rectangle (the one the
// running program reports for a widget instance, the geometry properties
// otherwise), stacks by the object's "_z" and takes part in the scene's
// selection. Every item sits at (0, 0) and draws in scene coordinates, so
// re-parenting an item never moves it.
class STAGEPANE_EXPORT WidgetView : public QGraphicsItem
{
public:
    WidgetView(QSharedPointer<BaseObject> widget, WidgetLayoutDesigner* designer);
    ~WidgetView() override;

    QSharedPointer<BaseObject> getWidget() const { return widget; }

    // The object's rectangle in scene coordinates and whether its position
    // and its size could be determined.
    static QRectF getWidgetRect(QSharedPointer<BaseObject> widget, bool& positionKnown, bool& sizeKnown);
    // Calls `changed` whenever a property that getWidgetRect reads changes
    // (and once per such property at once); the watches live as long as
    // `context`.
    static void watchWidgetRect(QSharedPointer<BaseObject> widget, QObject* context, std::function<void()> changed);

    void updateBoundingRect();
    void setDropHighlight(bool on);
    bool isDropHighlighted() const { return dropHighlight; }
    bool isHiddenAsPage() const { return hiddenAsPage; }
    QColor getOutlineColor() const { return outlineColor; }
    Qt::PenStyle getOutlineStyle() const { return outlineStyle; }

    static const QColor widgetDepthColors[3];

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void setupPropertiesWatch();
    void setupResizeHandles();
    bool isContainer() const;
    void applyZ(bool selected);

    QSharedPointer<BaseObject> widget;
    WidgetLayoutDesigner* designer;
    QObject* watchContext;
    QRectF widgetRect;
    bool dropHighlight;
    QColor outlineColor;
    Qt::PenStyle outlineStyle;
    bool hiddenAsPage;
};
