/*
 * Checks where ActorEditor puts new objects, which node class shows them, and which pins an actor
 * or update function shows as `_active` changes. SetUp registers two actor types in the
 * catalogue's library, then makes the document and an editor on it. The tests create objects
 * through the editor's begin and finish commands and read the pins from the node's model. After
 * changing `_active` they call reload() before reading the pins again.
 */
#include "ActorEditor.h"
#include "ActorNode.h"
#include "LogicEditorFixture.h"
#include "UpdateFunctionNode.h"

#include <ActorDocument.h>
#include <ContainerObject.h>
#include <MetaActorObject.h>

#include <QMimeData>

namespace {

using logicEditor::objectNode::InterfaceInfo;

class ActorEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessRules::apply();
        logicEditor::objectNode::clearTypeColors();
        // An actor with the lifecycle slots the runtime calls itself.
        auto life = QSharedPointer<MetaActorObject>::create();
        life->displayName = QStringLiteral("Life");
        life->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
            return (new ContainerObject(lib, type, super))->getSharedPointer();
        };
        life->builtinPropertyX();
        life->builtinPropertyY();
        // Indexing the map creates each slot's entry. Enable is the control here: the tests expect
        // it to stay visible where the other slots are hidden.
        for (const char* slot : {"Initialize", "Start", "Update", "Idle", "End", "Enable"})
            life->slotCallbacks[QLatin1String(slot)].displayName = QLatin1String(slot);
        catalogue.library()->add(QStringLiteral("actortest.h"), QStringLiteral("TestLifeActor"), life);
        // Starts as a copy of the first type, so it keeps the factory and the built-in properties;
        // the slots are then replaced, which leaves Enable alone.
        auto quiet = QSharedPointer<MetaActorObject>::create(*life);
        quiet->slotCallbacks = decltype(quiet->slotCallbacks)();
        quiet->slotCallbacks[QStringLiteral("Enable")].displayName = QStringLiteral("Enable");
        catalogue.library()->add(QStringLiteral("actortest.h"), QStringLiteral("TestQuietActor"), quiet);
        document = documents.actor();
        ASSERT_TRUE(document);
        // Calling init() is left to each test, so that one of them can fill the document
        // beforehand.
        editor = std::make_unique<ActorEditor>(document);
    }
    // The editor goes here, while the document and the catalogue it works on are still alive.
    void TearDown() override { editor.reset(); }

    // Runs both halves of a creation. If the first half gives null, the test is marked as failed,
    // the second half is skipped and null is returned, so a caller that needs the object must
    // check it.
    QSharedPointer<BaseObject> create(const QString& type)
    {
        auto object = editor->commandCreateBegin(type);
        EXPECT_TRUE(object) << type.toStdString();
        if (object)
            editor->commandCreateFinish(object);
        return object;
    }
    QSharedPointer<BaseObject> container(const QString& type) { return document->findChildByType(type); }
    // The pins the node lays out and draws, in order.
    static QStringList shownPins(ObjectNode* node)
    {
        QStringList out;
        for (const InterfaceInfo& pin : node->getModel().getInterfaces()) {
            // One active side is enough to count as shown. A pin with neither is left out, so a
            // name missing from the result may still be in the model.
            if (pin.geometry.leftActive || pin.geometry.rightActive)
                out << pin.name;
        }
        return out;
    }

    // The order matters: documents is built from the library of catalogue, and members are
    // destroyed in reverse.
    PanelCatalogue catalogue;
    PanelDocuments documents{catalogue.library()};
    QSharedPointer<ActorDocument> document;
    std::unique_ptr<ActorEditor> editor;
};

