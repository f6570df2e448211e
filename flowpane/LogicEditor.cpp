#include "LogicEditor.h"

#include "ConnectionLine.h"
#include "ObjectNode.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QtDebug>

#include <algorithm>

LogicEditor::LogicEditor(QSharedPointer<LogicDocument> document, QWidget* parent)
    : InteractiveGraphicsView(parent)
    , document(document)
    , library(document ? document->getMetaLibrary() : nullptr)
{
    setAcceptDrops(true);
    setScene(new QGraphicsScene(this));
    if (library) {
        connect(library, &MetaLibrary::metaObjectChanged, this,
            [this](const QString& name, QSharedPointer<const MetaObject>) { onMetaObjectChanged(name); });
    }
    InitialiseKeyEventHandle();
    qInfo() << "LogicEditor is contructed.";
}

LogicEditor::~LogicEditor()
{
    if (QGraphicsScene* s = scene()) {
        // Whoever mirrors the selection hears that it is empty; after that
        // the scene's selection no longer reaches the editor.
        s->clearSelection();
        disconnect(s, &QGraphicsScene::selectionChanged, this, nullptr);
        // Every wire forgets its nodes and every node its wires, its glide,
        // a wire or guides being dragged and its object's signals, so that
        // the items can go in any order without reaching each other, the
        // editor or the document. An item someone took out of the scene is
        // still the editor's to delete.
        for (ConnectionLine* line : qAsConst(connectionLines)) {
            line->letGo();
            if (line->scene() != s)
                delete line;
        }
        for (ObjectNode* node : qAsConst(nodes)) {
            if (!node)
                continue;
            node->letGo();
            if (node->scene() != s)
                delete node;
        }
        connectionLines.clear();
        nodes.clear();
        selected.clear();
        // The scene goes with all its items at once: taken out one by one,
        // each item would be searched for among all those still there. The
        // view is going too and repaints nothing of it. Items the scene has
        // not yet polished (no event loop ran since they came) would each be
        // searched for in its list of them: the scene finishes that first.
        setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
        QCoreApplication::sendPostedEvents(s, QEvent::MetaCall);
        delete s;
    }
    disconnect(this, nullptr, nullptr, nullptr);
    qInfo() << "LogicEditor is detroyed.";
}

void LogicEditor::onMetaObjectChanged(const QString& name)
{
    logicEditor::objectNode::clearTypeColors();
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        if (it.value() && it.key()->getTypeName() == name)
            it.value()->reload();
    }
}

void LogicEditor::init()
{
    if (!document)
        return;
    auto nodeContainer = document->findChildByType(QStringLiteral("_NodeContainer")).dynamicCast<ContainerObject>();
    if (nodeContainer) {
        nodeContainer->recurse(
            [this](QSharedPointer<BaseObject> object) {
                nodeAdded(object);
                return true;
            },
            false);
        connect(nodeContainer->getSignals(), &BaseObjectSignals::childAdded, this,
            [this](BaseObject*, QSharedPointer<BaseObject> child) { nodeAdded(child); });
        connect(nodeContainer->getSignals(), &BaseObjectSignals::childRemoved, this,
            [this](BaseObject*, QSharedPointer<BaseObject> child) { nodeRemoved(child); });
    }
    auto connections = document->findChildByType(QStringLiteral("_ConnectionContainer")).dynamicCast<ContainerObject>();
    if (connections) {
        connections->recurse(
            [this](QSharedPointer<BaseObject> object) {
                if (auto connection = object.dynamicCast<Connection>())
                    connectionAdded(connection);
                return true;
            },
            false);
        connect(connections->getSignals(), &BaseObjectSignals::childAdded, this,
            [this](BaseObject*, QSharedPointer<BaseObject> child) {
                if (auto connection = child.dynamicCast<Connection>())
                    connectionAdded(connection);
            });
        connect(connections->getSignals(), &BaseObjectSignals::childRemoved, this,
            [this](BaseObject*, QSharedPointer<BaseObject> child) {
                if (auto connection = child.dynamicCast<Connection>())
                    connectionRemoved(connection);
            });
    }
    connect(scene(), &QGraphicsScene::selectionChanged, this, &LogicEditor::updateSelectedItems);
    initialised = true;
}

bool LogicEditor::allowOutputVariable()
{
    return false;
}

