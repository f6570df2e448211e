/*
 * Checks how a proxy takes over, announces, targets, locks and walks the single object it holds.
 * The fixture builds a fresh catalogue and an empty proxy for each test, and the tests then hand
 * objects over through setObject and look at the effect from outside: on signals, parents, locks,
 * undo stack or walk order. One test loads the proxy from XML instead, so that the target in force
 * during reading is covered as well.
 */
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <QDomDocument>

namespace {

class ProxyObjectTest : public ::testing::Test
{
protected:
    TestCatalogue catalogue;
    // The initialiser uses catalogue, so catalogue must stay declared above it. Destruction runs
    // the other way round: the proxy reference is dropped before the library that made it.
    QSharedPointer<TestProxy> proxy = catalogue.proxy();
};

TEST_F(ProxyObjectTest, SettingNullOnAnEmptyProxyAnnouncesNothing)
{
    int events = 0;
    // Declared after the counter, so it is destroyed first and its connections end while the
    // counter still exists.
    QObject context;
    QObject::connect(proxy->getSignals(), &BaseObjectSignals::childAdded, &context, [&] { ++events; });
    QObject::connect(proxy->getSignals(), &BaseObjectSignals::childRemoved, &context, [&] { ++events; });
    proxy->setObject({});
    EXPECT_EQ(events, 0);
}

TEST_F(ProxyObjectTest, ReplacingAnnouncesRemovalFirstAndCutsTheOldObjectsListeners)
{
    auto first = catalogue.node("first");
    auto second = catalogue.node("second");
    // Set before the listeners are connected, so this first childAdded stays out of the log.
    proxy->setObject(first);

    QStringList events;
    QObject context;
    QObject::connect(proxy->getSignals(), &BaseObjectSignals::childAdded, &context,
        [&](BaseObject*, QSharedPointer<BaseObject> child) { events.append("+" + child->getName()); });
    QObject::connect(proxy->getSignals(), &BaseObjectSignals::childRemoved, &context,
        [&](BaseObject*, QSharedPointer<BaseObject> child) { events.append("-" + child->getName()); });
    int outside = 0;
    // Connected after first was handed over, so the cut must come from the replacement below.
    QObject::connect(first->getSignals(), &BaseObjectSignals::propertyChanged, &context, [&] { ++outside; });

    proxy->setObject(second);
    EXPECT_EQ(events, (QStringList{"-first", "+second"}));
    EXPECT_FALSE(first->getParent());
    // The value 1 differs from the catalogue default of 5, so this is a real change. The context
    // is still alive, so a count of 0 means the connection itself is gone.
    first->setProperty("count", 1);
    EXPECT_EQ(outside, 0);
}

TEST_F(ProxyObjectTest, ListenersConnectedBeforeHandingOverAreCut)
{
    auto object = catalogue.node();
    int outside = 0;
    QObject context;
    // Connected before setObject, unlike in the test above: here taking the object in has to cut
    // the listener.
    QObject::connect(object->getSignals(), &BaseObjectSignals::propertyChanged, &context, [&] { ++outside; });
    proxy->setObject(object);
    object->setProperty("count", 1);
    EXPECT_EQ(outside, 0);
}

TEST_F(ProxyObjectTest, SubTargetAndPushedTargets)
{
    auto root = catalogue.root();
    root->add(proxy);
    root->pushTarget("X");
    auto object = catalogue.node();
    proxy->setObject(object);
    // Y goes to the proxy alone while the root stays at X. The value set for Y must take effect,
    // so the held object follows its proxy and not the root.
    proxy->subTargetChanged("Y");
    object->setPropertyTarget("count", 1, "Y");
    EXPECT_EQ(object->getProperty("count"), QVariant(1));
    EXPECT_EQ(proxy->getSubTarget(), "Y");

    // A later push from the root reaches the proxy and replaces its own Y.
    root->pushTarget("Z");
    object->setPropertyTarget("count", 2, "Z");
    EXPECT_EQ(object->getProperty("count"), QVariant(2));
    EXPECT_EQ(proxy->getSubTarget(), "Z");
}

TEST_F(ProxyObjectTest, AfterReadingItsPropertiesTheObjectRunsUnderTheProxysTarget)
{
    auto root = catalogue.root();
    root->pushTarget("Debug");
    QDomDocument document;
    // The text names Debug on the count value alone, not on the proxy. The sub target expected
    // below therefore has to come from the root passed in as parent.
    ASSERT_TRUE(document.setContent(QStringLiteral("<_Proxy fileName=\"a\"><_Node><__Properties>"
                                                   "<count type=\"int\" target=\"Debug\">3</count>"
                                                   "</__Properties></_Node></_Proxy>")));
    auto loaded = BaseObject::internaliseDom(catalogue.library(), document, root).dynamicCast<TestProxy>();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getSubTarget(), "Debug");
    // A result of 3 means the Debug value was chosen; 5 would be the default from the catalogue.
    EXPECT_EQ(loaded->getObject()->getProperty("count"), QVariant(3));
}

TEST_F(ProxyObjectTest, LockingTheProxyLocksTheWholeDocument)
{
    auto document = catalogue.container();
    auto leaf = catalogue.node();
    document->add(leaf);
    proxy->setObject(document);
    // The lock is set on the proxy and read one and two levels below it.
    proxy->setLocked(true);
    EXPECT_TRUE(document->isLocked());
    EXPECT_TRUE(leaf->isLocked());
    proxy->setLocked(false);
    EXPECT_FALSE(leaf->isLocked());
}

TEST_F(ProxyObjectTest, WalksContinueIntoTheHeldObject)
{
    auto top = catalogue.container("top");
    top->add(proxy);
    auto document = catalogue.container("document");
    document->add(catalogue.node("leaf"));
    proxy->setObject(document);

    QStringList visited;
    // This walk starts below the proxy, so the proxy is missing from the list, while the range
    // walk further down includes its starting object and the proxy.
    proxy->recurse(
        [&](QSharedPointer<BaseObject> object) {
            visited.append(object->getName());
            return true;
        },
        false);
    EXPECT_EQ(visited, (QStringList{"document", "leaf"}));

    QStringList walked;
    for (auto const& object : top->recursive(true, true))
        walked.append(object->getName());
    // The proxy was given no name, so it appears under the display name from the catalogue.
    EXPECT_EQ(walked, (QStringList{"top", "Proxy", "document", "leaf"}));
}

TEST_F(ProxyObjectTest, SetObjectClearsTheOldObjectsOwnUndoStack)
{
    auto holder = catalogue.create("_Undo").dynamicCast<UndoContainer>();
    proxy->setObject(holder);
    // The stack takes ownership of the command, so the test does not delete it.
    holder->stack.push(new QUndoCommand("edit"));
    proxy->setObject({});
    // The local holder pointer keeps the object alive after the proxy lets go, so its stack can
    // still be read.
    EXPECT_EQ(holder->stack.count(), 0);
    EXPECT_FALSE(proxy->save());
}

TEST_F(ProxyObjectTest, HandingAContainersChildToAProxyTakesItOutOfTheContainer)
{
    auto container = catalogue.container();
    auto child = catalogue.node();
    container->add(child);
    // The child is still in the container here; the hand-over itself must take it out, so that it
    // never has two parents.
    proxy->setObject(child);
    EXPECT_TRUE(container->getChildren().isEmpty());
    EXPECT_EQ(child->getParent(), proxy);
}

} // namespace