TEST_F(ActorEditorTest, NewObjectsGoToTheirContainersAndGetTheirNodeKinds)
{
    editor->init();
    EXPECT_TRUE(editor->allowOutputVariable());
    auto update = create(QStringLiteral("TestUpdate"));
    auto actor = create(QStringLiteral("TestActor"));
    auto plain = create(QStringLiteral("TestAllKinds"));
    EXPECT_EQ(update->getParent(), container(QStringLiteral("_ActorContainer")));
    EXPECT_EQ(actor->getParent(), container(QStringLiteral("_ActorContainer")));
    EXPECT_EQ(plain->getParent(), container(QStringLiteral("_NodeContainer")));
    EXPECT_TRUE(dynamic_cast<UpdateFunctionNode*>(editor->getNode(update)));
    EXPECT_TRUE(dynamic_cast<ActorNode*>(editor->getNode(actor)));
    ObjectNode* node = editor->getNode(plain);
    ASSERT_TRUE(node);
    // Both casts have to fail, since a plain object is shown by a node of neither special class.
    EXPECT_FALSE(dynamic_cast<ActorNode*>(node) || dynamic_cast<UpdateFunctionNode*>(node));

    // Undo of the creation takes the actor's node item away.
    QUndoStack* stack = PanelDocuments::undoStackOf(document);
    ASSERT_TRUE(stack);
    // Each creation is one undo step. The first undo takes back plain and the second the actor,
    // while update, made first, keeps its node.
    stack->undo();
    stack->undo();
    EXPECT_FALSE(editor->getNode(actor));
    EXPECT_TRUE(editor->getNode(update));
}

TEST_F(ActorEditorTest, ActorsAlreadyInTheDocumentAreShownByInit)
{
    // Added straight to the document before init(), so no creation command of the editor can have
    // made the node; its position has to come from the stored 10 and 20.
    auto actor = PanelDocuments::addNode(document, QStringLiteral("TestActor"), QStringLiteral("t"), 10, 20);
    ASSERT_TRUE(actor);
    editor->init();
    ASSERT_TRUE(dynamic_cast<ActorNode*>(editor->getNode(actor)));
    EXPECT_EQ(editor->getNode(actor)->pos(), QPointF(10, 20));
}

TEST_F(ActorEditorTest, ActorPinsFollowTheActiveState)
{
    editor->init();
    auto life = create(QStringLiteral("TestLifeActor"));
    ASSERT_TRUE(life);
    ObjectNode* node = editor->getNode(life);
    ASSERT_TRUE(node);
    QStringList pins = shownPins(node);
    ASSERT_FALSE(pins.isEmpty());
    EXPECT_EQ(pins.first(), "_active");
    InterfaceInfo active;
    ASSERT_TRUE(node->getModel().findInterface(QStringLiteral("_active"), active));
    EXPECT_EQ(active.label, "Active");
    EXPECT_EQ(active.interfaceType, int(Connection::InterfaceInput));
    // The Active pin only takes a value in, so its right side must refuse wires.
    EXPECT_FALSE(active.rightConnectable);
    EXPECT_EQ(active.color, QColor(33, 185, 223));
    for (const char* hidden : {"Initialize", "Start", "Update", "Idle", "End"})
        EXPECT_FALSE(pins.contains(QLatin1String(hidden))) << hidden;
    EXPECT_TRUE(pins.contains(QStringLiteral("Enable")));

    // Switching the actor off swaps the pins: `_active` goes, Update and Idle appear, and
    // Initialize, Start and End stay hidden as before.
    life->setProperty(QStringLiteral("_active"), false);
    node->reload();
    pins = shownPins(node);
    EXPECT_FALSE(pins.contains(QStringLiteral("_active")));
    EXPECT_TRUE(pins.contains(QStringLiteral("Update")));
    EXPECT_TRUE(pins.contains(QStringLiteral("Idle")));
    for (const char* hidden : {"Initialize", "Start", "End"})
        EXPECT_FALSE(pins.contains(QLatin1String(hidden))) << hidden;

    // Neither Update nor Idle: no Active pin.
    auto quiet = create(QStringLiteral("TestQuietActor"));
    pins = shownPins(editor->getNode(quiet));
    // Nothing here switched this actor off, so the missing pin follows from its slots and not from
    // its state.
    EXPECT_FALSE(pins.contains(QStringLiteral("_active")));
    EXPECT_TRUE(pins.contains(QStringLiteral("Enable")));
}

TEST_F(ActorEditorTest, UpdateFunctionCallPinOnlyWhileInactive)
{
    editor->init();
    auto update = create(QStringLiteral("TestUpdate"));
    ObjectNode* node = editor->getNode(update);
    ASSERT_TRUE(node);
    // `_active` has not been set yet and the pin is already hidden, so a new update function must
    // start out active.
    EXPECT_FALSE(shownPins(node).contains(QStringLiteral("_call")));
    update->setProperty(QStringLiteral("_active"), false);
    // UpdateFunctionNode reads `_active` anew each time its pins are listed, and the reload after
    // the change lets `_call` through.
    node->reload();
    EXPECT_TRUE(shownPins(node).contains(QStringLiteral("_call")));
}

} // namespace
