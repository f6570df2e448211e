/*
 * Checks the two ways a command can go when it is pushed for an object: onto the object's undo
 * stack, or, where there is no stack, run at once and deleted. The return value tells the caller
 * which of the two happened.
 */
#include "CommandSetProperty.h"
#include "UndoPush.h"

#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "UndoInspector.h"

#include "LogicDocument.h"

#include "BaseObject.h"

#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// Reports through pointers to the test's own variables, because the command may be gone by the
// time the test looks. Both variables have to outlive it.
struct Tracked : QUndoCommand
{
    Tracked(int* redone, bool* deleted, QUndoCommand* parent = nullptr)
        : QUndoCommand(parent)
        , redone(redone)
        , deleted(deleted)
    { }
    ~Tracked() override { *deleted = true; }
    void redo() override { ++*redone; }
    void undo() override { }
    int* redone;
    bool* deleted;
};

TEST(UndoPushTest, WithoutAStackTheCommandRunsOnceAndIsDeleted)
{
    PanelCatalogue catalogue;
    QSharedPointer<BaseObject> loose = catalogue.create(QStringLiteral("TestAllKinds"));
    // Precondition for this test: an object outside a document has no stack.
    ASSERT_EQ(loose->getUndoStack(), nullptr);

    int redone = 0;
    bool deleted = false;
    EXPECT_FALSE(UndoPush::push(loose, new Tracked(&redone, &deleted)));
    EXPECT_EQ(redone, 1);
    EXPECT_TRUE(deleted);

    // The edit stays although the command is gone: without a stack there is nothing to undo it
    // with.
    EXPECT_FALSE(UndoPush::push(loose, new CommandSetProperty(loose, QStringLiteral("count"), 9, nullptr)));
    EXPECT_EQ(loose->getProperty(QStringLiteral("count")), QVariant(9));

    // A null object with a null command must be accepted and reported as not pushed.
    EXPECT_FALSE(UndoPush::push(static_cast<BaseObject*>(nullptr), nullptr));
}

TEST(UndoPushTest, AGestureIsOneStepWithItsCommandsAsChildren)
{
    PanelCatalogue catalogue;
    PanelDocuments documents(catalogue.library());
    QSharedPointer<LogicDocument> document = documents.logic();
    QSharedPointer<BaseObject> node = PanelDocuments::addNode(document, QStringLiteral("TestAllKinds"), "Node");
    QUndoStack* stack = document->getUndoStack();
    ASSERT_TRUE(stack);
    stack->clear();

    auto* gesture = new QUndoCommand(QStringLiteral("Set Property"));
    // Passing gesture as the parent makes it the owner of the command, so the pointer need not be
    // kept. The child runs when the gesture is pushed, not here.
    new CommandSetProperty(node, QStringLiteral("count"), 9, gesture);
    new CommandSetProperty(node, QStringLiteral("title"), QStringLiteral("New"), gesture);
    EXPECT_TRUE(UndoPush::push(node, gesture));

    UndoInspector inspector(stack);
    EXPECT_EQ(inspector.count(), 1);
    EXPECT_EQ(inspector.lastText(), QStringLiteral("Set Property"));
    EXPECT_EQ(inspector.lastChildClasses(),
        (QStringList{QStringLiteral("CommandSetProperty"), QStringLiteral("CommandSetProperty")}));
    EXPECT_EQ(node->getProperty(QStringLiteral("title")), QVariant(QStringLiteral("New")));
    // One undo takes back both children: count from 9 to 5 and title from New to Title.
    stack->undo();
    EXPECT_EQ(node->getProperty(QStringLiteral("count")), QVariant(5));
    EXPECT_EQ(node->getProperty(QStringLiteral("title")), QVariant(QStringLiteral("Title")));

    // Without a stack the same gesture still happens, children in order.
    QSharedPointer<BaseObject> loose = catalogue.create(QStringLiteral("TestAllKinds"));
    auto* looseGesture = new QUndoCommand(QStringLiteral("Set Property"));
    new CommandSetProperty(loose, QStringLiteral("count"), 1, looseGesture);
    // Two values for the same property make the order visible: 1 then 2 ends at 2, the reverse
    // would end at 1.
    new CommandSetProperty(loose, QStringLiteral("count"), 2, looseGesture);
    EXPECT_FALSE(UndoPush::push(loose, looseGesture));
    EXPECT_EQ(loose->getProperty(QStringLiteral("count")), QVariant(2));
}

} // namespace
