/*
 * Paints a node and composes its tool tips, from a small set of stored looks: rectangle, colours,
 * selection, stacking and level of detail. Setters such as setRect and setSelected store a value,
 * rebuild the body gradient derived from it and then signal the change, so listeners see a
 * consistent state. The pins are not kept here; the model is passed in with each call that needs
 * it. The level of detail has to be set before painting or asking for a tool tip, since both
 * compare it with a shared table of thresholds to decide what is shown.
 */
#include "ObjectNodeView.h"

#include "ObjectNodeModel.h"

#include <BaseObject.h>
#include <Connection.h>
#include <MetaFunction.h>
#include <MetaObject.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace logicEditor {
namespace objectNode {

// The lowest level of detail at which each part is drawn. At 0.4, for example, titles, dot rings
// and side shades appear, but labels and values do not. The table is shared by all views and
// handed out for writing, so a change affects every node at its next paint.
QHash<int, double>& detailThresholds()
{
    static QHash<int, double> table{
        {ObjectNodeView::DetailTitle, 0.25},
        {ObjectNodeView::DetailValues, 1.0},
        {ObjectNodeView::DetailLabels, 0.5},
        {ObjectNodeView::DetailDotRing, double(0.33f)},
        {ObjectNodeView::DetailSideShade, 0.25},
    };
    return table;
}

const QHash<QString, QColor>& colorRoles()
{
    static const QHash<QString, QColor> roles{
        {QStringLiteral("BCS"), QColor(Qt::white)}, {QStringLiteral("BC"), QColor(Qt::black)}};
    return roles;
}

namespace {

// A key missing from the table is inserted with 0, which means the part is drawn at any level that
// is not negative.
double threshold(int key)
{
    return detailThresholds()[key];
}

const QBrush& shadeBrush(bool odd)
{
    static const QBrush even(QColor(0, 0, 0, 40));
    static const QBrush oddBrush(QColor(0, 0, 0, 80));
    return odd ? oddBrush : even;
}

} // namespace

ObjectNodeView::ObjectNodeView()
    : rect(0, 0, 200, 100)
    , font(QApplication::font())
    , palette(QGuiApplication::palette())
{
    font.setPointSizeF(8.25);
    font.setWeight(75);
    textColor = palette.color(QPalette::WindowText);
    background = palette.color(QPalette::Window).lighter(150);
    titleColor = palette.color(QPalette::Highlight);
    titleColor.setAlpha(210);
    titleBorderColor = palette.color(QPalette::Highlight).darker(200);
    titleBorderColor.setAlpha(180);
    // Comes last, since the gradient is computed from the rectangle and the background set above.
    updateGradient();
}

ObjectNodeView::~ObjectNodeView() = default;

// Must run after every change of the rectangle, the background or the selection, which are its
// inputs. Selected nodes become translucent, with alpha 172 instead of 255, and this also replaces
// whatever alpha the background had.
void ObjectNodeView::updateGradient()
{
    const int alpha = selected ? 172 : 255;
    QColor c0 = background;
    QColor c1 = c0.darker(150);
    QColor c2 = c1.darker(150);
    c0.setAlpha(alpha);
    c1.setAlpha(alpha);
    c2.setAlpha(alpha);
    background.setAlpha(alpha);
    const int x = rect.width() / 2;
    // Both ends share one x, so the colours change only from top to bottom.
    gradient = QLinearGradient(x, rect.top(), x, rect.top() + rect.height());
    // Gives the dark rim a depth of about 2.5 units: a height of 100 yields 0.025. The limits
    // matter at the extremes: a height of 5 would yield 0.5 and is held at 0.3, which keeps the
    // stop at s before the one at 1 - s. A height of 0 takes 0.3 without dividing.
    float s = rect.height() != 0 ? 2.5f / float(rect.height()) : 0.3f;
    s = std::min(0.3f, std::max(0.01f, s));
    gradient.setColorAt(0, c2);
    gradient.setColorAt(s, c0);
    gradient.setColorAt(1 - s, c1);
    gradient.setColorAt(1, c2);
}

bool ObjectNodeView::setRect(const QRect& value)
{
    if (value == rect)
        return false;
    rect = value;
    updateGradient();
    // The title strip depends on the width alone: a node 200 wide gets a title from x 7, 186 wide.
    // It is updated before the signal, as painting and tool tips both rely on it.
    titleRect = QRectF(7, 3, float(rect.width() - 14), 12);
    emit sigChanged();
    return true;
}

void ObjectNodeView::setTitle(const QString& value)
{
    if (value == title)
        return;
    title = value;
    emit sigChanged();
}

bool ObjectNodeView::setColor(const QColor& given)
{
    // A node without a colour of its own (its type is missing, say) keeps
    // the palette's colours rather than turning black and unreadable.
    const QColor color = given.isValid() ? given : palette.color(QPalette::Highlight);
    if (color == titleColor)
        return false;
    titleColor = color;
    titleColor.setAlpha(210);
    titleBorderColor = color.darker(200);
    titleBorderColor.setAlpha(180);
    emit sigChanged();
    return true;
}

// An invalid colour brings back the palette's default. The given alpha is not kept, as
// updateGradient sets it by selection.
void ObjectNodeView::setBackground(const QColor& color)
{
    background = color.isValid() ? color : palette.color(QPalette::Window).lighter(150);
    updateGradient();
    emit sigChanged();
}

bool ObjectNodeView::setSelected(bool value)
{
    if (value == selected)
        return false;
    selected = value;
    shadowColor = colorRoles().value(selected ? QStringLiteral("BCS") : QStringLiteral("BC"));
    // The stacking offset within a group is at most 0.1, so a selected node, at 2 or above, lies
    // over every unselected one, at 1.1 or below.
    zLift = selected ? 2 : 1;
    updateGradient();
    // The effect is optional. The colour is also stored, so that an effect attached later starts
    // with the right one.
    if (shadowEffect) {
        shadowEffect->setColor(shadowColor);
        shadowEffect->setEnabled(selected);
    }
    emit sigChanged();
    return true;
}

// Stores the effect and brings it in line with the current selection; setSelected keeps it so
// afterwards. Null detaches it, and no signal is sent then.
void ObjectNodeView::setShadowEffect(QGraphicsDropShadowEffect* effect)
{
    shadowEffect = effect;
    if (!effect)
        return;
    effect->setBlurRadius(6.0);
    effect->setOffset(0, 0);
    effect->setColor(shadowColor);
    // Blurring a shadow for every node on every paint costs more than the
    // rest of the node together; the shadow is drawn where it tells
    // something, around the selected nodes.
    effect->setEnabled(selected);
    emit sigChanged();
}

// Sends no signal; the return value alone tells the caller whether the level changed.
bool ObjectNodeView::setLevelOfDetail(double lod)
{
    if (lod == levelOfDetail)
        return false;
    levelOfDetail = lod;
    return true;
}

// Tells which direction still has room, using the same bounds as changeZOrder. The upper bound is
// written in single precision in both places, so that a value clamped to it compares as equal and
// cannot be raised further.
void ObjectNodeView::getZOrderLimits(bool& canRaise, bool& canLower) const
{
    canRaise = zOrder < double(0.1f);
    canLower = zOrder > 0;
}

// Moves the node one step of 0.001 up or down within 0 to 0.1. With a value, the step starts from
// that many thousandths instead of the current order: 42 going up gives 0.043, and 1042 gives the
// same because of the remainder. At the bound in the asked direction nothing happens, even with a
// value.
void ObjectNodeView::changeZOrder(bool up, const int* value)
{
    if ((up && zOrder >= double(0.1f)) || (!up && zOrder <= 0))
        return;
    double base = value ? double(float(*value % 1000) * 0.001f) : zOrder;
    double next = up ? base + double(0.001f) : base - double(0.001f);
    next = std::min(double(0.1f), std::max(0.0, next));
    if (next != zOrder) {
        zOrder = next;
        emit sigChanged();
    }
}

// Returns thousandths, the unit that changeZOrder takes: 0.043 gives 43, and the full range is 0
// to 100.
int ObjectNodeView::getZOrderPercent() const
{
    // Single-precision steps leave the stored value a hair off the menu's
    // integer either way; the nearest integer is the one meant.
    return qRound(zOrder * 1000);
}

// The whole part separates selected from unselected nodes, the fraction orders nodes within each
// group: order 0.043 gives 2.043 when selected and 1.043 when not.
double ObjectNodeView::getZValue() const
{
    return zOrder + zLift;
}

// Sets only the brush; the outline is drawn with the pen the painter already has.
void ObjectNodeView::paintBackground(QPainter* painter)
{
    painter->save();
    painter->setBrush(gradient);
    painter->drawRect(rect);
    painter->restore();
}

void ObjectNodeView::paintTitle(QPainter* painter)
{
    // The band is slightly larger than the text area, by 1 at each side and 2 below, so that
    // letters do not touch its border.
    const QRectF band = titleRect.adjusted(-1, 0, 1, 2);
    painter->save();
    painter->setPen(QPen(titleBorderColor, 1.5));
    painter->setBrush(titleColor);
    painter->drawRoundedRect(band, 3, 3, Qt::AbsoluteSize);
    // The coloured band is drawn at any zoom, so nodes remain distinguishable by colour when the
    // text would be too small to read.
    if (levelOfDetail >= threshold(DetailTitle)) {
        painter->setFont(font);
        painter->setPen(textColor);
        const QString text = titleMetrics().elidedText(title, Qt::ElideRight, int(titleRect.width()));
        painter->drawText(titleRect, Qt::AlignCenter, text);
    }
    painter->restore();
}

// Shortens the text to the width of the area before drawing it; an empty text costs nothing.
void ObjectNodeView::paintText(const QString& text, const QRectF& area, QPainter* painter, const QColor& color,
    double scale, Qt::TextElideMode elide, const QTextOption& option)
{
    if (text.isEmpty())
        return;
    painter->save();
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * scale);
    // The exact comparison works because callers pass the same literal 0.9 for which pinMetrics is
    // built. Another scale still draws correctly, but builds its metrics on each call, which is
    // slow for many pins.
    const QString elided = (scale == 0.9 ? pinMetrics() : QFontMetricsF(scaled))
                               .elidedText(text, elide, int(area.width()), Qt::TextSingleLine);
    painter->setPen(color);
    painter->setFont(scaled);
    painter->drawText(area, elided, option);
    painter->restore();
}

