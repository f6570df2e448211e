// The logic clipboard: a selection of nodes and wires as self-contained
// XML text, and the insertion of such a text with fresh identities.

#include "LogicDocument.h"

#include "Connection.h"
#include "LogicFragmentCheck.h"

#include <UuidLookup.h>
#include <XmlNames.h>
#include <XmlDocument.h>

#include <QHash>
#include <QXmlStreamWriter>

namespace {

const QString kNodeContainer = QStringLiteral("_NodeContainer");
const QString kConnectionContainer = QStringLiteral("_ConnectionContainer");
const QString kParent = QStringLiteral("__parent");
const QString kContainer = QStringLiteral("__container");
const QString kRoot = QStringLiteral("__root");
const QString kSourceName = QStringLiteral("__sourceObjectName");
const QString kTargetName = QStringLiteral("__targetObjectName");

using ObjectSet = QSet<QSharedPointer<BaseObject>>;

// The clipboard attributes arrive as stored properties; once read they
// are dropped, so they never travel on into files or later copies.
void forgetClipboardAttributes(const QSharedPointer<BaseObject>& object)
{
    // Objects further down can carry the attributes too: a shallow copy nests selected children
    // inside their parent's element, each with a `__parent` and `__container` of its own.
    object->recurse(
        [](QSharedPointer<BaseObject> o) {
            for (const QString& name : {kParent, kContainer, kRoot, kSourceName, kTargetName})
                o->removeProperty(name);
            return true;
        },
        true);
}

} // namespace

QString LogicDocument::clipboardFormat()
{
    return QStringLiteral("vnd.halvorn.kro4.logic-copy");
}

