#pragma once

#include "InterfaceInfo.h"
#include "flowpane_export.h"

#include <Connection.h>

#include <QColor>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPoint>
#include <QRectF>
#include <QSharedPointer>
#include <QStringList>

class BaseObject;

namespace logicEditor {
namespace objectNode {

// The standard events, always listed first among a type's slots, in this order.
FLOWPANE_EXPORT const QStringList& standardEvents();
// Logic type name to the list properties whose elements make pins.
FLOWPANE_EXPORT const QMultiHash<QString, QString>& arrayProperties();
FLOWPANE_EXPORT bool isArrayProperty(const QString& typeName, const QString& propertyName);
// Pin colours by C type, shared by every node; emptied when the catalogue
// changes a type.
FLOWPANE_EXPORT QHash<QString, QColor>& typeColors();
FLOWPANE_EXPORT void clearTypeColors();

// The pins of one node, derived from its object's type, and their layout.
class FLOWPANE_EXPORT ObjectNodeModel
{
public:
    explicit ObjectNodeModel(QSharedPointer<BaseObject> object);

    // Appends the pins of the object's type.
    void prepareInterfaces();
    void addInterface(const InterfaceInfo& pin);
    void clearInterfaces();
    // Places the first pin of that name; false when none has it.
    bool layoutInterface(const QString& name);
    QColor colorForType(const QString& typeName) const;
    bool findInterface(const QString& name, InterfaceInfo& out) const;
    bool interfaceAt(const QPointF& point, InterfaceInfo& out) const;

    // Dot centres where wires end. Several wires may end at one dot, so each
    // dot is counted: it stays connected until its last wire goes.
    bool addConnectedPoint(const QPoint& point);
    bool removeConnectedPoint(const QPoint& point);
    bool isConnectedPoint(const QPoint& point) const;

    QString connectorTypeText(const QString& name) const;
    QString connectorValueText(const QString& name) const;
    QString connectorDescription(const QString& name) const;
    static QString interfaceTypeName(Connection::InterfaceType type);

    QSharedPointer<BaseObject> getObject() const { return object; }
    QRectF getRect() const { return rect; }
    QList<InterfaceInfo> getInterfaces() const { return interfaces; }
    const QList<InterfaceInfo>& interfaceList() const { return interfaces; }
    int getLeftRows() const { return leftRows; }
    int getRightRows() const { return rightRows; }

private:
    void prepareMissingType();
    void prepareSlots();
    void prepareSignals();
    void prepareInputs();
    void prepareVariables();
    void prepareOutputs();
    void prepareWriters();
    void append(int type, const QString& name, const QString& label, bool left, bool right, const QColor& color);
    // How many pins the list property `name` of `size` elements makes: at
    // most the flow nodes' limit; a longer list is reported on the object.
    int listedPins(const QString& name, int size) const;

    QSharedPointer<BaseObject> object;
    QList<InterfaceInfo> interfaces;
    // The index of the first pin of each name, so that placing and finding
    // a pin does not search the list.
    QHash<QString, int> firstByName;
    // One entry per wire end, so a dot with two wires is listed twice.
    QList<QPoint> connectedPoints;
    int leftRows = 0;
    int rightRows = 0;
    QRectF rect;
};

} // namespace objectNode
} // namespace logicEditor
