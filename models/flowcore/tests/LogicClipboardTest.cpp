/*
 * Copies, cuts and pastes parts of a small actor document as XML text and checks which nodes and
 * wires arrive, where they land and what they are joined to. The text from copyToString or
 * cutToString goes into pasteFromString, which returns the new nodes and wires together in one
 * set. Pasted objects get fresh uuids, so the tests find them by name and compare wire ends with
 * the new or the old uuids. Snapshots of the whole document before and after show that copying,
 * and pasting refused text, leave it unchanged. The last tests hand in text written by hand and
 * count how often a guarded factory runs.
 */
#include "FlowcoreTestSupport.h"

#include <MetaObject.h>
#include <UuidLookup.h>

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

using ObjectSet = QSet<QSharedPointer<BaseObject>>;

// Serialises the whole document to text, so one comparison covers nodes, wires and properties
// alike. The root element is opened and closed here because externalise writes into the element
// that is currently open.
QString snapshot(const QSharedPointer<LogicDocument>& document)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(document->getTypeName());
    document->externalise(writer);
    writer.writeEndElement();
    return text;
}

// The set has no dependable order, so callers tell the wires apart by their connectors and not by
// position.
QList<QSharedPointer<Connection>> connections(const ObjectSet& objects)
{
    QList<QSharedPointer<Connection>> result;
    for (const auto& object : objects) {
        if (auto connection = object.dynamicCast<Connection>())
            result.append(connection);
    }
    return result;
}

// If several objects share the name, which one comes back is unspecified, since a set is searched.
// Null means that none matched.
QSharedPointer<BaseObject> named(const ObjectSet& objects, const QString& name)
{
    for (const auto& object : objects) {
        if (object->getName() == name)
            return object;
    }
    return {};
}

// A document with an input, a slot, a timer actor holding a sequence, and
// the wires slot -> sequence, input -> timer and slot -> timer.
class LogicClipboard : public ::testing::Test
{
protected:
    // The three wires stand for three relations to a selection of slot and timer: slot to sequence
    // ends at a child of a selected node, input to timer starts at an unselected one, and slot to
    // timer has both ends selected.
    void SetUp() override
    {
        document = catalogue.newActorDocument();
        actors = document->findChildByType("_ActorContainer").dynamicCast<ContainerObject>();
        input = addNode(document->getNodeContainer(), "_LogicBlockInput", "input", 0);
        slot = addNode(document->getNodeContainer(), "_LogicBlockSlot", "slot", 40);
        timer = addNode(actors, "TestTimer", "timer", 0);
        // Placed inside the timer and not beside it, so that a deep copy of the timer has
        // something to bring along.
        sequence = addNode(timer.dynamicCast<ContainerObject>(), "_LogicSequence", "sequence", 0);
        slotToSequence = addWire(document, slot, "signal", sequence, "call", Connection::SignalSlot);
        inputToTimer = addWire(document, input, "value", timer, "Reset", Connection::OutputInput);
        slotToTimer = addWire(document, slot, "signal", timer, "Start", Connection::SignalSlot);
    }

    FlowcoreCatalogue catalogue;
    QSharedPointer<ActorDocument> document;
    QSharedPointer<ContainerObject> actors;
    QSharedPointer<BaseObject> input, slot, timer, sequence;
    QSharedPointer<Connection> slotToSequence, inputToTimer, slotToTimer;
};

} // namespace

TEST_F(LogicClipboard, AnEmptySelectionPastesNothing)
{
    const QString text = document->copyToString({}, true, nullptr);
    // Both containers are written even when nothing is selected, so the text is still a complete
    // fragment and pasting it is a valid step without effect.
    EXPECT_TRUE(text.contains("<_NodeContainer/>"));
    EXPECT_TRUE(text.contains("<_ConnectionContainer/>"));
    EXPECT_TRUE(text.contains("_version=\"40001\""));
    const QString before = snapshot(document);
    EXPECT_TRUE(document->pasteFromString(text, true, true).isEmpty());
    EXPECT_EQ(snapshot(document), before);
}

