#pragma once

#include "flowpane_export.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTextOption>

#include <memory>

class QFontMetricsF;

class QGraphicsDropShadowEffect;
class QHelpEvent;
class QPainter;

namespace logicEditor {
namespace objectNode {

class ObjectNodeModel;

// Drawing element to the least level of detail at which it is drawn. An
// absent key reads as 0 (always drawn).
FLOWPANE_EXPORT QHash<int, double>& detailThresholds();
// Shadow colours: "BCS" while selected, "BC" otherwise.
FLOWPANE_EXPORT const QHash<QString, QColor>& colorRoles();

// How one node looks: rectangle, title, colours, selection state, z order,
// and the painting of its body, title band and pins.
class FLOWPANE_EXPORT ObjectNodeView : public QObject
{
    Q_OBJECT

public:
    enum DetailKey {
        DetailTitle = 1,
        DetailValues = 10,
        DetailLabels = 11,
        DetailDotRing = 22,
        DetailSideShade = 23,
    };

    ObjectNodeView();
    ~ObjectNodeView() override;

    bool setRect(const QRect& rect);
    QRect getRect() const { return rect; }
    void setTitle(const QString& title);
    QString getTitle() const { return title; }
    bool setColor(const QColor& color);
    QColor getColor() const { return titleColor; }
    void setBackground(const QColor& color);
    QColor getBackground() const { return background; }
    bool setSelected(bool selected);
    bool isSelected() const { return selected; }
    QColor getShadowColor() const { return shadowColor; }
    void setShadowEffect(QGraphicsDropShadowEffect* effect);
    bool setLevelOfDetail(double lod);
    double getLevelOfDetail() const { return levelOfDetail; }
    void getZOrderLimits(bool& canRaise, bool& canLower) const;
    void changeZOrder(bool up, const int* value = nullptr);
    int getZOrderPercent() const;
    double getZOrder() const { return zOrder; }
    double getZValue() const;
    QRectF getTitleRect() const { return titleRect; }
    // The colour of the pins' value texts.
    QColor valueTextColor() const;

    void paintBackground(QPainter* painter);
    void paintTitle(QPainter* painter);
    void paintInterfaces(QPainter* painter, const ObjectNodeModel& model);
    void helpEvent(QHelpEvent* event, const QPointF& position, const ObjectNodeModel& model);

    // The tooltip text for a node-local position, as helpEvent would show it;
    // empty where nothing is shown.
    QString toolTipAt(const QPointF& position, const ObjectNodeModel& model) const;

signals:
    void sigChanged();

private:
    void updateGradient();
    void paintText(const QString& text, const QRectF& rect, QPainter* painter, const QColor& color, double scale,
        Qt::TextElideMode elide, const QTextOption& option);
    void paintConnector(QPainter* painter, const QPointF& center, int style, const QColor& color, bool connected);
    QString nodeToolTip(const ObjectNodeModel& model) const;
    const QFontMetricsF& titleMetrics() const;
    const QFontMetricsF& pinMetrics() const;

    QRect rect;
    // 1 while not selected (from the start, so a node never clicked stacks
    // with the others and above the guides), 2 while selected.
    double zLift = 1;
    double zOrder = 0;
    double levelOfDetail = 1.0;
    bool selected = false;
    QFont font;
    QColor textColor;
    QPalette palette;
    QLinearGradient gradient;
    QColor background;
    QColor shadowColor;
    QGraphicsDropShadowEffect* shadowEffect = nullptr;
    QString title;
    QColor titleColor;
    QColor titleBorderColor;
    QRectF titleRect;
    mutable std::unique_ptr<QFontMetricsF> titleFontMetrics;
    mutable std::unique_ptr<QFontMetricsF> pinFontMetrics;
};

} // namespace objectNode
} // namespace logicEditor