// Draws the dot as a single point with ever thinner pens on top of each other, so the pen's cap
// gives the shape: a circle for OutputInput, a square otherwise, and a square turned to a diamond
// for WriterVariable. The widths 14, 10, 8 and 6 make the border, the colour, a dark hole and,
// when a wire ends here, a filled core.
void ObjectNodeView::paintConnector(
    QPainter* painter, const QPointF& center, int style, const QColor& color, bool connected)
{
    const Qt::PenCapStyle cap = style == Connection::OutputInput ? Qt::RoundCap : Qt::SquareCap;
    QPen pen(QBrush(palette.color(QPalette::Window).darker(150)), 14, Qt::SolidLine, cap, Qt::BevelJoin);
    painter->save();
    // The origin moves to the dot first, so that the rotation and scaling below turn it in place.
    painter->translate(center);
    if (style == Connection::WriterVariable) {
        painter->rotate(45);
        painter->setTransform(QTransform::fromScale(0.8f, 0.8f), true);
    }
    painter->setPen(pen);
    painter->drawPoint(QPointF(0, 0));
    pen.setBrush(color);
    pen.setWidthF(10);
    painter->setPen(pen);
    painter->drawPoint(QPointF(0, 0));
    // When zoomed out the hole is left out: the dot is then plain colour and does not show whether
    // it is connected.
    if (levelOfDetail >= threshold(DetailDotRing)) {
        pen.setBrush(palette.color(QPalette::Window).darker(200));
        pen.setWidthF(8);
        painter->setPen(pen);
        painter->drawPoint(QPointF(0, 0));
        if (connected) {
            pen.setBrush(color);
            pen.setWidthF(6);
            painter->setPen(pen);
            painter->drawPoint(QPointF(0, 0));
        }
    }
    painter->restore();
}