QSharedPointer<ContainerObject> LogicEditor::containerForNode(QSharedPointer<BaseObject>)
{
    return document ? document->findChildByType(QStringLiteral("_NodeContainer")).dynamicCast<ContainerObject>()
                    : QSharedPointer<ContainerObject>();
}

void LogicEditor::nodeAdded(QSharedPointer<BaseObject> object)
{
    nodeAddedWidget(object, new ObjectNode(object, this, nullptr));
}

void LogicEditor::nodeAddedWidget(QSharedPointer<BaseObject> object, ObjectNode* node)
{
    node->reload();
    scene()->addItem(node);
    ObjectNode* previous = nodes.value(object);
    nodes.insert(object, node);
    if (previous && previous != node)
        delete previous;
    // Wires that came before this node (undo puts a deleted node's wires
    // back first) are routed now that their end is here.
    if (initialised) {
        document->iterateConnections(object, [this](QSharedPointer<Connection> connection) {
            if (ConnectionLine* line = connectionLines.value(connection))
                line->recalculateRenderPoints(false);
        });
    }
    if (pendingSelection && pendingSelection.toStrongRef() == object) {
        pendingSelection.clear();
        scene()->clearSelection();
        if (scene()->isActive())
            node->setSelected(true);
    }
    qInfo() << "New Logic Node Added.";
}

void LogicEditor::nodeRemoved(QSharedPointer<BaseObject> object)
{
    // Out of the map first: the scene reports the selection change while the
    // item is being destroyed, and nothing may reach the half-gone item.
    delete nodes.take(object);
}

void LogicEditor::connectionAdded(QSharedPointer<Connection> connection)
{
    auto* line = new ConnectionLine(connection, this, nullptr);
    scene()->addItem(line);
    ConnectionLine* previous = connectionLines.value(connection);
    connectionLines.insert(connection, line);
    if (previous && previous != line)
        delete previous;
    // The ends are known only now that the line is in the map and the scene.
    line->recalculateRenderPoints(true);
}

void LogicEditor::connectionRemoved(QSharedPointer<Connection> connection)
{
    delete connectionLines.take(connection);
}

ObjectNode* LogicEditor::getNode(const QSharedPointer<BaseObject>& object)
{
    return nodes.value(object);
}

ConnectionLine* LogicEditor::getConnectionLine(const QSharedPointer<Connection>& connection) const
{
    return connectionLines.value(connection);
}

const UuidLookup* LogicEditor::getUuidLookup() const
{
    return document ? document->getUuidLookup() : nullptr;
}

void LogicEditor::updateSelectedItems()
{
    if (!scene())
        return;
    const QList<QSharedPointer<BaseObject>> items = getSelectedItems();
    const QSet<QSharedPointer<BaseObject>> now(items.begin(), items.end());
    QSet<QSharedPointer<BaseObject>> gone;
    QSet<QSharedPointer<BaseObject>> added;
    getDifSet(selected, now, gone);
    getDifSet(now, selected, added);
    removeSelectionNodes(gone);
    addSelectionNodes(added);
    // An object whose node is already gone (removed by undo, say) has no
    // entry left for getDifSet to find; it leaves the selection all the same.
    QSet<QSharedPointer<BaseObject>> orphans;
    for (const auto& object : qAsConst(selected)) {
        if (!nodes.contains(object))
            orphans.insert(object);
    }
    selected.subtract(orphans);
    if (!gone.isEmpty() || !added.isEmpty() || !orphans.isEmpty()) {
        qInfo() << "LogicEditor update selected items.";
        emit selectionChanged(selected.values());
    }
}

void LogicEditor::changeSelectedWidgets(const QList<QSharedPointer<BaseObject>>& objects, bool add)
{
    if (objects.isEmpty())
        return;
    const QSet<QSharedPointer<BaseObject>> set(objects.begin(), objects.end());
    if (add)
        addSelectionNodes(set);
    else
        removeSelectionNodes(set);
    emit selectionChanged(selected.values());
}

void LogicEditor::syncSelectedWidgets(const QList<QSharedPointer<BaseObject>>& objects)
{
    if (!selected.isEmpty())
        removeSelectionNodes(selected);
    if (!objects.isEmpty())
        addSelectionNodes(QSet<QSharedPointer<BaseObject>>(objects.begin(), objects.end()));
    emit selectionChanged(objects);
}

