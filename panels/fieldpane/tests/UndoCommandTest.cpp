/*
 * Pushes undo commands onto a real document's undo stack and compares the state of the object
 * after redo and after undo. The base fixture builds a catalogue, a document and one node per
 * test; a counter connected to an object's signals tells a command without effect from one that
 * writes an equal value again. The property tests mix pushed commands with direct edits, because
 * what a command fixes at construction and what it looks up when it runs give different results.
 * The derived fixture supplies parentless objects for the tests that move objects between
 * containers, a file link and no parent.
 */
#include "CommandAddObject.h"
#include "CommandMakePropertyAny.h"
#include "CommandMakePropertyTarget.h"
#include "CommandRemoveObject.h"
#include "CommandSetProperty.h"
#include "CommandSetPropertyDefault.h"

#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "UndoInspector.h"

#include "LogicDocument.h"
#include "ProjectFileLink.h"

#include "BaseObject.h"
#include "ContainerObject.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Counts what an object announces.
struct Announcements
{
    // The object has to be in its starting state already: changes made before this constructor
    // runs are not counted.
    explicit Announcements(BaseObject* object)
    {
        // With context as the receiver, the connections end when this struct is destroyed, so no
        // lambda runs with a dangling this.
        QObject::connect(object->getSignals(), &BaseObjectSignals::propertyChanged, &context,
            [this](BaseObject*, const QString& name, const QVariant& value) {
                names << name;
                values << value;
            });
        QObject::connect(object->getSignals(), &BaseObjectSignals::childAdded, &context,
            [this](BaseObject*, QSharedPointer<BaseObject>) { ++added; });
        QObject::connect(object->getSignals(), &BaseObjectSignals::childRemoved, &context,
            [this](BaseObject*, QSharedPointer<BaseObject>) { ++removed; });
    }
    int total() const { return names.size() + added + removed; }
    // Called between redo and undo so that each direction is counted by itself.
    void reset()
    {
        names.clear();
        values.clear();
        added = removed = 0;
    }

    QObject context;
    QStringList names;
    QVariantList values;
    int added = 0;
    int removed = 0;
};

class UndoCommandTest : public ::testing::Test
{
protected:
    // A failed ASSERT here is fatal, and the test framework then skips the test body, so the tests
    // use document and stack without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        document = documents.logic();
        ASSERT_TRUE(document);
        stack = document->getUndoStack();
        ASSERT_TRUE(stack);
        node = PanelDocuments::addNode(document, QStringLiteral("TestAllKinds"), QStringLiteral("Node"));
        // Whatever adding the node put on the stack is dropped. Tests can then rely on
        // stack->count() and on undo() reaching their own commands first.
        stack->clear();
    }

    // Declared before documents, which is built from its library and is destroyed before it.
    PanelCatalogue catalogue;
    PanelDocuments documents{catalogue.library()};
    QSharedPointer<LogicDocument> document;
    // Borrowed from document, which must outlive its use.
    QUndoStack* stack = nullptr;
    QSharedPointer<BaseObject> node;
};

// One row per behaviour of the property commands: what the object holds
// first, the command, and what redo and undo leave (value read, whether at
// default, whether target-specific, and how many announcements each made).
struct PropertyCase
{
    const char* name;
    // Runs before the stack is cleared and before the counter is connected, so its edits appear
    // neither in the undo history nor in the counts.
    std::function<void(BaseObject&)> prepare;
    // Called after prepare, so the command sees the prepared state when it is constructed. The
    // stack takes ownership of the result on push.
    std::function<QUndoCommand*(QSharedPointer<BaseObject>)> make;
    QVariant afterRedo;
    bool defaultAfterRedo;
    int redoAnnouncements;
    QVariant afterUndo;
    bool defaultAfterUndo;
    int undoAnnouncements;
    // The two target flags come last with a default of false, so rows that never touch targets can
    // leave them out.
    bool targetAfterRedo = false;
    bool targetAfterUndo = false;
};