TEST_F(LogicClipboard, PasteIntoTheSameDocumentRemapsWiresAndKeepsOuterEnds)
{
    // A node of a type the catalogue does not know saves every property it
    // stores.
    auto gadget = addNode(document->getNodeContainer(), "UnknownGadget", "gadget", 80);
    const QString before = snapshot(document);
    // The input stays out of the selection on purpose; its wire to the timer has to find the
    // original again on pasting.
    const QString text = document->copyToString({slot, timer, gadget}, true, nullptr);
    // Copying reads the document and must not leave marks in it, such as the attributes checked at
    // the end of this test.
    EXPECT_EQ(snapshot(document), before);

    // The second round pastes the same text into a document that already holds the first copies
    // under the same names. The wires must still lead to the nodes of their own round, and the
    // uuids must be fresh again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const ObjectSet pasted = document->pasteFromString(text, true, true);
        auto newSlot = named(pasted, "slot");
        auto newTimer = named(pasted, "timer");
        ASSERT_TRUE(newSlot && newTimer && named(pasted, "gadget"));
        EXPECT_NE(newSlot->getUuid(), slot->getUuid());
        EXPECT_EQ(newSlot->getParent(), document->getNodeContainer());
        EXPECT_EQ(newTimer->getParent(), actors);
        // The deep copy of the timer brought its sequence along, renewed.
        auto newSequence = newTimer.dynamicCast<ContainerObject>()->findChild("sequence");
        ASSERT_TRUE(newSequence);
        EXPECT_NE(newSequence->getUuid(), sequence->getUuid());

        const auto wires = connections(pasted);
        // Slot to sequence, input to timer and slot to timer: all three survive because outer
        // wires are kept.
        ASSERT_EQ(wires.size(), 3);
        for (const auto& wire : wires) {
            EXPECT_EQ(wire->getParent(), document->getConnectionContainer());
            EXPECT_TRUE(document->getUuidLookup()->get(wire->getSourceObject()));
            EXPECT_TRUE(document->getUuidLookup()->get(wire->getTargetObject()));
            // The target connector is different for each of the three wires, so it serves to
            // identify them.
            if (wire->getTargetConnector() == "call") {
                // slot -> sequence follows both renewed ends.
                EXPECT_EQ(wire->getSourceObject(), newSlot->getUuid());
                EXPECT_EQ(wire->getTargetObject(), newSequence->getUuid());
            } else if (wire->getTargetConnector() == "Reset") {
                // The unselected input is joined again.
                EXPECT_EQ(wire->getSourceObject(), input->getUuid());
                EXPECT_EQ(wire->getTargetObject(), newTimer->getUuid());
            } else {
                EXPECT_EQ(wire->getSourceObject(), newSlot->getUuid());
                EXPECT_EQ(wire->getTargetObject(), newTimer->getUuid());
            }
        }
    }
    // The clipboard attributes do not stay behind in the document.
    const QString after = snapshot(document);
    EXPECT_TRUE(after.contains("UnknownGadget"));
    // The unknown gadget makes this check sharp: since it saves all it stores, a leftover
    // clipboard attribute would show up in its element.
    for (const char* attribute : {"__parent", "__container", "__root", "ObjectName"})
        EXPECT_FALSE(after.contains(attribute)) << attribute;
}

TEST_F(LogicClipboard, PasteIntoAnotherDocument)
{
    const QString text = document->copyToString({slot, timer}, true, nullptr);

    // A plain logic document has no actor container: the timer is dropped,
    // and with it every wire that needs it.
    auto logic = catalogue.newDocument();
    const ObjectSet intoLogic = logic->pasteFromString(text, true, true);
    // The set counts wires too, so a size of one proves that the slot came alone.
    EXPECT_EQ(intoLogic.size(), 1);
    EXPECT_TRUE(named(intoLogic, "slot"));

    // An actor document with an object named like the unselected input gets
    // the outer wire joined to that object, but only with outer wires kept.
    auto other = catalogue.newActorDocument();
    // The namesake is a variable while the original is an input, so the match goes by name and not
    // by type.
    auto namesake = addNode(other->getNodeContainer(), "_LogicBlockVariable", "input");
    ObjectSet pasted = other->pasteFromString(text, true, true);
    EXPECT_EQ(connections(pasted).size(), 3);
    bool joined = false;
    // One of the three wires has to start at the namesake; the other two start at the pasted slot.
    for (const auto& wire : connections(pasted))
        joined = joined || wire->getSourceObject() == namesake->getUuid();
    EXPECT_TRUE(joined);

    auto innerOnly = catalogue.newActorDocument();
    addNode(innerOnly->getNodeContainer(), "_LogicBlockVariable", "input");
    // Only wires between pasted nodes themselves: slot -> timer.
    pasted = innerOnly->pasteFromString(text, true, false);
    ASSERT_EQ(connections(pasted).size(), 1);
    EXPECT_EQ(connections(pasted).first()->getTargetConnector(), "Start");
}

