/*
 * Draws an object's rectangle as an outline and keeps it in step with the object through property
 * watches. setupPropertiesWatch drops earlier watches, picks the outline's style and colour, and
 * registers callbacks; those for geometry run through setupResizeHandles to updateBoundingRect and
 * the designer's wantUpdate. getWidgetRect turns properties into a rectangle plus two flags, and
 * updateBoundingRect keeps the last position or size where a flag is false. The callbacks are
 * bound to watchContext, which the destructor deletes. Stacking of non-containers goes through
 * applyZ, reached from the "_z" watch and from selection changes.
 */
#include "WidgetView.h"

#include "WidgetLayoutDesigner.h"

#include <BaseObject.h>
#include <BaseObjectSignals.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <MetaWidgetObject.h>
#include <WidgetObject.h>

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

namespace {

const QString kContainerType = QStringLiteral("_WidgetContainer");

// Null stands both for a missing type and for a type without that role, so callers test just the
// returned pointer.
const QString* roleName(const QSharedPointer<MetaObject const>& type, MetaProperty::PropertyRole role)
{
    return type ? type->findEditRole(role) : nullptr;
}

} // namespace

const QColor WidgetView::widgetDepthColors[3] = {QColor(30, 180, 255), QColor(180, 255, 30), QColor(255, 30, 180)};

WidgetView::WidgetView(QSharedPointer<BaseObject> widget, WidgetLayoutDesigner* designer)
    : QGraphicsItem(nullptr)
    , widget(widget)
    , designer(designer)
    , watchContext(new QObject())
    , widgetRect(0, 0, 50, 50)
    , dropHighlight(false)
    , outlineStyle(Qt::DashLine)
    , hiddenAsPage(false)
{
    setFlag(ItemIsSelectable, true);
    setFlag(ItemDoesntPropagateOpacityToChildren, true);
    // Children may lie outside this rectangle, so the scene must not assume that the parent's
    // shape encloses them.
    setFlag(ItemContainsChildrenInShape, false);
    // A redefined type may change the roles, limits and flags read here.
    if (const MetaLibrary* library = widget->getMetaLibrary()) {
        QObject::connect(library, &MetaLibrary::metaObjectChanged, watchContext,
            [this](const QString& name, QSharedPointer<MetaObject const>) {
                // The library reports redefinitions of other types too, so the name is compared
                // first. This connection has the library as its sender and therefore survives the
                // disconnects in setupPropertiesWatch.
                if (name == this->widget->getTypeName())
                    setupPropertiesWatch();
            });
    }
    setupPropertiesWatch();
    updateBoundingRect();
}

WidgetView::~WidgetView()
{
    // The callbacks capture this item, so they have to end with it; deleting their context object
    // disconnects them.
    delete watchContext;
}

QRectF WidgetView::getWidgetRect(QSharedPointer<BaseObject> widget, bool& positionKnown, bool& sizeKnown)
{
    positionKnown = false;
    sizeKnown = false;
    if (!widget)
        return QRectF(0, 0, 50, 50);
    if (widget.dynamicCast<WidgetObject>()) {
        const QString name = QStringLiteral("_widgetGlobalRect");
        // A default value means no rectangle has been reported yet, so both flags stay false and
        // the 50 by 50 rectangle is just a placeholder.
        if (widget->isPropertyDefault(name))
            return QRectF(0, 0, 50, 50);
        positionKnown = sizeKnown = true;
        return QRectF(widget->getProperty(name).toRect());
    }
    const auto type = widget->getSafeType();
    qreal x = 0, y = 0, w = 50, h = 50;
    const QString* px = roleName(type, MetaProperty::RoleX);
    const QString* py = roleName(type, MetaProperty::RoleY);
    const QString* pw = roleName(type, MetaProperty::RoleWidth);
    const QString* ph = roleName(type, MetaProperty::RoleHeight);
    const QString* px1 = roleName(type, MetaProperty::RoleX1);
    const QString* py1 = roleName(type, MetaProperty::RoleY1);
    if (px)
        x = widget->getProperty(*px).toReal();
    if (py)
        y = widget->getProperty(*py).toReal();
    // One coordinate alone does not count as a position: with an x role but no y role the flag is
    // false, and updateBoundingRect keeps the old top left corner.
    positionKnown = px && py;
    bool widthKnown = true, heightKnown = true;
    // A width role wins over the far edge. Without one the width is the difference of the edges: x
    // = 10 and x1 = 110 give 100. The far edge is of no use without an x role, and the width then
    // counts as unknown.
    if (pw)
        w = widget->getProperty(*pw).toReal();
    else if (px && px1)
        w = widget->getProperty(*px1).toReal() - x;
    else
        widthKnown = false;
    if (ph)
        h = widget->getProperty(*ph).toReal();
    else if (py && py1)
        h = widget->getProperty(*py1).toReal() - y;
    else
        heightKnown = false;
    sizeKnown = widthKnown && heightKnown;
    return QRectF(x, y, w, h);
}

void WidgetView::watchWidgetRect(QSharedPointer<BaseObject> widget, QObject* context, std::function<void()> changed)
{
    auto fn = [changed](BaseObject*, const QString&, const QVariant&) { changed(); };
    if (widget.dynamicCast<WidgetObject>()) {
        widget->watchProperty(QStringLiteral("_widgetGlobalRect"), context, fn);
        return;
    }
    const auto type = widget->getSafeType();
    // These are the roles getWidgetRect reads; a role added there must be added here too, or the
    // outline will not follow its changes.
    const MetaProperty::PropertyRole roles[] = {MetaProperty::RoleX, MetaProperty::RoleY, MetaProperty::RoleWidth,
        MetaProperty::RoleHeight, MetaProperty::RoleX1, MetaProperty::RoleY1};
    for (auto role : roles) {
        if (const QString* name = roleName(type, role))
            widget->watchProperty(*name, context, fn);
    }
}

