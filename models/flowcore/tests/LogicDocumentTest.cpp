/*
 * Checks the document model without fixture files: which types are registered, what a new document
 * contains, in which order nodes are visited, and how the document finds its containers while the
 * tree changes. Most tests build a tree with the support helpers, change it and ask the document
 * again, since the getters must answer for the tree as it is now. A getter can also change the
 * tree, because getNodeContainer adds a container when it finds none. The last tests turn
 * documents into bytes and back to check that the order of siblings survives.
 */
#include "FlowcoreTestSupport.h"

#include <MetaObject.h>
#include <UuidLookup.h>
#include <XmlDocument.h>

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the visit, which is what the callers compare.
QStringList visitNames(const QSharedPointer<LogicDocument>& document)
{
    QStringList names;
    document->iterateNodes([&](QSharedPointer<BaseObject> node) { names.append(node->getName()); });
    return names;
}

QSharedPointer<ContainerObject> actorContainer(const QSharedPointer<LogicDocument>& document)
{
    // Null for a plain logic document, which has no actor container.
    return document->findChildByType("_ActorContainer").dynamicCast<ContainerObject>();
}

} // namespace

TEST(LogicDocument, RegistrationInTheDesignersOrderAndOnlyOnce)
{
    // A bare library instead of FlowcoreCatalogue, which registers the types in its constructor,
    // before a listener could be connected.
    MetaLibrary library;
    QStringList announced;
    QObject::connect(&library, &MetaLibrary::metaObjectChanged,
        [&](const QString& name, QSharedPointer<const MetaObject>) { announced.append(name); });
    LogicDocument::registerMetaObjects(&library);
    ActorDocument::registerMetaObjects(&library);
    // Compares the sequence and not just the set of names, so moving a registration or adding a
    // type fails here until the list is adapted.
    EXPECT_EQ(announced,
        QStringList({"_Connection", "_LogicDocument", "_NodeContainer", "_ConnectionContainer", "_LogicBlockInput",
            "_LogicBlockOutput", "_LogicBlockSlot", "_LogicBlockSignal", "_LogicPropertyAccess", "_LogicBlockVariable",
            "_LogicBlockWriter", "_LogicVariableWriter", "_LogicIncludeHeader", "_LogicOperatorsUnary",
            "_LogicOperatorUnary", "_LogicOperatorsBinary", "_LogicOperatorBinary", "_LogicOperatorTernary",
            "_LogicCondition", "_LogicConditionBinary", "_LogicSwitch", "_LogicSwitchSelect", "_LogicSequence",
            "_LogicWatcher", "_ActorDocument", "_ActorContainer"}));

    announced.clear();
    // The second registration has to be silent: a repeated signal would tell listeners that a type
    // has changed.
    LogicDocument::registerMetaObjects(&library);
    ActorDocument::registerMetaObjects(&library);
    EXPECT_TRUE(announced.isEmpty());

    auto logic = library.get("_LogicDocument");
    auto actor = library.get("_ActorDocument");
    EXPECT_EQ(actor->displayName, "Logic");
    EXPECT_EQ(actor->properties.keys(), logic->properties.keys());
    EXPECT_TRUE(library.createObject("_ActorDocument").dynamicCast<ActorDocument>());
    EXPECT_EQ(library.get("_NodeContainer")->displayName, "Nodes");
    EXPECT_EQ(library.get("_ActorContainer")->displayName, "Actors");
}

TEST(LogicDocument, DocumentTypeDescription)
{
    FlowcoreCatalogue catalogue;
    auto meta = catalogue.library()->get("_LogicDocument");
    // The order of the keys is part of the expectation too.
    EXPECT_EQ(meta->properties.keys(),
        QStringList({"_uuid", "_name", "_locked", "_lockedRecursive", "simulation", "displayName", "comment",
            "category", "defaultSignal", "icon", "_version", "_revision", "_upgrade", "_future"}));
    // Run-time flags and the name never reach the file.
    for (const char* name : {"_name", "simulation", "_upgrade", "_future"})
        EXPECT_TRUE(meta->properties.value(name).internal && meta->properties.value(name).hidden) << name;
    for (const char* name : {"displayName", "comment", "category", "_version", "_revision"})
        EXPECT_FALSE(meta->properties.value(name).internal) << name;
    // The enum is cast to int because the role is compared as a plain number.
    EXPECT_EQ(meta->properties.value("_revision").role, int(MetaProperty::RoleRevision));
    EXPECT_EQ(meta->properties.value("_revision").defaultValue, QVariant(0));
    EXPECT_EQ(meta->properties.value("category").role, int(MetaProperty::RoleCategory));
    EXPECT_TRUE(meta->properties.value("category").waitFinished);
    EXPECT_TRUE(meta->properties.value("_version").readOnly);
}