// Paints in two passes, all row shades first and then dots and texts, so that no shade covers a
// neighbour's dot. A pin with neither side active is skipped in both.
void ObjectNodeView::paintInterfaces(QPainter* painter, const ObjectNodeModel& model)
{
    const QList<InterfaceInfo>& pins = model.interfaceList();

    painter->save();
    painter->setPen(Qt::NoPen);
    int n = 0;
    for (const InterfaceInfo& pin : pins) {
        const InterfaceGeometry& g = pin.geometry;
        if (!g.leftActive && !g.rightActive)
            continue;
        const QRectF row = g.rowRect.adjusted(2, 0, -2, 0);
        // A row that belongs to one pin alone gets a plain shade across its width. Only these rows
        // are counted, so the alternation of light and dark is not upset by half rows between
        // them.
        if (g.leftActive && (g.rightActive || !g.compact)) {
            painter->fillRect(row, shadeBrush(n % 2 == 1));
            ++n;
        } else if (levelOfDetail >= threshold(DetailSideShade)) {
            const qreal edge = g.leftActive ? g.rowRect.left() : g.rowRect.right();
            // The fill covers the whole row, but before its start at the centre the gradient stays
            // transparent, so only the pin's own half darkens toward its edge. A second pin can
            // use the other half.
            QLinearGradient side(g.rowRect.center().x(), 0, edge, 0);
            side.setColorAt(0, QColor(0, 0, 0, 0));
            side.setColorAt(0.9, QColor(0, 0, 0, 20));
            side.setColorAt(1.0, QColor(0, 0, 0, 30));
            painter->fillRect(row, side);
        }
    }
    painter->restore();

    const QColor text = palette.color(QPalette::Text);
    const QColor valueColor = valueTextColor();
    const bool labels = levelOfDetail >= threshold(DetailLabels);
    for (const InterfaceInfo& pin : pins) {
        const InterfaceGeometry& g = pin.geometry;
        if (!g.leftActive && !g.rightActive)
            continue;
        const auto kind = static_cast<Connection::InterfaceType>(pin.interfaceType);
        // Decides which side carries the label, so that a pin active on both sides is not labelled
        // twice.
        const bool majorRight = Connection::isMajorRight(kind);
        if (g.leftActive && g.leftStyle != 0) {
            const QPointF center = g.dotCenter(false);
            // The model keeps connected points as whole coordinates, hence the rounding of the
            // centre.
            paintConnector(painter, center, g.leftStyle, pin.color, model.isConnectedPoint(center.toPoint()));
            if (labels && !majorRight) {
                QString label = pin.label;
                // A compact row has no separate place for a value, so the value stands in for the
                // label; without a value the label stays.
                if (g.compact) {
                    const QString value = model.connectorValueText(pin.name);
                    if (!value.isEmpty())
                        label = value;
                }
                paintText(label, g.textRect(false), painter, text, 0.9, Qt::ElideRight,
                    QTextOption(Qt::AlignLeft | Qt::AlignVCenter));
            }
        }
        if (g.rightActive && g.rightStyle != 0) {
            const QPointF center = g.dotCenter(true);
            paintConnector(painter, center, g.rightStyle, pin.color, model.isConnectedPoint(center.toPoint()));
            // A variable that cannot be connected on the left has its label next to its right dot.
            const bool variableOnlyRight = kind == Connection::InterfaceVariable && !pin.leftConnectable;
            if (labels && (variableOnlyRight || majorRight))
                paintText(pin.label, g.textRect(true), painter, text, 0.9, Qt::ElideMiddle,
                    QTextOption(Qt::AlignRight | Qt::AlignVCenter));
        }
        // Only a row the pin has to itself shows the value on the right, the same condition as for
        // the full shade. Between the label and value thresholds, 0.5 and 1.0 by default, labels
        // stand alone.
        if (levelOfDetail >= threshold(DetailValues) && g.leftActive && (g.rightActive || !g.compact)) {
            const QString value = model.connectorValueText(pin.name);
            if (!value.isEmpty())
                paintText(value, g.textRect(true), painter, valueColor, 0.9, Qt::ElideMiddle,
                    QTextOption(Qt::AlignRight | Qt::AlignVCenter));
        }
    }
}