// Writes the selection as one `_LogicDocument` element, nodes first and wires after, which
// pasteFromString reads back. Wires with just one end in the selection go in too; whether they
// stay is decided on pasting. With `removed` given, the gathered nodes and wires then leave the
// document, each mapped to its former parent.
QString LogicDocument::copyToString(
    const ObjectSet& selection, bool deepCopy, QMap<QSharedPointer<BaseObject>, QSharedPointer<BaseObject>>* removed)
{
    const QSet<QUuid> selected = getUuids(selection);

    // Every wire that touches the selection, and every selected wire.
    QList<QSharedPointer<Connection>> connections;
    // Keeps a wire from being listed twice: with A, B and the wire between them selected, the walk
    // finds the wire through its ends and the loop over the selection meets it again.
    QSet<Connection*> listed;
    // Looks the container up without creating it, so that copying never adds one to the document.
    if (auto wires = findContainer(kConnectionContainer)) {
        for (const QSharedPointer<BaseObject>& object : wires->recursive(false, false)) {
            auto connection = object.dynamicCast<Connection>();
            if (connection
                && (selected.contains(connection->getTargetObject())
                    || selected.contains(connection->getSourceObject()))) {
                connections.append(connection);
                listed.insert(connection.data());
            }
        }
    }
    ObjectSet nodes;
    for (const QSharedPointer<BaseObject>& object : selection) {
        if (auto connection = object.dynamicCast<Connection>()) {
            if (!listed.contains(connection.data())) {
                connections.append(connection);
                listed.insert(connection.data());
            }
        } else {
            nodes.insert(object);
        }
    }

    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("_LogicDocument"));
    // Without a version the text would read as version 0, and validate would mark the fragment for
    // upgrade and search it for the old cell type; 40001 lies above both limits, 30106 and 30108.
    writer.writeAttribute(QStringLiteral("_version"), QString::number(CurrentVersion));

    writer.writeStartElement(kNodeContainer);
    // externaliseNode takes the nodes it meets out of this set, while `nodes` stays whole for the
    // removal below.
    ObjectSet pending = nodes;
    for (const QSharedPointer<BaseObject>& child : getChildren())
        externaliseNode(pending, child, writer, deepCopy);
    writer.writeEndElement();

    writer.writeStartElement(kConnectionContainer);
    UuidLookup* lookup = getUuidLookup();
    for (const QSharedPointer<Connection>& connection : connections) {
        if (!XmlNames::isValid(connection->getTypeName()))
            continue;
        writer.writeStartElement(connection->getTypeName());
        // A uuid may be unknown in the document pasted into, so the names of both ends travel
        // along for pasteFromString to search by. Without a lookup the wires are written without
        // them.
        if (lookup) {
            if (auto source = lookup->get(connection->getSourceObject()))
                writer.writeAttribute(kSourceName, source->getName());
            if (auto target = lookup->get(connection->getTargetObject()))
                writer.writeAttribute(kTargetName, target->getName());
        }
        connection->externalise(writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();

    writer.writeEndElement();
    writer.writeEndDocument();

    // Removal waits until the text is complete, since writing needs the tree and its parents
    // intact. The parent is recorded before removeFromParent ends that link.
    if (removed) {
        for (const QSharedPointer<BaseObject>& node : nodes) {
            removed->insert(node, node->getParent());
            node->removeFromParent();
        }
        for (const QSharedPointer<Connection>& connection : connections) {
            QSharedPointer<BaseObject> object = connection;
            removed->insert(object, object->getParent());
            object->removeFromParent();
        }
    }
    return text;
}

QString LogicDocument::cutToString(
    const ObjectSet& selection, QMap<QSharedPointer<BaseObject>, QSharedPointer<BaseObject>>& removed)
{
    // A cut node leaves with all that is below it, so the text has to hold the full subtree.
    return copyToString(selection, true, &removed);
}

// Walks down from `node` and writes the selected objects it meets, striking them from `pending`. A
// deep copy stops at a selected container, whose own externalise writes what is below it, so a
// child that is selected as well is not written a second time.
void LogicDocument::externaliseNode(
    ObjectSet& pending, QSharedPointer<BaseObject> node, QXmlStreamWriter& writer, bool deepCopy)
{
    auto container = node.dynamicCast<ContainerObject>();
    const QUuid uuid = node->getUuid();
    auto match = std::find_if(
        pending.begin(), pending.end(), [&uuid](const QSharedPointer<BaseObject>& p) { return p->getUuid() == uuid; });
    if (match == pending.end()) {
        // Selected nodes further down are still written, directly inside
        // the node container, with attributes that point at their parent.
        if (container) {
            for (const QSharedPointer<BaseObject>& child : container->getChildren())
                externaliseNode(pending, child, writer, deepCopy);
        }
        return;
    }
    pending.erase(match);
    // A type name XML cannot hold would make the whole text unreadable.
    if (!XmlNames::isValid(node->getTypeName()))
        return;

    writer.writeStartElement(node->getTypeName());
    // These attributes must be written before externalise runs, because QXmlStreamWriter accepts
    // attributes only directly after a start element.
    if (QSharedPointer<BaseObject> parent = node->getParent()) {
        writer.writeAttribute(kParent, parent->getUuid().toString());
        writer.writeAttribute(kContainer, parent->getTypeName());
        for (const QSharedPointer<BaseObject>& top : getChildren()) {
            if (node->hasHierarchicalParent(top)) {
                writer.writeAttribute(kRoot, top->getTypeName());
                break;
            }
        }
    }
    if (deepCopy) {
        node->externalise(writer);
    } else {
        // Only the node itself, and those of its children that are
        // selected too.
        node->BaseObject::externalise(writer);
        // Passing true means that a selected child goes out with its whole subtree even in a
        // shallow copy; unselected children are only searched.
        if (container) {
            for (const QSharedPointer<BaseObject>& child : container->getChildren())
                externaliseNode(pending, child, writer, true);
        }
    }
    writer.writeEndElement();
}

// Works in a fixed order: fresh uuids, nodes into their containers, then wires, which are kept or
// dropped by whether their ends can be found by then. Text that cannot be parsed, fails the check
// or yields no LogicDocument gives an empty set before any node is added.
QSet<QSharedPointer<BaseObject>> LogicDocument::pasteFromString(
    const QString& text, bool keepInnerConnections, bool keepOuterConnections)
{
    XmlDocument dom;
    if (!dom.setContent(text) || !dom.documentElement())
        return {};
    // The text comes from outside: nothing is built from it unless it holds
    // only nodes and wires.
    if (!LogicFragmentCheck(getMetaLibrary()).accepts(*dom.documentElement()))
        return {};
    auto fragment
        = BaseObject::internaliseXml(getMetaLibrary(), dom, getSharedPointerProtected()).dynamicCast<LogicDocument>();
    if (!fragment)
        return {};
    // The new uuids must be in place before the nodes join this document, where the copied
    // originals may still live.
    fragment->regenerateUuids();

    // Nodes go back to the container they came from, or to one like it.
    ObjectSet pastedNodes;
    const QList<QSharedPointer<BaseObject>> nodes = fragment->getNodeContainer()->getChildren().values();
    for (const QSharedPointer<BaseObject>& node : nodes) {
        // The target has to be chosen before the attributes are dropped, because findPasteTarget
        // reads them.
        QSharedPointer<ContainerObject> target = findPasteTarget(node);
        forgetClipboardAttributes(node);
        if (!target)
            continue;
        target->add(node);
        pastedNodes.insert(node);
    }

    UuidLookup* lookup = getUuidLookup();
    // Filled after the nodes were added, so pasted nodes can be found by name too. If two objects
    // share a name, the one met later wins; unnamed objects stay out, so a wire without a stored
    // name matches nothing.
    QHash<QString, QSharedPointer<BaseObject>> byName;
    if (lookup) {
        for (const QSharedPointer<BaseObject>& object : recursive(false, false)) {
            const QString name = object->getName();
            if (!name.isEmpty())
                byName.insert(name, object);
        }
    }
    const QSet<QUuid> pastedUuids = getUuids(pastedNodes);

    ObjectSet pastedConnections;
    QSharedPointer<ContainerObject> wires = getConnectionContainer();
    const QList<QSharedPointer<BaseObject>> fragmentWires = fragment->getConnectionContainer()->getChildren().values();
    for (const QSharedPointer<BaseObject>& object : fragmentWires) {
        auto connection = object.dynamicCast<Connection>();
        if (!connection)
            continue;
        if (lookup) {
            // An end outside the fragment is found again by its name.
            if (!lookup->get(connection->getSourceObject())) {
                if (auto source = byName.value(connection->getProperty(kSourceName).toString()))
                    connection->setSourceObject(source->getUuid());
            }
            if (!lookup->get(connection->getTargetObject())) {
                if (auto target = byName.value(connection->getProperty(kTargetName).toString()))
                    connection->setTargetObject(target->getUuid());
            }
        }
        const QUuid source = connection->getSourceObject();
        const QUuid target = connection->getTargetObject();
        // An outer wire needs both ends in the lookup, an inner one needs both among the nodes
        // just pasted. A wire from an existing A to a pasted B thus passes only with
        // keepOuterConnections.
        const bool outer = keepOuterConnections && lookup && lookup->get(source) && lookup->get(target);
        const bool inner = keepInnerConnections && pastedUuids.contains(source) && pastedUuids.contains(target);
        forgetClipboardAttributes(connection);
        if (!outer && !inner)
            continue;
        wires->add(connection);
        pastedConnections.insert(connection);
    }
    return pastedNodes + pastedConnections;
}

// Tries the stored hints from exact to rough: the parent's uuid, the parent's type, then the type
// of the document's child above the node. If the uuid is unknown here, a `__container` of
// `_NodeContainer` can still find the matching container. On null, pasteFromString skips the node.
QSharedPointer<ContainerObject> LogicDocument::findPasteTarget(const QSharedPointer<BaseObject>& node)
{
    // Nodes belong in the document's node-holding containers, never in the
    // document itself or among the wires.
    QSharedPointer<ContainerObject> wires = findContainer(kConnectionContainer);
    auto usable = [this, &wires](const QSharedPointer<ContainerObject>& container) {
        return container && container.data() != this && !(wires && container->hasHierarchicalParent(wires));
    };

    if (UuidLookup* lookup = getUuidLookup()) {
        const QUuid parent(node->getProperty(kParent).toString());
        if (!parent.isNull()) {
            auto container = lookup->get(parent).dynamicCast<ContainerObject>();
            if (usable(container))
                return container;
        }
    }
    for (const QString& key : {kContainer, kRoot}) {
        const QString typeName = node->getProperty(key).toString();
        if (typeName.isEmpty())
            continue;
        auto container = findChildByType(typeName).dynamicCast<ContainerObject>();
        if (usable(container))
            return container;
    }
    return {};
}