TEST(LogicDocument, NewDocumentIsCurrentAndComplete)
{
    FlowcoreCatalogue catalogue;
    for (const char* type : {"_LogicDocument", "_ActorDocument"}) {
        SCOPED_TRACE(type);
        auto document = catalogue.newDocument(type);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->getProperty("_version"), QVariant(40001));
        EXPECT_FALSE(document->getProperty("_upgrade").toBool());
        EXPECT_FALSE(document->isNewerVersion());
        EXPECT_TRUE(document->findChildByType("_NodeContainer").dynamicCast<ContainerObject>());
        EXPECT_TRUE(document->findChildByType("_ConnectionContainer").dynamicCast<ContainerObject>());
        // An actor document has the actor container on top of the node and connection containers.
        EXPECT_EQ(document->getChildren().size(), QString(type) == "_ActorDocument" ? 3 : 2);
        // The getter creates a container if none is found, so two calls in a row must give the
        // same object and not a second one.
        EXPECT_EQ(document->getNodeContainer(), document->getNodeContainer());
        ASSERT_NE(document->getUuidLookup(), nullptr);
    }
}

TEST(LogicDocument, UuidLookupFollowsTheTreeAndSurvivesReconnection)
{
    FlowcoreCatalogue catalogue;
    auto document = catalogue.newDocument();
    auto first = addNode(document->getNodeContainer(), "_LogicSequence", "first");
    EXPECT_EQ(document->getUuidLookup()->get(first->getUuid()), first);

    // The second node is added after the signals are cut, and the lookup must know it all the
    // same. Its removal has to come through as well, or the lookup would still return a node that
    // has left the tree.
    document->disconnectSignals();
    auto second = addNode(document->getNodeContainer(), "_LogicSequence", "second");
    EXPECT_EQ(document->getUuidLookup()->get(first->getUuid()), first);
    EXPECT_EQ(document->getUuidLookup()->get(second->getUuid()), second);
    second->removeFromParent();
    EXPECT_FALSE(document->getUuidLookup()->get(second->getUuid()));
}

TEST(LogicDocument, NodesAreOrderedTopToBottom)
{
    FlowcoreCatalogue catalogue;
    auto document = catalogue.newDocument();
    auto nodes = document->getNodeContainer();
    // Added out of order on purpose. The height decides first, so -5 comes before 10 and 300; "A"
    // and "b" share height 10 and are ordered by name, against the order in which they were added.
    addNode(nodes, "_LogicSequence", "b", 10);
    addNode(nodes, "_LogicSequence", "low", 300);
    addNode(nodes, "_LogicSequence", "A", 10);
    addNode(nodes, "_LogicSequence", "negative", -5);
    EXPECT_EQ(visitNames(document), QStringList({"negative", "A", "b", "low"}));
}

TEST(LogicDocument, ActorDocumentsVisitLogicNodesBeforeActors)
{
    FlowcoreCatalogue catalogue;
    auto document = catalogue.newActorDocument();
    // At -100 the timer lies above the node at 50, so by height alone it would come first. The
    // visit still finishes the node container before it turns to the actors, and then goes down
    // into the timer.
    auto timer = addNode(actorContainer(document), "TestTimer", "timer", -100);
    addNode(timer.dynamicCast<ContainerObject>(), "_LogicSequence", "inside timer");
    addNode(document->getNodeContainer(), "_LogicSequence", "node", 50);
    EXPECT_EQ(visitNames(document), QStringList({"node", "timer", "inside timer"}));
}