void WidgetView::updateBoundingRect()
{
    setPos(0, 0);
    // The scene must hear of the change while boundingRect still returns the old rectangle, so
    // this comes before widgetRect is assigned.
    prepareGeometryChange();
    bool positionKnown = false, sizeKnown = false;
    const QRectF r = getWidgetRect(widget, positionKnown, sizeKnown);
    // Position and size fall back separately. A type with width and height roles but no x and y
    // gets its new size while staying at the previous corner, at first (0, 0).
    const QPointF topLeft = positionKnown ? r.topLeft() : widgetRect.topLeft();
    const QSizeF size = sizeKnown ? r.size() : widgetRect.size();
    widgetRect = QRectF(topLeft, size);
}

void WidgetView::setDropHighlight(bool on)
{
    dropHighlight = on;
    if (designer)
        designer->viewport()->update();
}

QRectF WidgetView::boundingRect() const
{
    return widgetRect;
}

void WidgetView::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // The item stays in the scene and its children still paint themselves; just this outline is
    // left out.
    if (hiddenAsPage)
        return;
    painter->setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    QColor color = outlineColor;
    color.setAlpha((option->state & QStyle::State_Selected) ? 255 : 100);
    // Width 0 makes the pen cosmetic, so the outline stays one pixel wide at any zoom.
    painter->setPen(QPen(QBrush(color), 0, outlineStyle, Qt::SquareCap, Qt::MiterJoin));
    painter->drawRect(boundingRect());
    if (dropHighlight) {
        painter->setPen(QPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter->drawRect(boundingRect());
    }
}

void WidgetView::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (designer)
        emit designer->widgetDoubleClicked(widget);
    QGraphicsItem::mouseDoubleClickEvent(event);
}

QVariant WidgetView::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // This notice arrives before the selection changes, when isSelected() still gives the old
    // state, so the new state is taken from value. Containers keep the z set in
    // setupPropertiesWatch.
    if (change == ItemSelectedChange) {
        if (!isContainer())
            applyZ(value.toBool());
    } else if (designer) {
        designer->wantUpdate();
    }
    return QGraphicsItem::itemChange(change, value);
}

bool WidgetView::isContainer() const
{
    return widget->getTypeName() == kContainerType;
}

void WidgetView::applyZ(bool selected)
{
    // Instances with a larger "_z" lie in front, while for other objects a smaller "_z" does. With
    // "_z" = 5 an instance gets 5 and another object -5; selection adds 1e8, giving 100000005 and
    // 99999995, which lifts either above unselected siblings with ordinary values.
    const double z = widget->getProperty(QStringLiteral("_z")).toDouble();
    const double s = selected ? 1e8 : 0.0;
    setZValue(widget.dynamicCast<WidgetObject>() ? z + s : s - z);
}

void WidgetView::setupPropertiesWatch()
{
    // This method runs again when the type is redefined. Without dropping the earlier watches on
    // the object and its root, each change would call the callbacks several times.
    QObject::disconnect(widget->getSignals(), nullptr, watchContext, nullptr);
    QSharedPointer<BaseObject> root = widget->getRoot();
    if (root)
        QObject::disconnect(root->getSignals(), nullptr, watchContext, nullptr);
    setPos(0, 0);

    const auto type = widget->getSafeType();
    const auto widgetType = type.dynamicCast<MetaWidgetObject const>();
    const bool instance = !widget.dynamicCast<WidgetObject>().isNull();
    outlineStyle = (instance && widgetType && widgetType->layout) ? Qt::DotLine : Qt::DashLine;

    const bool container = isContainer();
    const QSharedPointer<BaseObject> parent = widget->getParent();
    const bool topLevel = parent && parent->getTypeName() == kContainerType;
    // The three colours repeat with depth: depth 4 takes index 1, the same as depth 1.
    outlineColor = container ? QColor(255, 255, 255) : widgetDepthColors[widget->getRootDepth() % 3];

    // The purpose belongs to the root, but it affects the container and its direct children: on a
    // "Page" they are neither drawn nor selectable. Deeper objects keep their outlines.
    if ((container || topLevel) && root) {
        root->watchProperty(
            QStringLiteral("purpose"), watchContext, [this](BaseObject*, const QString&, const QVariant& value) {
                const bool page = value.toString() == QLatin1String("Page");
                setFlag(ItemIsSelectable, !page);
                hiddenAsPage = page;
                update();
            });
    }

    watchWidgetRect(widget, watchContext, [this]() { setupResizeHandles(); });

    if (container) {
        // The large negative value puts an unselected container behind siblings with ordinary "_z"
        // values.
        setZValue(isSelected() ? 1e8 : -1e8);
    } else {
        widget->watchProperty(QStringLiteral("_z"), watchContext,
            [this](BaseObject*, const QString&, const QVariant&) { applyZ(isSelected()); });
        // Replaces the dashed style chosen above for objects that are neither containers nor
        // widget instances.
        if (!instance)
            outlineStyle = Qt::DashDotDotLine;
    }
}

void WidgetView::setupResizeHandles()
{
    updateBoundingRect();
    if (designer)
        designer->wantUpdate();
}