// The rows below show that this property reads 5 on an object where it was never set.
const QString kCount = QStringLiteral("count");

TEST_F(UndoCommandTest, PropertyCommandsAsOneTable)
{
    // Example of a row with the old value given: the object holds 8 and the command sets 8 with 3
    // as the old value. Redo finds an equal value and announces nothing, while undo writes 3 and
    // announces once. The caller's 3 wins over the 8 that the object really held.
    const PropertyCase cases[] = {
        {"set an equal value: nothing at all", [](BaseObject& o) { o.setProperty(kCount, 7); },
            [](QSharedPointer<BaseObject> o) { return new CommandSetProperty(o, kCount, 7, nullptr); }, 7, false, 0, 7,
            false, 0},
        {"set the default value while at default: nothing at all", [](BaseObject&) {},
            [](QSharedPointer<BaseObject> o) { return new CommandSetProperty(o, kCount, 5, nullptr); }, 5, true, 0, 5,
            true, 0},
        {"set from default: undo resets instead of storing the default", [](BaseObject&) {},
            [](QSharedPointer<BaseObject> o) { return new CommandSetProperty(o, kCount, 9, nullptr); }, 9, false, 1, 5,
            true, 1},
        {"set over an explicit value: undo restores it", [](BaseObject& o) { o.setProperty(kCount, 7); },
            [](QSharedPointer<BaseObject> o) { return new CommandSetProperty(o, kCount, 9, nullptr); }, 9, false, 1, 7,
            false, 1},
        {"set with the old value given by the caller", [](BaseObject& o) { o.setProperty(kCount, 8); },
            [](QSharedPointer<BaseObject> o) { return new CommandSetProperty(o, kCount, 8, 3, nullptr); }, 8, false, 0,
            3, false, 1},
        {"reset an explicit value", [](BaseObject& o) { o.setProperty(kCount, 7); },
            [](QSharedPointer<BaseObject> o) { return new CommandSetPropertyDefault(o, kCount, nullptr); }, 5, true, 1,
            7, false, 1},
        {"reset while at default: nothing at all", [](BaseObject&) {},
            [](QSharedPointer<BaseObject> o) { return new CommandSetPropertyDefault(o, kCount, nullptr); }, 5, true, 0,
            5, true, 0},
        {"reset with the old value given by the caller", [](BaseObject& o) { o.setProperty(kCount, 7); },
            [](QSharedPointer<BaseObject> o) { return new CommandSetPropertyDefault(o, kCount, 2, nullptr); }, 5, true,
            1, 2, false, 1},
        {"make target-specific", [](BaseObject& o) { o.setProperty(kCount, 7); },
            [](QSharedPointer<BaseObject> o) { return new CommandMakePropertyTarget(o, kCount, nullptr); }, 7, false, 1,
            7, false, 1, true, false},
        {"make target-specific when it already is: nothing", [](BaseObject& o) { o.makePropertyTarget(kCount); },
            [](QSharedPointer<BaseObject> o) { return new CommandMakePropertyTarget(o, kCount, nullptr); }, 5, true, 0,
            5, true, 0, true, true},
        {"make shared",
            [](BaseObject& o) {
                // Target first, value second: the 7 then belongs to the target and the shared
                // value stays at its default. Redo drops the target's value and 5 shows through,
                // one announcement. Undo announces twice and ends target-specific at 7. In the
                // other order the shared value would be 7 as well, and redo would not read 5.
                o.makePropertyTarget(kCount);
                o.setProperty(kCount, 7);
            },
            [](QSharedPointer<BaseObject> o) { return new CommandMakePropertyAny(o, kCount, nullptr); }, 5, true, 1, 7,
            false, 2, false, true},
        {"make shared when it already is: nothing", [](BaseObject& o) { o.setProperty(kCount, 7); },
            [](QSharedPointer<BaseObject> o) { return new CommandMakePropertyAny(o, kCount, nullptr); }, 7, false, 0, 7,
            false, 0},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each row keeps values and target marks of one row out of the next.
        QSharedPointer<BaseObject> object
            = PanelDocuments::addNode(document, QStringLiteral("TestAllKinds"), QString::fromLatin1(c.name));
        c.prepare(*object);
        // Removes commands that creating or preparing the object may have pushed, so the single
        // undo below reverts this row's command.
        stack->clear();
        Announcements seen(object.data());
        // push() calls redo() at once, so the checks that follow describe the state after redo.
        stack->push(c.make(object));
        EXPECT_EQ(object->getProperty(kCount), c.afterRedo);
        EXPECT_EQ(object->isPropertyDefault(kCount), c.defaultAfterRedo);
        EXPECT_EQ(object->isPropertyTarget(kCount), c.targetAfterRedo);
        // Property announcements alone are compared here; children added or removed are not part
        // of this table.
        EXPECT_EQ(seen.names.size(), c.redoAnnouncements);
        seen.reset();
        stack->undo();
        EXPECT_EQ(object->getProperty(kCount), c.afterUndo);
        // Tells a real reset from storing the default: after undoing 5 to 9, the value 5 would
        // read the same either way, but just a reset makes this true.
        EXPECT_EQ(object->isPropertyDefault(kCount), c.defaultAfterUndo);
        EXPECT_EQ(object->isPropertyTarget(kCount), c.targetAfterUndo);
        EXPECT_EQ(seen.names.size(), c.undoAnnouncements);
        EXPECT_TRUE(UndoInspector(stack).lastText().isEmpty());
    }
}

