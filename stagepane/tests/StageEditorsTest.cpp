/*
 * Checks which nodes the widget and application editors build for the objects of a document, which
 * container a newly created object goes into, and which pins a node lays out. Each test fills a
 * document from the fixture's catalogue and runs init() on an editor over it. It then changes the
 * document through the create and delete commands, the undo stack or the containers themselves.
 * After each change it compares the editor's nodes with the document tree. Pins are worked out
 * again by reload(), so a test that changes a property calls it before looking.
 */
#include "ApplicationEditor.h"
#include "RenderFunctionNode.h"
#include "WidgetEditor.h"
#include "WidgetNode.h"

#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"

#include <ApplicationDocument.h>
#include <BaseObject.h>
#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <MetaWidgetObject.h>
#include <WidgetDocument.h>

#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

using logicEditor::objectNode::InterfaceInfo;

// Opens the protected parts the tests look at.
class TestWidgetEditor : public WidgetEditor
{
public:
    using WidgetEditor::containerForNode;
    using WidgetEditor::WidgetEditor;
};

class TestApplicationEditor : public ApplicationEditor
{
public:
    using ApplicationEditor::ApplicationEditor;
    using ApplicationEditor::containerForNode;
};

// Members are destroyed in reverse order, so the editors go before the screen, the documents and
// the catalogue they were built from. Keep the editors last when adding members.
class StageEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessRules::apply();
        // The type colours are reached through a free function and not held by the fixture, so
        // they are cleared here to keep one test's colours out of the next, which compares exact
        // pin colours.
        logicEditor::objectNode::clearTypeColors();
        MetaLibrary* library = catalogue.library();
        // A widget that declares every lifecycle event beside one slot and
        // one signal of its own.
        auto lively = QSharedPointer<MetaWidgetObject>::create();
        lively->displayName = QStringLiteral("Lively");
        // The map's operator[] makes an entry for each event. Without these entries the check that
        // lifecycle events stay hidden would pass on a widget that has none of them.
        for (const QString& event : WidgetNode::standardEvents())
            lively->slotCallbacks[event].displayName = event;
        // The slot and the signal are the counterpart to the lifecycle events: their pins must
        // still show while the events are hidden.
        lively->slotCallbacks[QStringLiteral("Blink")].displayName = QStringLiteral("Blink");
        lively->signalCallbacks[QStringLiteral("Pressed")].displayName = QStringLiteral("Pressed");
        // Tests create this widget by the name TestLively, so it has to be in the library before
        // any of them calls addWidget().
        library->add(QStringLiteral("stagetest.h"), QStringLiteral("TestLively"), lively);
    }

    void TearDown() override
    {
        // Resetting an editor that the test never made does nothing, so one TearDown() serves the
        // tests with either editor, both or none.
        widgetEditor.reset();
        applicationEditor.reset();
    }

    void openScreen()
    {
        screen = documents.page(QStringLiteral("Screen.kro"));
        ASSERT_TRUE(screen);
        // The editor is made but init() is left to the test, which can put objects into the
        // document before that call, after it, or both.
        widgetEditor = std::make_unique<TestWidgetEditor>(screen);
    }

    // Takes the parent as a plain object, so that a layout returned by an earlier call can be
    // passed straight back in for nesting. The cast gives null for a parent that holds no
    // children. All widgets get the same 40 by 20 rectangle, since no test here looks at their
    // geometry.
    QSharedPointer<BaseObject> addWidget(
        const QSharedPointer<BaseObject>& parent, const QString& type, const QString& name)
    {
        return PanelDocuments::addWidget(parent.dynamicCast<ContainerObject>(), type, name, 0, 0, 40, 20);
    }

    // The pins the node lays out, in order.
    static QStringList shownPins(ObjectNode* node)
    {
        // A null node gives an empty list, so a check that some pin is present fails cleanly
        // instead of crashing.
        QStringList out;
        if (!node)
            return out;
        // The model can hold pins that are not laid out. A pin counts as shown when at least one
        // of its sides is active; one with both sides inactive is left out here, though
        // findInterface() may still find it.
        for (const InterfaceInfo& pin : node->getModel().getInterfaces()) {
            if (pin.geometry.leftActive || pin.geometry.rightActive)
                out << pin.name;
        }
        return out;
    }

    PanelCatalogue catalogue;
    // Takes the library pointer from the catalogue while the fixture is being built, so the
    // catalogue has to be declared above it.
    PanelDocuments documents{catalogue.library()};
    QSharedPointer<WidgetDocument> screen;
    std::unique_ptr<TestWidgetEditor> widgetEditor;
    std::unique_ptr<TestApplicationEditor> applicationEditor;
};