TEST(LogicDocument, ActorsInTheNodeGraphMoveToTheActorContainer)
{
    FlowcoreCatalogue catalogue;
    auto document = catalogue.newActorDocument();
    auto timer = addNode(document->getNodeContainer(), "TestTimer", "timer");
    auto tick = addNode(document->getNodeContainer(), "TestTick", "tick");
    auto sequence = addNode(document->getNodeContainer(), "_LogicSequence", "sequence");
    // Adding leaves the actors where they were put; this call sorts them out. Both kinds of actor
    // are moved and set inactive, the container type and the update function, while the logic node
    // stays.
    document->validate();
    for (const auto& actor : {timer, tick}) {
        EXPECT_EQ(actor->getParent(), actorContainer(document));
        EXPECT_EQ(actor->getProperty("_active"), QVariant(false));
    }
    EXPECT_EQ(sequence->getParent(), document->getNodeContainer());
}

TEST(LogicDocument, IterateConnectionsVisitsEachWireOfANodeOnce)
{
    FlowcoreCatalogue catalogue;
    auto document = catalogue.newDocument();
    auto nodes = document->getNodeContainer();
    auto a = addNode(nodes, "_LogicSequence", "a");
    auto b = addNode(nodes, "_LogicBlockSlot", "b");
    auto lonely = addNode(nodes, "_LogicSequence", "lonely");
    auto ab = addWire(document, b, "signal", a, "call", Connection::SignalSlot);
    // Both ends lie on the same node. Matching source and target separately would report this wire
    // twice and give three for "a" instead of two.
    auto self = addWire(document, a, "call", a, "call", Connection::SlotSlot);

    auto wiresOf = [&](const QSharedPointer<BaseObject>& node) {
        QList<QSharedPointer<Connection>> wires;
        document->iterateConnections(node, [&](QSharedPointer<Connection> c) { wires.append(c); });
        return wires;
    };
    EXPECT_EQ(wiresOf(lonely).size(), 0);
    EXPECT_EQ(wiresOf(b), QList<QSharedPointer<Connection>>({ab}));
    const auto ofA = wiresOf(a);
    // The count rules out a repeated wire, and the next check says which two they are without
    // fixing their order.
    EXPECT_EQ(ofA.size(), 2);
    EXPECT_TRUE(ofA.contains(ab) && ofA.contains(self));
}

TEST(LogicDocument, AnImpostorContainerIsPassedOverOnce)
{
    FlowcoreCatalogue catalogue;
    auto document = catalogue.newDocument();
    document->getNodeContainer()->removeFromParent();
    // Carries the type name of a node container but is a plain BaseObject, so a search by type
    // name finds it while the cast to a container fails.
    auto impostor = (new BaseObject(catalogue.library(), "_NodeContainer", QString()))->getSharedPointer();
    impostor->setName("A impostor"); // sorts before the real one
    document->add(impostor);

    auto nodes = document->getNodeContainer();
    ASSERT_TRUE(nodes);
    EXPECT_NE(nodes.staticCast<BaseObject>(), impostor);
    EXPECT_EQ(document->getNodeContainer(), nodes);
    // The connection container, the impostor and one new node container. A fourth child would mean
    // that the second call had not recognised the container made by the first.
    EXPECT_EQ(document->getChildren().size(), 3);
}

TEST(LogicDocument, ContainersAreTheFirstOfTheSortedWalk)
{
    // The document's children sort by name: a node container held inside a
    // child that sorts first wins over a later one of the document's own;
    // one inside a child that sorts last does not.
    FlowcoreCatalogue catalogue;
    MetaLibrary* library = catalogue.library();
    auto document = catalogue.newDocument();
    document->getNodeContainer()->removeFromParent();
    // Each container holds one node with a name of its own, so visitNames reveals which container
    // the document is using.
    auto nodeContainer = [&](const QString& node) {
        auto container = library->createObject("_NodeContainer").dynamicCast<ContainerObject>();
        addNode(container, "_LogicSequence", node);
        return container;
    };
    // The type "Holder" is not registered, so the object is constructed directly instead of
    // through the library.
    auto holder = [&](const QString& name, const QSharedPointer<ContainerObject>& inner) {
        auto container = (new ContainerObject(library, "Holder", QString()))->getSharedPointer();
        container->setName(name);
        container.staticCast<ContainerObject>()->add(inner);
        return container;
    };
    auto own = nodeContainer("own");
    own->setName("B own");
    auto innerFirst = nodeContainer("inside first");
    auto innerLast = nodeContainer("inside last");

    document->add(own);
    document->add(holder("C holder", innerLast));
    // The names sort as "B own" before "C holder", so the walk meets the document's own container
    // first. The holder added below as "A holder" sorts ahead of both, and its inner container
    // takes over.
    EXPECT_EQ(document->getNodeContainer(), own);
    EXPECT_EQ(visitNames(document), QStringList({"own"}));

    document->add(holder("A holder", innerFirst));
    EXPECT_EQ(document->getNodeContainer(), innerFirst);
    EXPECT_EQ(visitNames(document), QStringList({"inside first"}));
    // The getter and the general search by type must agree on which container comes first.
    EXPECT_EQ(document->getNodeContainer().staticCast<BaseObject>(), document->findChildByType("_NodeContainer"));
}