// Walks back through a default, an edit to 6, an edit to 5 and a reset. The last undo has to end
// in the default state and not in a stored 5, although both read as 5.
TEST_F(UndoCommandTest, EditThenUndoLeavesAValueThatResetCanClear)
{
    stack->push(new CommandSetProperty(node, kCount, 9, nullptr));
    stack->undo();
    ASSERT_TRUE(node->isPropertyDefault(kCount));
    // A later edit to the default value itself, then "Reset to default value".
    stack->push(new CommandSetProperty(node, kCount, 6, nullptr));
    // 5 equals the default, but the property holds 6 at this point, so this is a real change and
    // not the case without effect from the table.
    stack->push(new CommandSetProperty(node, kCount, 5, nullptr));
    stack->push(new CommandSetPropertyDefault(node, kCount, nullptr));
    stack->undo();
    stack->undo();
    stack->undo();
    EXPECT_TRUE(node->isPropertyDefault(kCount));
    EXPECT_EQ(node->getProperty(kCount), QVariant(5));
}

// Separates the moment a command decides whether it has work to do, its construction, from the
// moment it does that work, its redo.
TEST_F(UndoCommandTest, TargetCommandsDecideAtConstructionAndActOnTheCurrentTarget)
{
    // Made when the property was shared: the command acts later even though
    // the property has become target-specific in between.
    auto* makeTarget = new CommandMakePropertyTarget(node, kCount, nullptr);
    node->makePropertyTarget(kCount);
    // Shared again before the push, so there is a change left for the command to make when it
    // runs.
    node->makePropertyAny(kCount);
    stack->push(makeTarget);
    EXPECT_TRUE(node->isPropertyTarget(kCount));

    // Made when the property was shared: it stays without effect after the
    // property has become target-specific.
    node->makePropertyAny(kCount);
    node->setProperty(kCount, 7);
    auto* makeAny = new CommandMakePropertyAny(node, kCount, nullptr);
    node->makePropertyTarget(kCount);
    // The target's 1 differs from the shared 7, so a command that did act would show up as a
    // reading of 7.
    node->setProperty(kCount, 1);
    // Connected after the direct edits, so the expected zero covers exactly one redo and one undo.
    Announcements seen(node.data());
    stack->push(makeAny);
    stack->undo();
    EXPECT_EQ(seen.names.size(), 0);
    EXPECT_TRUE(node->isPropertyTarget(kCount));
    EXPECT_EQ(node->getProperty(kCount), QVariant(1));
}