TEST_F(StageEditorsTest, WidgetsAtEveryDepthBecomeWidgetNodesAndNewOnesGoToTheWidgetContainer)
{
    openScreen();
    auto widgets = screen->getWidgetContainer();
    // The layout sits directly in the widget container and the widget one level below it. Both are
    // there before init(), which has to go down the tree to give the inner one a node.
    auto panel = addWidget(widgets, QStringLiteral("TestLayout"), QStringLiteral("panel"));
    auto inner = addWidget(panel, QStringLiteral("TestWidget"), QStringLiteral("inner"));
    widgetEditor->init();
    EXPECT_TRUE(dynamic_cast<WidgetNode*>(widgetEditor->getNode(panel)));
    EXPECT_TRUE(dynamic_cast<WidgetNode*>(widgetEditor->getNode(inner)));
    EXPECT_FALSE(widgetEditor->getNode(widgets)) << "the container itself is no node";

    // Pairs a type with the container that must receive it. TestRender and TestAllKinds share the
    // node container, so the target does not simply differ from type to type.
    const struct
    {
        const char* type;
        const char* container;
    } cases[] = {
        {"TestWidget", "_WidgetContainer"},
        {"TestRender", "_NodeContainer"},
        {"TestActor", "_ActorContainer"},
        {"TestAllKinds", "_NodeContainer"},
    };
    for (const auto& c : cases) {
        auto object = widgetEditor->commandCreateBegin(QLatin1String(c.type));
        ASSERT_TRUE(object) << c.type;
        // Asked between begin and finish, before the object is placed. The parent check after
        // commandCreateFinish() then shows that the object really went to the container named
        // here.
        EXPECT_EQ(widgetEditor->containerForNode(object), screen->findChildByType(QLatin1String(c.container)))
            << c.type;
        widgetEditor->commandCreateFinish(object);
        EXPECT_EQ(object->getParent(), screen->findChildByType(QLatin1String(c.container))) << c.type;
        ASSERT_TRUE(widgetEditor->getNode(object)) << c.type;
    }
    EXPECT_TRUE(widgetEditor->allowOutputVariable());
}

TEST_F(StageEditorsTest, RenderFunctionsGetTheirOwnNodeWithCallOnlyWhileInactive)
{
    openScreen();
    // One in the node container, one placed among the widgets.
    auto asNode = PanelDocuments::addNode(screen, QStringLiteral("TestRender"), QStringLiteral("fill"));
    // This one goes in through the container itself, so that the same function type stands in two
    // places. The loop expects the same kind of node for both, whatever the parent is.
    auto drawn = catalogue.create(QStringLiteral("TestRender"));
    screen->getWidgetContainer()->add(drawn);
    widgetEditor->init();
    for (const auto& object : {asNode, drawn}) {
        ObjectNode* node = widgetEditor->getNode(object);
        ASSERT_TRUE(dynamic_cast<RenderFunctionNode*>(node)) << object->getName().toStdString();
        EXPECT_FALSE(dynamic_cast<WidgetNode*>(node));
        // The steps below only mean something if the function starts out active, so that is
        // asserted first. While it is active "_call" is hidden and "color" shows; once "_active"
        // is false and the node reloaded, "_call" shows as well.
        ASSERT_TRUE(object->getProperty(QStringLiteral("_active")).toBool());
        EXPECT_FALSE(shownPins(node).contains(QStringLiteral("_call")));
        EXPECT_TRUE(shownPins(node).contains(QStringLiteral("color")));
        object->setProperty(QStringLiteral("_active"), false);
        node->reload();
        EXPECT_TRUE(shownPins(node).contains(QStringLiteral("_call")));
    }
}