namespace {

// Works without a file, so a document can be saved and loaded many times in memory.
QByteArray saved(const QSharedPointer<BaseObject>& object)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartElement(object->getTypeName());
    object->externalise(writer);
    writer.writeEndElement();
    return bytes;
}

QSharedPointer<BaseObject> loaded(const MetaLibrary* library, const QByteArray& bytes)
{
    XmlDocument document;
    // Text that does not parse gives null here, which the callers catch with an assertion.
    if (!document.setContent(bytes))
        return {};
    return BaseObject::internaliseXml(library, document, {});
}

} // namespace

// Sorted, so it tells which children are there and not how they are arranged.
QStringList childNames(const QSharedPointer<ContainerObject>& container)
{
    QStringList names;
    for (const QSharedPointer<BaseObject>& child : container->getChildren())
        names.append(child->getName());
    names.sort();
    return names;
}

// The containers are found anew whatever happens to the tree: nodes moving
// between containers, containers leaving, entering or nested in the
// document, the document read from a file or read again over itself.
TEST(LogicDocument, ContainersFollowTheTreeAsItChanges)
{
    FlowcoreCatalogue catalogue;
    MetaLibrary* library = catalogue.library();
    QSharedPointer<LogicDocument> document = catalogue.newActorDocument();
    auto nodes = document->getNodeContainer();
    auto wires = document->getConnectionContainer();
    auto actors = actorContainer(document);
    auto a = addNode(nodes, "_LogicSequence", "a");
    auto b = addNode(nodes, "_LogicBlockSlot", "b", 10);
    addWire(document, b, "signal", a, "call", Connection::SignalSlot);

    // Adding a node that already has a parent moves it. The node leaves for the actors and comes
    // back, and neither move may change which container the document reports.
    actors->add(a);
    EXPECT_EQ(document->getNodeContainer(), nodes);
    nodes->add(a);
    EXPECT_EQ(document->getNodeContainer(), nodes);
    EXPECT_EQ(document->getConnectionContainer(), wires);
    EXPECT_EQ(childNames(nodes), QStringList({"a", "b"}));

    // One inside a child that sorts first comes first, until it leaves.
    auto holder = (new ContainerObject(library, "Holder", QString()))->getSharedPointer().staticCast<ContainerObject>();
    holder->setName("A holder");
    auto nested = library->createObject("_NodeContainer").dynamicCast<ContainerObject>();
    holder->add(nested);
    document->add(holder);
    EXPECT_EQ(document->getNodeContainer(), nested);
    // The nested container leaves while its holder stays in the document, so the change happens
    // one level below the document's own children and must still be noticed.
    nested->removeFromParent();
    EXPECT_EQ(document->getNodeContainer(), nodes);

    // A container that left is not found; a new one takes its place.
    nodes->removeFromParent();
    // With no node container left in the tree, this call creates an empty one and adds it to the
    // document.
    auto fresh = document->getNodeContainer();
    EXPECT_NE(fresh, nodes);
    EXPECT_TRUE(fresh->getChildren().isEmpty());
    // The replacement has to go before the old container returns, or two node containers would
    // compete for the first place.
    fresh->removeFromParent();
    document->add(nodes);
    EXPECT_EQ(document->getNodeContainer(), nodes);
    // Takes the document back to its three containers, so that the counts after loading are exact.
    holder->removeFromParent();

    const QByteArray bytes = saved(document);
    auto copy = loaded(library, bytes).dynamicCast<LogicDocument>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(childNames(copy->getNodeContainer()), QStringList({"a", "b"}));
    EXPECT_EQ(copy->getConnectionContainer()->getChildren().size(), 1);
    EXPECT_EQ(copy->getChildren().size(), 3);

    XmlDocument xml;
    ASSERT_TRUE(xml.setContent(bytes));
    // Reads the saved state over the living document. The old containers are replaced and not
    // filled again: the earlier node container loses its parent, and the child count stays at
    // three instead of doubling.
    document->internalise(*xml.documentElement());
    EXPECT_NE(document->getNodeContainer(), nodes);
    EXPECT_FALSE(nodes->getParent());
    EXPECT_EQ(childNames(document->getNodeContainer()), QStringList({"a", "b"}));
    EXPECT_EQ(document->getChildren().size(), 3);
}