TEST_F(LogicClipboard, ShallowCopyWritesOnlySelectedChildren)
{
    // A second child beside the sequence, never selected itself, which separates the deep copy
    // from the shallow one.
    auto other = addNode(timer.dynamicCast<ContainerObject>(), "_LogicCondition", "other", 10);
    const QString deep = document->copyToString({timer}, true, nullptr);
    EXPECT_TRUE(deep.contains("sequence"));
    // Searched by uuid because a short name such as "other" could turn up elsewhere in the text.
    EXPECT_TRUE(deep.contains(other->getUuid().toString()));

    const QString shallow = document->copyToString({timer, sequence}, false, nullptr);
    EXPECT_TRUE(shallow.contains("sequence"));
    EXPECT_FALSE(shallow.contains(other->getUuid().toString()));
    // Wires that touch only unselected children are not copied.
    EXPECT_TRUE(deep.contains(slotToTimer->getUuid().toString()));
    EXPECT_TRUE(deep.contains(inputToTimer->getUuid().toString()));
    // The sequence is in the deep text, yet its wire is not: being carried along inside the timer
    // does not count as selected. In the shallow copy the sequence is selected itself, and the
    // wire is written.
    EXPECT_FALSE(deep.contains(slotToSequence->getUuid().toString()));
    EXPECT_TRUE(shallow.contains(slotToSequence->getUuid().toString()));
}

TEST_F(LogicClipboard, ANodeInsideAnUnselectedContainerGoesBackThere)
{
    const QString text = document->copyToString({sequence}, false, nullptr);
    // The node carries three hints about its old place, from exact to general: the uuid of its
    // parent, the type of that parent and the type of the top-level container. Pasting tries them
    // in this order, as the steps below show.
    EXPECT_TRUE(text.contains("__parent=\"" + timer->getUuid().toString() + "\""));
    EXPECT_TRUE(text.contains("__container=\"TestTimer\""));
    EXPECT_TRUE(text.contains("__root=\"_ActorContainer\""));

    const ObjectSet pasted = document->pasteFromString(text, true, true);
    auto copy = named(pasted, "sequence");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getParent(), timer);
    // The wire from the unselected slot follows the copy.
    ASSERT_EQ(connections(pasted).size(), 1);
    EXPECT_EQ(connections(pasted).first()->getSourceObject(), slot->getUuid());
    EXPECT_EQ(connections(pasted).first()->getTargetObject(), copy->getUuid());

    // Without the timer, a container of the same type takes it; without
    // either, the one of the top-level container.
    timer->removeFromParent();
    auto secondTimer = addNode(actors, "TestTimer", "second timer", 5);
    EXPECT_EQ(named(document->pasteFromString(text, true, true), "sequence")->getParent(), secondTimer);
    secondTimer->removeFromParent();
    EXPECT_EQ(named(document->pasteFromString(text, true, true), "sequence")->getParent(), actors);
    actors->removeFromParent();
    EXPECT_TRUE(document->pasteFromString(text, true, true).isEmpty());
}

TEST_F(LogicClipboard, CutThenPasteRestoresNodesAndWires)
{
    // Maps each removed object to the parent it had, for the nodes and for the wires that were cut
    // with them.
    QMap<QSharedPointer<BaseObject>, QSharedPointer<BaseObject>> removed;
    const QString text = document->cutToString({slot}, removed);
    EXPECT_EQ(removed.size(), 3); // the slot and its two wires
    EXPECT_EQ(removed.value(slot), document->getNodeContainer());
    EXPECT_EQ(removed.value(slotToTimer), document->getConnectionContainer());
    // The test still holds the removed objects through its own pointers, so their missing parent
    // can be checked.
    EXPECT_FALSE(slot->getParent());
    EXPECT_FALSE(slotToSequence->getParent());
    // This wire does not touch the slot and therefore stays in the document.
    EXPECT_TRUE(inputToTimer->getParent());

    const ObjectSet pasted = document->pasteFromString(text, true, true);
    auto restored = named(pasted, "slot");
    ASSERT_TRUE(restored);
    // The paste renews the uuid even though the cut slot has left the document and could no longer
    // clash.
    EXPECT_NE(restored->getUuid(), slot->getUuid());
    const auto wires = connections(pasted);
    ASSERT_EQ(wires.size(), 2);
    for (const auto& wire : wires) {
        EXPECT_EQ(wire->getSourceObject(), restored->getUuid());
        EXPECT_TRUE(wire->getTargetObject() == timer->getUuid() || wire->getTargetObject() == sequence->getUuid());
    }
}

