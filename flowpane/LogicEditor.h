#pragma once

#include "InteractiveGraphicsView.h"
#include "KeyEventRegistry.h"
#include "flowpane_export.h"

#include <Connection.h>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QWeakPointer>

#include <functional>

class BaseObject;
class ConnectionLine;
class ContainerObject;
class LogicDocument;
class MetaLibrary;
class QMenu;
class ObjectNode;
class UuidLookup;

// Shows one logic document as a node graph: a node item per object of the
// node container, a wire item per connection, both kept in step with the
// document's child signals so that every change, undo included, shows the
// same way. Keeps the selected objects in step with the scene and with
// selections mirrored from the designer's other views.
class FLOWPANE_EXPORT LogicEditor : public InteractiveGraphicsView
{
    Q_OBJECT

public:
    LogicEditor(QSharedPointer<LogicDocument> document, QWidget* parent = nullptr);
    ~LogicEditor() override;

    virtual void init();
    virtual bool allowOutputVariable();

    QSharedPointer<LogicDocument> getLogicDocument() const { return document; }
    QMap<QSharedPointer<BaseObject>, ObjectNode*>& getNodes() { return nodes; }
    ObjectNode* getNode(const QSharedPointer<BaseObject>& object);
    ConnectionLine* getConnectionLine(const QSharedPointer<Connection>& connection) const;
    const QSet<QSharedPointer<BaseObject>>& getSelectedNodes() const { return selected; }
    bool hasSelectedNodes() const { return !selected.isEmpty(); }
    const UuidLookup* getUuidLookup() const;

    void changeSelectedWidgets(const QList<QSharedPointer<BaseObject>>& objects, bool add);
    void syncSelectedWidgets(const QList<QSharedPointer<BaseObject>>& objects);
    void iterateSelectedNodes(std::function<void(QPointer<ObjectNode>)> visit, QPointer<ObjectNode> except) const;

    // Commands.
    QSharedPointer<BaseObject> commandCreateBegin(const QString& typeName);
    void commandCreateFinish(QSharedPointer<BaseObject> object);
    void commandCreateFinish(QSharedPointer<BaseObject> object, QSharedPointer<ContainerObject> container);
    void commandDelete();
    // Moves the nodes of new objects (a widget dropped on a screen, a paste)
    // together to the nearest place beside them where none overlaps another
    // node; nodes that overlap nothing stay. The positions are set directly:
    // they belong to the step that made the objects.
    void placeApart(const QList<QSharedPointer<BaseObject>>& objects);
    bool findTargetedConnection(const QPointF& scenePoint, QSharedPointer<BaseObject>& object, QPointF& position,
        QString& name, Connection::InterfaceType& type, bool& right);

    // The name a new object based on `base` gets: `base`, else "base 2",
    // "base 3" ... whichever no object of the document bears.
    QString uniqueName(const QString& base) const;
    // The drag format that carries a catalogue type name.
    static QString newObjectFormat();

signals:
    void selectionChanged(const QList<QSharedPointer<BaseObject>>& selectedItems);
    void nodeDoubleClicked(QSharedPointer<BaseObject> node);

protected:
    virtual QSharedPointer<ContainerObject> containerForNode(QSharedPointer<BaseObject> object);
    virtual void nodeAdded(QSharedPointer<BaseObject> object);

    void nodeAddedWidget(QSharedPointer<BaseObject> object, ObjectNode* node);
    void nodeRemoved(QSharedPointer<BaseObject> object);
    void connectionAdded(QSharedPointer<Connection> connection);
    void connectionRemoved(QSharedPointer<Connection> connection);
    void updateSelectedItems();
    QList<QSharedPointer<BaseObject>> getSelectedItems() const;
    QList<QSharedPointer<BaseObject>> getSelectedItemsPlusConnections() const;

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // The menu the editor shows where no item takes the right click; built
    // apart from showing it so it can be inspected.
    QMenu* buildContextMenu();

private:
    void InitialiseKeyEventHandle();
    void addSelectionNodes(const QSet<QSharedPointer<BaseObject>>& objects);
    void removeSelectionNodes(const QSet<QSharedPointer<BaseObject>>& objects);
    void getDifSet(const QSet<QSharedPointer<BaseObject>>& a, const QSet<QSharedPointer<BaseObject>>& b,
        QSet<QSharedPointer<BaseObject>>& out) const;
    QStringList getNodeNames(std::function<bool(ObjectNode*)> filter) const;
    ObjectNode* getObjectNode(const QString& name) const;
    bool handleToolTip(QHelpEvent* event);
    void onMetaObjectChanged(const QString& name);
    void runFind();
    void runHide();
    void runShow();
    void runShowAll();
    void showNode(const QString& name);
    QString chooseName(const QString& title, const QStringList& names, bool& ok);

    QSharedPointer<LogicDocument> document;
    const MetaLibrary* library;
    QMap<QSharedPointer<BaseObject>, ObjectNode*> nodes;
    QMap<QSharedPointer<Connection>, ConnectionLine*> connectionLines;
    QSet<QSharedPointer<BaseObject>> selected;
    QWeakPointer<BaseObject> pendingSelection;
    utilities::eventHandle::KeyEventRegistry keyRegistry;
    // init has run: nodes added from now on may complete waiting wires.
    bool initialised = false;
};
