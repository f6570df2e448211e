#pragma once

#include "KeyEventRegistry.h"
#include "KeyValueRegistry.h"
#include "ObjectNodeModel.h"
#include "ObjectNodeView.h"
#include "flowpane_export.h"

#include <Connection.h>

#include <QGraphicsObject>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>
#include <QPointer>
#include <QSharedPointer>

#include <functional>
#include <random>

class BaseObject;
class ConnectionLineTemporary;
class LogicEditor;
class MetaLibrary;
class QGraphicsLineItem;
class QHelpEvent;
class QMenu;
class QTimeLine;

// The item of one node in a logic editor: title band, body and pins drawn by
// its view, pins built and laid out by its model, kept in step with its
// object's properties. It also keeps the ends of the wires attached to it.
class FLOWPANE_EXPORT ObjectNode : public QGraphicsObject
{
    Q_OBJECT

public:
    // The edge an alignment lines the selected nodes up on.
    enum class Edge {
        Top,
        Bottom,
        Left,
        Right
    };

    ObjectNode(QSharedPointer<BaseObject> object, LogicEditor* editor, QGraphicsItem* parent = nullptr);
    ~ObjectNode() override;

    QSharedPointer<BaseObject> getObject() const { return object; }
    LogicEditor* getEditor() const { return editor; }

    virtual void iterateInterfaces(std::function<void(const logicEditor::objectNode::InterfaceInfo&)> fn) const;
    virtual void helpEvent(QHelpEvent* event, QPointF pos);

    bool findConnection(
        const QString& name, QPointF& position, Connection::InterfaceType& type, QColor& color, bool right) const;
    bool findTargetedConnection(
        const QPointF& point, QPointF& position, QString& name, Connection::InterfaceType& type, bool& right) const;

    bool addConnectionLine(QGraphicsItem* line, const QPoint& point);
    bool removeConnectionLine(QGraphicsItem* line);
    bool hasConnection() const { return !connectionLines.isEmpty(); }
    const QHash<QGraphicsItem*, QPoint>& getConnectionLines() const { return connectionLines; }

    void reload();

    // Ends the glide of overlap resolution if one is under way: the item
    // goes straight to its object's position. Whatever reads or changes the
    // position of a node (a document change, a press, a key move, an
    // arrangement) settles it first, so it never meets a node half-way.
    void settleGlide();
    bool isGliding() const { return !glide.isNull(); }

    // Lets go of all that reaches beyond the item, for the editor that closes
    // with all its items: the wires' ends, the glide (where it stands), a
    // wire or guides being dragged (the scene takes those it holds) and the
    // object's signals. Nothing moves, repaints or re-routes, and the object
    // stays as it is.
    void letGo();

