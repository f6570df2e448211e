#pragma once

#include "flowpane_export.h"

#include <QPointF>
#include <QRectF>

namespace logicEditor {
namespace objectNode {

// Where one pin sits on its node: its row, its two connector dots, which
// halves of the row are live, and the wire style each side takes.
struct FLOWPANE_EXPORT InterfaceGeometry
{
    bool leftActive = false;
    bool rightActive = false;
    // The node's type is compact: inputs and slots fill the left column,
    // outputs and signals the right one.
    bool compact = false;
    // Null while the pin has no dot.
    QRectF rowRect;
    QRectF leftDotRect;
    QRectF rightDotRect;
    // Connection::ConnectionType style groups; 0 when that side takes no wire.
    int leftStyle = 0;
    int rightStyle = 0;

    void setGeometry(const QRectF& row, bool leftDot, bool rightDot);
    QPointF dotCenter(bool right) const;
    bool hitRow(const QPointF& point) const;
    // False when the point is not on the row; else tells which dot, if any,
    // the point is on (each dot only on its own half).
    bool hitDots(const QPointF& point, bool& onLeft, bool& onRight) const;
    // The text area of one half, clear of the dot and of the middle.
    QRectF textRect(bool right) const;
};

} // namespace objectNode
} // namespace logicEditor