// Shared 3, target 7. Making the property shared uncovers the 3, and undo has to bring back both
// the target mark and the 7, which the object itself no longer shows by then.
TEST_F(UndoCommandTest, MakeSharedUndoRestoresTheTargetValueOverADifferentSharedValue)
{
    node->setProperty(kCount, 3);
    node->makePropertyTarget(kCount);
    node->setProperty(kCount, 7);
    stack->push(new CommandMakePropertyAny(node, kCount, nullptr));
    EXPECT_EQ(node->getProperty(kCount), QVariant(3));
    stack->undo();
    EXPECT_TRUE(node->isPropertyTarget(kCount));
    EXPECT_EQ(node->getProperty(kCount), QVariant(7));
}

// The shared value goes from 1 to 2 by command, then the first target gets its own copy, 2. On the
// second target the property is made specific too and set to 40. Undo writes the remembered 1 over
// that 40, and switching back shows the first target's 2 untouched.
TEST_F(UndoCommandTest, UndoActsOnTheTargetCurrentWhenItRuns)
{
    node->setProperty(kCount, 1);
    stack->push(new CommandSetProperty(node, kCount, 2, nullptr));
    node->makePropertyTarget(kCount);
    documents.setTarget(QStringLiteral("Other"));
    node->makePropertyTarget(kCount);
    ASSERT_TRUE(node->isPropertyTarget(kCount));
    node->setProperty(kCount, 40);
    // The command was made while the property was shared, but it writes to the value that is in
    // effect now.
    stack->undo();
    EXPECT_EQ(node->getProperty(kCount), QVariant(1));
    documents.setTarget(QStringLiteral("Default"));
    EXPECT_EQ(node->getProperty(kCount), QVariant(2));
}

class ObjectCommandTest : public UndoCommandTest
{
protected:
    // The container that the fixture's node was added to.
    QSharedPointer<ContainerObject> nodes() { return document->getNodeContainer(); }
    // Creates the object straight from the library, so it has a name but no parent until a command
    // gives it one.
    QSharedPointer<BaseObject> loose(const QString& name)
    {
        QSharedPointer<BaseObject> object = catalogue.library()->createObject(QStringLiteral("TestAllKinds"));
        object->setName(name);
        return object;
    }
};

// With no former parent to return to, undo leaves the object parentless. The container announces
// two additions, for push and redo, and one removal, for undo.
TEST_F(ObjectCommandTest, AddWithoutParentRemovesOnUndoAndAddsAgainOnRedo)
{
    QSharedPointer<BaseObject> fresh = loose(QStringLiteral("Fresh"));
    Announcements seen(nodes().data());
    stack->push(new CommandAddObject(nodes(), fresh, nullptr));
    EXPECT_EQ(fresh->getParent(), nodes().staticCast<BaseObject>());
    stack->undo();
    EXPECT_FALSE(fresh->getParent());
    EXPECT_FALSE(nodes()->getChildren().contains(fresh));
    stack->redo();
    EXPECT_TRUE(nodes()->getChildren().contains(fresh));
    EXPECT_EQ(seen.added, 2);
    EXPECT_EQ(seen.removed, 1);
}

TEST_F(ObjectCommandTest, AddUndoesAMoveAsAMoveBack)
{
    // A second container of the same document, so the move stays on one undo stack.
    QSharedPointer<ContainerObject> other
        = PanelDocuments::childContainer(document, QStringLiteral("_ConnectionContainer"));
    stack->push(new CommandAddObject(other, node, nullptr));
    EXPECT_EQ(node->getParent(), other.staticCast<BaseObject>());
    EXPECT_FALSE(nodes()->getChildren().contains(node));
    stack->undo();
    EXPECT_EQ(node->getParent(), nodes().staticCast<BaseObject>());
    EXPECT_FALSE(other->getChildren().contains(node));
}