void LogicEditor::addSelectionNodes(const QSet<QSharedPointer<BaseObject>>& objects)
{
    if (objects.isEmpty() || !scene())
        return;
    const bool blocked = scene()->blockSignals(true);
    for (const auto& object : objects) {
        ObjectNode* node = object ? nodes.value(object) : nullptr;
        if (!node)
            continue;
        if (!node->isSelected())
            node->setSelected(true);
        selected.insert(object);
    }
    scene()->blockSignals(blocked);
}

void LogicEditor::removeSelectionNodes(const QSet<QSharedPointer<BaseObject>>& objects)
{
    if (objects.isEmpty() || !scene())
        return;
    const bool whole = &objects == &selected;
    const bool blocked = scene()->blockSignals(true);
    for (const auto& object : objects) {
        auto found = nodes.constFind(object);
        if (found == nodes.constEnd())
            continue;
        if (found.value() && found.value()->isSelected())
            found.value()->setSelected(false);
        if (!whole)
            selected.remove(object);
    }
    if (whole)
        selected.clear();
    scene()->blockSignals(blocked);
}

void LogicEditor::getDifSet(const QSet<QSharedPointer<BaseObject>>& a, const QSet<QSharedPointer<BaseObject>>& b,
    QSet<QSharedPointer<BaseObject>>& out) const
{
    out.clear();
    for (const auto& object : a) {
        if (!b.contains(object) && nodes.contains(object))
            out.insert(object);
    }
}

QList<QSharedPointer<BaseObject>> LogicEditor::getSelectedItems() const
{
    QList<QSharedPointer<BaseObject>> result;
    if (!scene())
        return result;
    const QList<QGraphicsItem*> items = scene()->selectedItems();
    for (QGraphicsItem* item : items) {
        if (auto* node = dynamic_cast<ObjectNode*>(item))
            result.append(node->getObject());
        else if (auto* line = dynamic_cast<ConnectionLine*>(item))
            result.append(line->getConnection());
    }
    return result;
}

QList<QSharedPointer<BaseObject>> LogicEditor::getSelectedItemsPlusConnections() const
{
    QList<QSharedPointer<BaseObject>> result = getSelectedItems();
    const int direct = result.size();
    for (int i = 0; i < direct; ++i) {
        const auto object = result.at(i);
        if (!nodes.contains(object))
            continue;
        object->recurse(
            [this, &result](QSharedPointer<BaseObject> visited) {
                if (nodes.contains(visited)) {
                    document->iterateConnections(visited, [&result](QSharedPointer<Connection> connection) {
                        const QSharedPointer<BaseObject> asObject = connection;
                        if (!result.contains(asObject))
                            result.append(asObject);
                    });
                }
                return true;
            },
            true);
    }
    return result;
}

void LogicEditor::iterateSelectedNodes(
    std::function<void(QPointer<ObjectNode>)> visit, QPointer<ObjectNode> except) const
{
    if (!scene())
        return;
    // The scene hands out its selection in the order of the items' addresses;
    // the nodes go by name (then uuid), so that what depends on the order
    // (which of two equal places comes first, which overlapping node moves)
    // is the same every time.
    QList<ObjectNode*> selectedNodes;
    const QList<QGraphicsItem*> items = scene()->selectedItems();
    for (QGraphicsItem* item : items) {
        auto* node = dynamic_cast<ObjectNode*>(item);
        if (node && !(except && node == except.data()))
            selectedNodes.append(node);
    }
    std::sort(selectedNodes.begin(), selectedNodes.end(), [](ObjectNode* a, ObjectNode* b) {
        const QString& na = a->getObject()->getName();
        const QString& nb = b->getObject()->getName();
        return na != nb ? na < nb : a->getObject()->getUuid() < b->getObject()->getUuid();
    });
    for (ObjectNode* node : qAsConst(selectedNodes))
        visit(QPointer<ObjectNode>(node));
}

QStringList LogicEditor::getNodeNames(std::function<bool(ObjectNode*)> filter) const
{
    QStringList names;
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        if (filter(it.value()))
            names.append(it.key()->getName());
    }
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return names;
}

ObjectNode* LogicEditor::getObjectNode(const QString& name) const
{
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        if (it.key()->getName() == name)
            return it.value();
    }
    return nullptr;
}
