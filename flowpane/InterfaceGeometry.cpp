/*
 * Lays out one pin row with its dots, then answers dot centres, hits and text areas from the
 * stored rectangles, so setGeometry has to run before the queries.
 */
#include "InterfaceGeometry.h"

namespace logicEditor {
namespace objectNode {

void InterfaceGeometry::setGeometry(const QRectF& row, bool leftDot, bool rightDot)
{
    rowRect = (leftDot || rightDot) ? row : QRectF();
    leftDotRect = leftDot ? QRectF(7, row.y() + 3, 10, 10) : QRectF();
    // Mirrors the left dot using the width alone, so rows are expected to start at x 0: a width of
    // 200 gives 183 to 193.
    rightDotRect = rightDot ? QRectF(row.width() - 17, row.y() + 3, 10, 10) : QRectF();
}

QPointF InterfaceGeometry::dotCenter(bool right) const
{
    return right ? rightDotRect.center() : leftDotRect.center();
}

bool InterfaceGeometry::hitRow(const QPointF& point) const
{
    if (leftActive && rightActive)
        return rowRect.contains(point);
    const qreal half = rowRect.width() / 2;
    if (leftActive)
        return rowRect.adjusted(0, 0, -half, 0).contains(point);
    if (rightActive)
        return rowRect.adjusted(half, 0, 0, 0).contains(point);
    return false;
}

bool InterfaceGeometry::hitDots(const QPointF& point, bool& onLeft, bool& onRight) const
{
    if (!hitRow(point))
        return false;
    const qreal half = rowRect.width() / 2;
    // The exact middle counts as left, so at most one flag gets set.
    onLeft = point.x() <= half && leftDotRect.contains(point);
    onRight = point.x() > half && rightDotRect.contains(point);
    return true;
}

QRectF InterfaceGeometry::textRect(bool right) const
{
    const qreal half = rowRect.width() / 2;
    if (right)
        return QRectF(rowRect.x() + half + 1.5, rowRect.y(), half - 1.5 - 23, rowRect.height());
    // For a row 200 wide at x 0 this spans 23 to 98.5, and the right half 101.5 to 177.
    return QRectF(rowRect.x() + 23, rowRect.y(), half - 23 - 1.5, rowRect.height());
}

} // namespace objectNode
} // namespace logicEditor