// The node is in this container already. Taking it out and putting it back would give the same
// children, so the announcements are checked as well.
TEST_F(ObjectCommandTest, AddToItsOwnContainerChangesNothing)
{
    Announcements seen(nodes().data());
    stack->push(new CommandAddObject(nodes(), node, nullptr));
    stack->undo();
    stack->redo();
    EXPECT_EQ(seen.total(), 0);
    EXPECT_TRUE(nodes()->getChildren().contains(node));
}

TEST_F(ObjectCommandTest, AddOfAProxiedObjectTakesItFromTheProxyAndUndoGivesItBack)
{
    // A second document's link stands in for a proxy holding an object.
    QSharedPointer<BaseObject> held = loose(QStringLiteral("Held"));
    QSharedPointer<ProjectFileLink> link = documents.link(held, QStringLiteral("Held.kro"));
    // Precondition: the link holds the object, which makes the link its former parent in the steps
    // below.
    ASSERT_EQ(link->getObject(), held);

    stack->push(new CommandAddObject(nodes(), held, nullptr));
    EXPECT_EQ(held->getParent(), nodes().staticCast<BaseObject>());
    EXPECT_FALSE(link->getObject()) << "the object has two parents";

    // Both directions are checked after undo: the link has its object again and the object names
    // the link as its parent.
    stack->undo();
    EXPECT_EQ(link->getObject(), held);
    EXPECT_EQ(held->getParent(), link.staticCast<BaseObject>());
    EXPECT_FALSE(nodes()->getChildren().contains(held));

    stack->redo();
    EXPECT_FALSE(link->getObject());
    EXPECT_TRUE(nodes()->getChildren().contains(held));
}

// Moving a document into a container inside it would make it its own ancestor. The command is
// still recorded as one step on the stack, but neither redo nor undo changes the parent.
TEST_F(ObjectCommandTest, AddingADocumentIntoItselfLeavesItWithItsProxy)
{
    QSharedPointer<BaseObject> link = document->getParent();
    ASSERT_TRUE(link);
    auto* command = new CommandAddObject(nodes(), document, nullptr);
    stack->push(command);
    EXPECT_EQ(document->getParent(), link);
    EXPECT_EQ(stack->count(), 1);
    stack->undo();
    EXPECT_EQ(document->getParent(), link);
}

// Undo puts the node back into the container; its position among the children is not checked.
TEST_F(ObjectCommandTest, RemoveAndItsUndo)
{
    stack->push(new CommandRemoveObject(nodes(), node, nullptr));
    EXPECT_FALSE(nodes()->getChildren().contains(node));
    EXPECT_FALSE(node->getParent());
    stack->undo();
    EXPECT_TRUE(nodes()->getChildren().contains(node));

    // Removing what the container does not hold does nothing.
    QSharedPointer<BaseObject> stranger = loose(QStringLiteral("Stranger"));
    // Connected after the first removal has been undone, so that removal is not counted against
    // the expected zero.
    Announcements seen(nodes().data());
    stack->push(new CommandRemoveObject(nodes(), stranger, nullptr));
    stack->undo();
    EXPECT_EQ(seen.removed, 0);
}

// Once the container has released the node and the fixture's pointer is reset, the command on the
// stack holds the last strong reference. Undo depends on it, and clearing the stack must free the
// object.
TEST_F(ObjectCommandTest, CommandsKeepTheirObjectsAliveUntilTheStackLetsGo)
{
    QWeakPointer<BaseObject> watch = node;
    stack->push(new CommandRemoveObject(nodes(), node, nullptr));
    node.reset();
    EXPECT_FALSE(watch.isNull());
    stack->clear();
    EXPECT_TRUE(watch.isNull());
}

} // namespace