QColor ObjectNodeView::valueTextColor() const
{
    // A shade of the text colour toward the body, so that a value reads as
    // one beside the labels, never so far that it cannot be read: on a dark
    // palette a darker text colour would be grey on grey.
    const QColor text = palette.color(QPalette::Text);
    const qreal toward = 0.1;
    // Each channel goes a tenth of the way: black text on a white body gives 0.1 per channel. The
    // result is opaque, whatever alpha the background has.
    return QColor::fromRgbF(text.redF() + (background.redF() - text.redF()) * toward,
        text.greenF() + (background.greenF() - text.greenF()) * toward,
        text.blueF() + (background.blueF() - text.blueF()) * toward);
}

// Built at first use and kept, since measuring fonts for every node on every paint is costly. It
// holds only as long as the font stays the same; the same goes for pinMetrics.
const QFontMetricsF& ObjectNodeView::titleMetrics() const
{
    if (!titleFontMetrics)
        titleFontMetrics.reset(new QFontMetricsF(font));
    return *titleFontMetrics;
}

const QFontMetricsF& ObjectNodeView::pinMetrics() const
{
    if (!pinFontMetrics) {
        QFont scaled = font;
        // This factor must equal the one paintText checks for, or texts would be shortened by the
        // wrong width.
        scaled.setPointSizeF(font.pointSizeF() * 0.9);
        pinFontMetrics.reset(new QFontMetricsF(scaled));
    }
    return *pinFontMetrics;
}