// Siblings that only their place tells apart (the same name and the same
// uuid, or a uuid that does not read) keep the document's order, so saving a
// loaded document gives the same text every time.
TEST(LogicDocument, SiblingsAlikeInNameAndUuidSaveInTheSameOrderEveryTime)
{
    FlowcoreCatalogue catalogue;
    // The "#" in the uuid text becomes the running number, so "{bad-#}" gives "{bad-0}" to
    // "{bad-5}", while a text without "#" gives six equal uuids. The target connectors "in0" to
    // "in5" differ in any case and make a swapped order visible in the saved text.
    const auto wires = [](const QByteArray& uuids) {
        QByteArray text;
        for (int i = 0; i < 6; ++i) {
            text += "<_Connection _uuid=\"" + QByteArray(uuids).replace("#", QByteArray::number(i))
                + "\" connectionType=\"OutputInput\" sourceObject=\"{00000000-0000-4000-8000-000000000110}\" "
                  "sourceConnector=\"value\" targetObject=\"{00000000-0000-4000-8000-000000000113}\" "
                  "targetConnector=\"in"
                + QByteArray::number(i) + "\"/>";
        }
        return text;
    };
    const QByteArray head = "<_LogicDocument _uuid=\"{00000000-0000-4000-8000-000000000300}\" _version=\"40001\">";
    const QByteArray nodes = "<_NodeContainer _uuid=\"{00000000-0000-4000-8000-000000000301}\" _name=\"Nodes\"/>";
    const QByteArray wiresOpen
        = "<_ConnectionContainer _uuid=\"{00000000-0000-4000-8000-000000000303}\" _name=\"Connections\">";
    QByteArray sameNodes = "<_NodeContainer _uuid=\"{00000000-0000-4000-8000-000000000301}\" _name=\"Nodes\">";
    // Six nodes with the same name, the same unreadable uuid and the same height; the _x values 0
    // to 5 are all that shows their order.
    for (int i = 0; i < 6; ++i)
        sameNodes += "<_LogicBlockInput _uuid=\"{bad}\" _name=\"X\" _x=\"" + QByteArray::number(i) + "\" _y=\"20\"/>";
    sameNodes += "</_NodeContainer>";
    const struct
    {
        const char* what;
        QByteArray document;
    } cases[] = {
        {"wires whose uuids do not read",
            head + nodes + wiresOpen + wires("{bad-#}") + "</_ConnectionContainer></_LogicDocument>"},
        {"wires of one uuid",
            head + nodes + wiresOpen + wires("{00000000-0000-4000-8000-000000000999}")
                + "</_ConnectionContainer></_LogicDocument>"},
        {"nodes alike at one height", head + sameNodes + "</_LogicDocument>"},
        {"containers of one name",
            head
                + "<_NodeContainer _uuid=\"{x}\" _name=\"Nodes\"/>"
                  "<_ConnectionContainer _uuid=\"{y}\" _name=\"Nodes\"/></_LogicDocument>"},
    };
    for (const auto& c : cases) {
        QSharedPointer<BaseObject> document = loaded(catalogue.library(), c.document);
        ASSERT_TRUE(document) << c.what;
        // The first save is the reference and not the text above, because loading and saving may
        // add or rewrite attributes.
        const QByteArray first = saved(document);
        for (int round = 0; round < 3; ++round) {
            // Each round starts again from the same bytes. An order that depended on addresses or
            // on newly made uuids could come out right once, so the load is repeated three times.
            document = loaded(catalogue.library(), first);
            ASSERT_TRUE(document) << c.what;
            EXPECT_EQ(saved(document), first) << c.what << ", round " << round;
        }
    }
}