    const logicEditor::objectNode::ObjectNodeView& getView() const { return view; }
    logicEditor::objectNode::ObjectNodeView& getView() { return view; }
    const logicEditor::objectNode::ObjectNodeModel& getModel() const { return model; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The free cells of the overlap-resolution grid laid in rings around
    // `origin`: cells of `cell`'s size 60 apart that no node but the
    // `ignored` ones touches, by ring (1, 2, ...), searched until the rings
    // hold `needed` cells or the canvas ends.
    static QHash<int, QList<QRect>> freeCells(QGraphicsScene* scene, const QRect& origin, const QSize& cell, int needed,
        const QSet<const QGraphicsItem*>& ignored);

protected slots:
    virtual void onPropertyChanged(BaseObject* sender, const QString& name, const QVariant& value);

protected:
    virtual void prepareInterfaces();
    virtual void InitialiseKeyEventHandle();
    virtual void InitialiseItemChangeEventHandle();

    void refreshConnections();
    void reloadConnections();
    void addInterface(logicEditor::objectNode::InterfaceInfo& pin);
    int getSelectedNodes(QList<QPointer<ObjectNode>>& out);
    bool createAlignmentGrid(const QString& name, const QLineF& line);
    void clearAlignmentGrids();
    // Lines this dragged node up with every other node: shows the guides and
    // snaps the node by the smallest near offset.
    void drawAndSnapToAlignmentGrids();
    void updateTitle();
    void addNodesPositionUndoCommand(const QList<QPointer<ObjectNode>>& nodes, const QString& text);
    // One z order step up or down; with a value, the step starts from it.
    void setNodeZValue(bool up, const int* value);

    // The arrangement commands behind the node keys and menu entries.
    void moveSelectedBy(qreal dx, qreal dy);
    void alignSelected(Edge edge);
    void alignSelectedCentres(bool vertical);
    void distributeSelected(bool vertical);
    void stepZOrder(bool up);

    // The node's context menu and its builders; the menu is built apart from
    // showing it so it can be inspected. Each colour entry carries the
    // property it sets ("title" for "_color", else "_background").
    QMenu* buildContextMenu();
    void addTitleMenu(QMenu& menu);
    void addBackgroundMenu(QMenu& menu);
    void addActionColorCustom(QMenu& menu, const QString& kind);
    void addActionColorPredefines(QMenu& menu, Qt::GlobalColor from, Qt::GlobalColor to, const QString& kind);
    void addZOrderMenu(QMenu& menu);
    void addAlignmentMenu(QMenu& menu);
    virtual void addResolveMenu(QMenu& menu);
    void addHideMenu(QMenu& menu);
    void setNodeColorUndoCommand(const QString& kind, const QColor& color, const QString& text);
    // The colours picked through "Custom..", oldest first, at most ten;
    // shared by every node of the program.
    static QList<QColor>& recentCustomColors();
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

    // Overlap resolution: the selected nodes that overlap another are moved
    // to free cells of a grid around this node, as one undo step, gliding
    // there. `nodesToResolve` gives the nodes the menu entry would move.
    QList<QPointer<ObjectNode>> nodesToResolve();
    void addResolveAction(QMenu& menu, const QString& text, const QList<QPointer<ObjectNode>>& nodes);
    void findFreeSlots(const QList<QPointer<ObjectNode>>& nodes, QMenu* menu);
    void resolveConflictedNodes(const QList<QPointer<ObjectNode>>& nodes, QHash<int, QList<QRect>>& freeSlots);
    void setNodeTransitionAnimation(
        QPointer<ObjectNode>& node, int milliseconds, const QPointF& from, const QPoint& to);
    // Glides this node from `from` to `to` in the given time; the glide is
    // the node's own and goes with it.
    void startGlide(int milliseconds, const QPointF& from, const QPoint& to);
    // Picks cells within a ring; seeded when free cells are searched.
    void seedResolveRandom(quint32 seed);

    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    QSharedPointer<BaseObject> object;
    const MetaLibrary* library;
    LogicEditor* editor;
    int dragPressCount = 0;
    ConnectionLineTemporary* temporaryLine = nullptr;
    QString dragPinName;
    Connection::InterfaceType dragPinType = Connection::InterfaceNone;
    bool dragFromRight = false;
    QHash<QGraphicsItem*, QPoint> connectionLines;
    logicEditor::objectNode::ObjectNodeView view;
    logicEditor::objectNode::ObjectNodeModel model;
    utilities::eventHandle::KeyEventRegistry keyRegistry;
    utilities::eventHandle::KeyValueRegistry<int> itemChangeRegistry;
    QHash<QString, QGraphicsLineItem*> alignmentGrids;

private:
    // Looks for a pin under a scene point that would take the wire being
    // dragged; gives the wire kind and the pin's dot when it would.
    bool acceptedTarget(const QPointF& scenePoint, QSharedPointer<BaseObject>& target, QPointF& dot, QString& pinName,
        Connection::ConnectionType& candidate);
    void makeConnection(
        const QSharedPointer<BaseObject>& target, const QString& pinName, Connection::ConnectionType type);

    // The node-relative dot each wire end was registered at, so the end is
    // released at the same dot even after the node has moved.
    QHash<QGraphicsItem*, QPoint> connectionDots;
    // The guides went into the scene, which may delete them before the node.
    bool guidesShown = false;
    // The time line of the glide under way; it owns the animation.
    QPointer<QTimeLine> glide;
    std::mt19937 resolveRandom;
};