// A function reads like its declaration, for example "int add(int a, int b)"; any other object
// reads as type and name. The type's description follows on a new line, and trimming removes that
// line break when the description is empty.
QString ObjectNodeView::nodeToolTip(const ObjectNodeModel& model) const
{
    const auto object = model.getObject();
    if (!object)
        return QString();
    const auto type = object->getSafeType();
    QString text;
    if (auto function = type.dynamicCast<const MetaFunction>()) {
        QStringList parameters;
        for (const QString& parameter : function->parameters)
            parameters << function->properties.value(parameter).type + QLatin1Char(' ') + parameter;
        text = function->returnType + QLatin1Char(' ') + object->getTypeName() + QLatin1Char('(')
            + parameters.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else {
        text = object->getTypeName() + QStringLiteral(" : ") + object->getName();
    }
    return (text + QLatin1Char('\n') + type->description).trimmed();
}

// A pin under the cursor takes precedence over the title. Over a pin but beside its dots there is
// no tip at all; if both dots are hit, the left one wins.
QString ObjectNodeView::toolTipAt(const QPointF& position, const ObjectNodeModel& model) const
{
    InterfaceInfo pin;
    if (levelOfDetail > threshold(DetailLabels) && model.interfaceAt(position, pin)) {
        bool onLeft = false;
        bool onRight = false;
        pin.geometry.hitDots(position, onLeft, onRight);
        const QString type = model.connectorTypeText(pin.name);
        if (onLeft)
            return (
                type + QStringLiteral(" : ") + pin.label + QStringLiteral(" \n") + model.connectorDescription(pin.name))
                .trimmed();
        // The right dot tells the current value where there is one, the left dot the label and
        // description.
        if (onRight) {
            const QString value = model.connectorValueText(pin.name);
            return (type + QStringLiteral(" : ") + (value.isEmpty() ? pin.label : value)).trimmed();
        }
        return QString();
    }
    // When the title is too small to be drawn, the whole node shows the node's tip; otherwise only
    // the title does.
    if (levelOfDetail < threshold(DetailTitle) || titleRect.contains(position))
        return nodeToolTip(model);
    return QString();
}

// Takes the position in the node's coordinates for the lookup, while the tip is placed by the
// event's screen position. Without a text the event is not accepted. The tip is tied to no widget
// or area and disappears after 5 seconds at the latest.
void ObjectNodeView::helpEvent(QHelpEvent* event, const QPointF& position, const ObjectNodeModel& model)
{
    const QString text = toolTipAt(position, model);
    if (text.isEmpty())
        return;
    QToolTip::showText(event->globalPos(), text, nullptr, QRect(), 5000);
    event->accept();
}

} // namespace objectNode
} // namespace logicEditor