namespace {

// A type whose factory must never run for clipboard text: it stands for the
// project links and documents that open and write files while they load.
class GuardedCatalogue : public LogicClipboard
{
protected:
    void SetUp() override
    {
        // Has to run first, as it creates the document the tests paste into; the guarded type is
        // added to the same catalogue afterwards.
        LogicClipboard::SetUp();
        auto guarded = QSharedPointer<MetaObject>::create();
        // Counts the call and then builds the object as usual, so a forbidden build shows in the
        // counter and does not disturb the paste in another way.
        guarded->factory = [this](const MetaLibrary* lib, const QString& type, const QString& super) {
            ++guardedBuilt;
            return MetaObject::defaultFactory(lib, type, super);
        };
        catalogue.library()->add("guarded", "_FileOpener", guarded);
    }

    int guardedBuilt = 0;
};

const char* const kHead = "<?xml version=\"1.0\"?>\n";

// The root name fills both the opening and the closing tag through %1. The three values are
// inserted in a single pass, so a percent sign inside the node text would not be taken for a
// placeholder.
QString fragment(const QString& nodes, const QString& connections = QString(), const QString& root = "_LogicDocument")
{
    return kHead
        + QString("<%1 _version=\"40001\"><_NodeContainer>%2</_NodeContainer>"
                  "<_ConnectionContainer>%3</_ConnectionContainer></%1>")
              .arg(root, nodes, connections);
}

} // namespace

TEST_F(GuardedCatalogue, RefusedTextPastesNothingAndBuildsNothing)
{
    // An acceptable node. Where it stands beside an intruder, it must not be pasted either: a
    // fragment is taken as a whole or not at all.
    const QString node = "<_LogicSequence _name=\"fine\" __root=\"_NodeContainer\"/>";
    const QString wire = "<_Connection connectionType=\"SignalSlot\"/>";
    // The rows break different rules: no XML or cut-off XML, another root element, a guarded type
    // as a node, named through _super or nested in an actor, a document used as a node, wires
    // among nodes and nodes among wires, an unknown wire type, a wrong second container and a
    // doubled one.
    const QString texts[] = {
        "",
        "not xml at all",
        kHead + QString("<_LogicDocument><_NodeContainer>"),
        fragment(node, wire, "_ActorDocument"),
        fragment(node, wire, "_FileOpener"),
        fragment(node + "<_FileOpener __root=\"_NodeContainer\"/>"),
        fragment(node + "<Lookalike _super=\"_FileOpener\" __root=\"_NodeContainer\"/>"),
        fragment("<TestTimer __root=\"_ActorContainer\"><_FileOpener/></TestTimer>"),
        fragment("<_LogicDocument __root=\"_NodeContainer\"/>"),
        fragment(node + wire),
        fragment(node, wire + node),
        fragment(node, "<Unknown/>"),
        kHead + QString("<_LogicDocument><_NodeContainer/><_ActorContainer/></_LogicDocument>"),
        kHead + QString("<_LogicDocument><_NodeContainer/><_NodeContainer/></_LogicDocument>"),
    };
    const QString before = snapshot(document);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(document->pasteFromString(text, true, true).isEmpty());
        EXPECT_EQ(snapshot(document), before);
    }
    // Checked after the loop, so it covers all texts at once. An empty result alone would not do,
    // because an object could be built and then thrown away.
    EXPECT_EQ(guardedBuilt, 0);

    // The same fragment without the intruder pastes.
    EXPECT_EQ(document->pasteFromString(fragment(node), true, true).size(), 1);
}

TEST_F(GuardedCatalogue, NodesNeverLandOutsideNodeContainers)
{
    // A crafted fragment that points its node at the document itself and
    // at the wire container.
    const QString text = fragment(QString("<_LogicSequence _name=\"stray\" __parent=\"%1\" "
                                          "__container=\"_ConnectionContainer\" __root=\"_ActorDocument\"/>")
                                      .arg(document->getUuid().toString()));
    const QString before = snapshot(document);
    EXPECT_TRUE(document->pasteFromString(text, true, true).isEmpty());
    EXPECT_EQ(snapshot(document), before);
}
