#pragma once

#include "ConnectionLineRender.h"
#include "KeyValueRegistry.h"
#include "flowpane_export.h"

#include <QPointer>
#include <QSharedPointer>

class Connection;
class LogicEditor;
class ObjectNode;

// The wire of one Connection of the document. It finds the nodes at its two
// ends, routes itself between the named pins, registers its ends with both
// nodes, takes its colour from the pins, fades while neither end is
// selected and hides while an end node is hidden.
class FLOWPANE_EXPORT ConnectionLine : public ConnectionLineRender
{
public:
    ConnectionLine(QSharedPointer<Connection> connection, LogicEditor* editor, QGraphicsItem* parent = nullptr);
    ~ConnectionLine() override;

    QSharedPointer<Connection> getConnection() const { return connection; }
    bool valid() const { return sourceNode && targetNode; }
    ObjectNode* getSourceNode() const { return sourceNode; }
    ObjectNode* getTargetNode() const { return targetNode; }
    QColor getBaseColor() const { return baseColor; }

    void recalculateRenderPoints(bool force);
    // Forgets both end nodes without telling them: the editor closing lets
    // go of the nodes' side itself.
    void letGo();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    virtual void InitialiseItemChangeEventHandle();
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void lookUpNodes();
    static void deferredCheck(LogicEditor* editor, QSharedPointer<Connection> connection);

    LogicEditor* editor;
    QSharedPointer<Connection> connection;
    QPointer<ObjectNode> sourceNode;
    QPointer<ObjectNode> targetNode;
    QColor baseColor;
    utilities::eventHandle::KeyValueRegistry<int> itemChangeRegistry;
};