TEST_F(StageEditorsTest, WidgetNodePinsFollowTheAllocationAndHideLifecycleEvents)
{
    openScreen();
    widgetEditor->init();
    // Added after init(), so the node looked up next exists only if the editor follows changes to
    // the document.
    auto widget = addWidget(screen->getWidgetContainer(), QStringLiteral("TestLively"), QStringLiteral("lively"));
    ObjectNode* node = widgetEditor->getNode(widget);
    ASSERT_TRUE(node);

    // Only the exact texts "Lazy" and "Lazy Persistent" count as lazy. An empty value and the
    // lower-case "lazy" have to behave like "Static".
    const struct
    {
        const char* allocation;
        bool lazy;
    } cases[] = {{"Static", false}, {"Lazy", true}, {"Lazy Persistent", true}, {"", false}, {"lazy", false}};
    for (const auto& c : cases) {
        widget->setProperty(QStringLiteral("_allocation"), QLatin1String(c.allocation));
        node->reload();
        const QStringList pins = shownPins(node);
        // first() on an empty list is out of range, so the loop stops here if the node shows no
        // pins.
        ASSERT_FALSE(pins.isEmpty()) << c.allocation;
        EXPECT_EQ(pins.first(), "_context") << c.allocation;
        if (c.lazy) {
            ASSERT_GE(pins.size(), 3);
            // mid(1, 2) takes the pins at positions 1 and 2, so a lazy widget's list must start
            // "_context", "_activate", "_destroy" in just that order.
            EXPECT_EQ(pins.mid(1, 2), (QStringList{"_activate", "_destroy"})) << c.allocation;
        } else {
            EXPECT_FALSE(pins.contains(QStringLiteral("_activate"))) << c.allocation;
            EXPECT_FALSE(pins.contains(QStringLiteral("_destroy"))) << c.allocation;
        }
        for (const QString& event : WidgetNode::standardEvents())
            EXPECT_FALSE(pins.contains(event)) << c.allocation << " " << event.toStdString();
        EXPECT_TRUE(pins.contains(QStringLiteral("Blink"))) << c.allocation;
        EXPECT_TRUE(pins.contains(QStringLiteral("Pressed"))) << c.allocation;
    }

    // The last row of the table left the widget with "lazy", which has no activate or destroy pin,
    // so a lazy allocation is set again before those pins are looked up.
    widget->setProperty(QStringLiteral("_allocation"), QStringLiteral("Lazy Persistent"));
    node->reload();
    InterfaceInfo pointer;
    ASSERT_TRUE(node->getModel().findInterface(QStringLiteral("_context"), pointer));
    EXPECT_EQ(pointer.label, "Pointer");
    EXPECT_EQ(pointer.interfaceType, int(Connection::InterfaceOutput));
    // The pointer is an output and takes wires on its right side only, while the activate slot
    // below can be wired on both sides.
    EXPECT_FALSE(pointer.leftConnectable);
    EXPECT_TRUE(pointer.rightConnectable);
    EXPECT_EQ(pointer.color, QColor(224, 41, 36));
    InterfaceInfo activate;
    ASSERT_TRUE(node->getModel().findInterface(QStringLiteral("_activate"), activate));
    EXPECT_EQ(activate.label, "Activate");
    EXPECT_EQ(activate.interfaceType, int(Connection::InterfaceSlot));
    EXPECT_TRUE(activate.leftConnectable && activate.rightConnectable);
    EXPECT_EQ(activate.color, QColor(204, 204, 204));
    InterfaceInfo destroy;
    ASSERT_TRUE(node->getModel().findInterface(QStringLiteral("_destroy"), destroy));
    EXPECT_EQ(destroy.label, "Destroy");
}

