#pragma once

#include "InterfaceGeometry.h"

#include <QColor>
#include <QString>

namespace logicEditor {
namespace objectNode {

// One pin of a node: what it connects to and how it looks.
struct InterfaceInfo
{
    // Connection::InterfaceType.
    int interfaceType = 0;
    // The connector name a Connection stores.
    QString name;
    QString label;
    QString extraText;
    bool leftConnectable = true;
    bool rightConnectable = true;
    QColor color;
    InterfaceGeometry geometry;
};

} // namespace objectNode
} // namespace logicEditor