TEST_F(StageEditorsTest, RemovingAWidgetTakesTheNodesOfEveryWidgetNestedInIt)
{
    openScreen();
    auto widgets = screen->getWidgetContainer();
    auto outer = addWidget(widgets, QStringLiteral("TestLayout"), QStringLiteral("outer"));
    auto middle = addWidget(outer, QStringLiteral("TestLayout"), QStringLiteral("middle"));
    auto deepest = addWidget(middle, QStringLiteral("TestLively"), QStringLiteral("deepest"));
    auto sibling = addWidget(widgets, QStringLiteral("TestWidget"), QStringLiteral("sibling"));
    widgetEditor->init();
    widgetEditor->resize(800, 600);
    // The view is given a size and shown before the test asks it what lies at a point of the
    // scene.
    ASSERT_TRUE(HeadlessRules::showActive(widgetEditor.get()));
    ObjectNode* deepNode = widgetEditor->getNode(deepest);
    ASSERT_TRUE(deepNode);
    deepNode->setPos(300, 300);
    QPointF pointerDot;
    Connection::InterfaceType type;
    QColor colour;
    ASSERT_TRUE(deepNode->findConnection(QStringLiteral("_context"), pointerDot, type, colour, true));
    // findConnection() gives the pin's place relative to the node, so the node's position is
    // added. The sum is kept because deepNode must not be used once its widget is deleted, while
    // the point can still be probed.
    const QPointF scenePoint = deepNode->pos() + pointerDot;
    // Returns the object whose pin lies at the saved point, or null if there is none. Only the
    // object matters here; the other results are needed for the call alone.
    auto wireTarget = [&]() {
        QSharedPointer<BaseObject> object;
        QPointF position;
        QString name;
        Connection::InterfaceType found;
        bool right = false;
        return widgetEditor->findTargetedConnection(scenePoint, object, position, name, found, right)
            ? object
            : QSharedPointer<BaseObject>();
    };
    // Proves that the probe hits the pin while the node exists. Without this, the null result
    // after the deletion could just mean that the point was wrong.
    ASSERT_EQ(wireTarget(), deepest);

    // Deleted the way the canvas deletes: one undoable step.
    widgetEditor->scene()->clearSelection();
    // Only the outermost layout is selected, so the nodes of the middle and deepest widgets have
    // to go because of the nesting.
    widgetEditor->getNode(outer)->setSelected(true);
    widgetEditor->commandDelete();
    for (const auto& gone : {outer, middle, deepest})
        EXPECT_FALSE(widgetEditor->getNodes().contains(gone)) << gone->getName().toStdString();
    EXPECT_TRUE(widgetEditor->getNode(sibling));
    EXPECT_FALSE(wireTarget()) << "no node is left to wire to";

    // Undo brings every level back as a widget node.
    QUndoStack* stack = PanelDocuments::undoStackOf(screen);
    ASSERT_TRUE(stack);
    // A single undo must restore all three levels. The nodes are looked up again afterwards, as
    // pointers from before the deletion no longer hold.
    stack->undo();
    for (const auto& back : {outer, middle, deepest})
        EXPECT_TRUE(dynamic_cast<WidgetNode*>(widgetEditor->getNode(back))) << back->getName().toStdString();

    // Taken out of its layout alone, a nested widget loses its node too.
    middle.dynamicCast<ContainerObject>()->remove(deepest);
    EXPECT_FALSE(widgetEditor->getNodes().contains(deepest));
    EXPECT_TRUE(widgetEditor->getNode(middle));
    // Moved into another layout, it is a widget node again.
    outer.dynamicCast<ContainerObject>()->add(deepest);
    EXPECT_TRUE(dynamic_cast<WidgetNode*>(widgetEditor->getNode(deepest)));
    // The four are outer, middle, deepest and sibling. A node left over from the removal, or a
    // second one for the moved widget, would change the count.
    EXPECT_EQ(widgetEditor->getNodes().size(), 4);
}

TEST_F(StageEditorsTest, ApplicationEditorShowsPagesAsWidgetNodes)
{
    auto application = documents.application();
    ASSERT_TRUE(application);
    auto pages = application->findChildByType(QStringLiteral("_PageContainer")).dynamicCast<ContainerObject>();
    ASSERT_TRUE(pages);
    // This page is in the container before the editor exists, so its node comes from init(). The
    // next page comes from the create commands.
    auto existing = catalogue.create(QStringLiteral("TestLayout"));
    pages->add(existing);
    applicationEditor = std::make_unique<TestApplicationEditor>(application);
    applicationEditor->init();
    EXPECT_TRUE(applicationEditor->allowOutputVariable());
    EXPECT_TRUE(dynamic_cast<WidgetNode*>(applicationEditor->getNode(existing)));

    auto page = applicationEditor->commandCreateBegin(QStringLiteral("TestLayout"));
    ASSERT_TRUE(page);
    applicationEditor->commandCreateFinish(page);
    EXPECT_EQ(page->getParent(), pages);
    EXPECT_TRUE(dynamic_cast<WidgetNode*>(applicationEditor->getNode(page)));
    EXPECT_TRUE(shownPins(applicationEditor->getNode(page)).startsWith(QStringLiteral("_context")));

    auto plain = applicationEditor->commandCreateBegin(QStringLiteral("TestAllKinds"));
    ASSERT_TRUE(plain);
    applicationEditor->commandCreateFinish(plain);
    // An object that is not a page goes to the node container and gets a node, but not a widget
    // node.
    EXPECT_EQ(plain->getParent(), application->findChildByType(QStringLiteral("_NodeContainer")));
    ObjectNode* plainNode = applicationEditor->getNode(plain);
    ASSERT_TRUE(plainNode);
    EXPECT_FALSE(dynamic_cast<WidgetNode*>(plainNode));

    // The test counts on each create being one undo step: the first undo takes back the plain
    // node, the second the page.
    PanelDocuments::undoStackOf(application)->undo();
    PanelDocuments::undoStackOf(application)->undo();
    EXPECT_FALSE(applicationEditor->getNodes().contains(page));
}

TEST_F(StageEditorsTest, AMissingContainerIsSkipped)
{
    openScreen();
    auto widgets = screen->getWidgetContainer();
    addWidget(widgets, QStringLiteral("TestWidget"), QStringLiteral("orphan"));
    // The widget inside goes out of the document together with its container, so init() must give
    // it no node. The local pointer keeps the detached container alive.
    widgets->removeFromParent();
    auto logicNode = PanelDocuments::addNode(screen, QStringLiteral("TestAllKinds"), QStringLiteral("logic"));
    widgetEditor->init();
    EXPECT_TRUE(widgetEditor->getNode(logicNode));
    // Only the logic node is left to count, which shows that the lack of one container does not
    // stop the others from being read.
    EXPECT_EQ(widgetEditor->getNodes().size(), 1);
    auto widget = widgetEditor->commandCreateBegin(QStringLiteral("TestWidget"));
    ASSERT_TRUE(widget);
    EXPECT_FALSE(widgetEditor->containerForNode(widget));
    widgetEditor->commandCreateFinish(widget);
    // Creation still hands out an object when there is no place for it; finishing then leaves it
    // without a parent.
    EXPECT_FALSE(widget->getParent());

    auto application = documents.application();
    // The page container is removed before the editor is made, so init() meets a document that
    // never had one from the editor's point of view.
    application->findChildByType(QStringLiteral("_PageContainer"))->removeFromParent();
    applicationEditor = std::make_unique<TestApplicationEditor>(application);
    applicationEditor->init();
    EXPECT_TRUE(applicationEditor->getNodes().isEmpty());
}

} // namespace
