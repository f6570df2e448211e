/*
 * Exercises the tree that containers and proxies build from BaseObjects: who is whose parent,
 * which signals a change sends up, and in what order children are walked. A TestCatalogue makes
 * the objects, and ChildEvents records what one object hears about children coming and going. The
 * tests go from adding, moving and sorting over locks, targets and walks to undo stacks and the
 * search for a container by type. That search is compared with a plain full walk on random trees,
 * after each change and after a round trip through XML.
 */
#include "FuzzKnobs.h"
#include "TestCatalogue.h"
#include "XmlDocument.h"

#include <QRandomGenerator>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

using Objects = QList<QSharedPointer<BaseObject>>;

// Records the child announcements of one carrier.
struct ChildEvents
{
    // Listening at one object is enough for its whole subtree, since child announcements are
    // passed up to the ancestors.
    explicit ChildEvents(BaseObject* object)
    {
        QObject::connect(object->getSignals(), &BaseObjectSignals::childAdded, &context,
            [this](BaseObject* parent, QSharedPointer<BaseObject> child) {
                list.append({QStringLiteral("added"), parent, child});
            });
        QObject::connect(object->getSignals(), &BaseObjectSignals::childRemoved, &context,
            [this](BaseObject* parent, QSharedPointer<BaseObject> child) {
                list.append({QStringLiteral("removed"), parent, child});
            });
    }
    struct Event
    {
        QString kind;
        // The object that gained or lost the child, which may lie below the one listened to. Only
        // its address is compared.
        BaseObject* parent;
        // Held strongly, so a removed child lives on until the test has looked at it.
        QSharedPointer<BaseObject> child;
    };
    QObject context;
    QList<Event> list;
};

QStringList names(Objects const& objects)
{
    QStringList result;
    for (auto const& object : objects)
        result.append(object->getName());
    return result;
}

// GoogleTest builds the fixture anew for each test, so no test sees a catalogue that another one
// has used.
class ObjectTreeTest : public ::testing::Test
{
protected:
    TestCatalogue catalogue;
};

TEST_F(ObjectTreeTest, AddingAChildTwiceDoesNothing)
{
    auto container = catalogue.container();
    auto child = catalogue.node("a");
    container->add(child);
    // Listening starts after the first add, so an empty list means that the second one was silent.
    ChildEvents events(container.data());
    container->add(child);
    EXPECT_TRUE(events.list.isEmpty());
    EXPECT_EQ(container->getChildren().size(), 1);
    EXPECT_EQ(child->getParent(), container);
}

TEST_F(ObjectTreeTest, MovingAChildAnnouncesRemovalCutsListenersAndTakesTargetAndLock)
{
    auto top = catalogue.root();
    auto a = catalogue.container("a");
    auto b = catalogue.container("b");
    top->add(a);
    auto child = catalogue.node("child");
    a->add(child);
    auto bRoot = catalogue.root();
    bRoot->add(b);
    bRoot->pushTarget("Debug");
    b->setLocked(true);

    // Each listener sits one level above the container that takes part, so the removal must reach
    // the old root and the addition the new one, each naming the container itself as parent.
    ChildEvents onTop(top.data());
    ChildEvents onB(bRoot.data());
    int outside = 0;
    QObject listener;
    // A move cuts this outside connection: count is set further down and the counter stays at 0.
    // Whoever still wants to listen after a move has to connect again.
    QObject::connect(child->getSignals(), &BaseObjectSignals::propertyChanged, &listener, [&] { ++outside; });

    // No remove is needed first: adding the child to b takes it out of a.
    b->add(child);
    ASSERT_EQ(onTop.list.size(), 1);
    EXPECT_EQ(onTop.list.at(0).kind, "removed");
    EXPECT_EQ(onTop.list.at(0).parent, a.data());
    ASSERT_EQ(onB.list.size(), 1);
    EXPECT_EQ(onB.list.at(0).kind, "added");
    EXPECT_EQ(onB.list.at(0).parent, b.data());

    // b was locked before the child came, so the lock has to be taken over on arrival and not only
    // when it changes.
    EXPECT_TRUE(child->isLocked());
    EXPECT_FALSE(a->contains(child.data()));
    EXPECT_TRUE(b->contains(child.data()));
    // The child has taken over the target Debug from its new root, so this plain call writes the
    // Debug value. It also shows that a lock does not stop setProperty.
    child->setProperty("count", 42);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(child->getPropertyTarget("count", "Debug"), QVariant(42));
}

TEST_F(ObjectTreeTest, ChildAndLogAnnouncementsTravelUpEveryAncestor)
{
    auto top = catalogue.container("top");
    auto middle = catalogue.container("middle");
    top->add(middle);
    ChildEvents events(top.data());
    QList<QSharedPointer<BaseObject>> senders;
    int cleared = 0;
    QObject context;
    QObject::connect(top->getSignals(), &BaseObjectSignals::log, &context,
        [&](QWeakPointer<BaseObject> sender, ErrorType, QString const&) { senders.append(sender.toStrongRef()); });
    QObject::connect(top->getSignals(), &BaseObjectSignals::clearLog, &context, [&] { ++cleared; });

    auto leaf = catalogue.node("leaf");
    middle->add(leaf);
    leaf->log(ErrorTypeError, "broken");
    leaf->clearLog();
    middle->remove(leaf);

    // Both changes happened in middle and reached top, with middle still named as the parent.
    ASSERT_EQ(events.list.size(), 2);
    EXPECT_EQ(events.list.at(0).parent, middle.data());
    EXPECT_EQ(events.list.at(0).child, leaf);
    EXPECT_EQ(events.list.at(1).kind, "removed");
    // The sender is the leaf that logged, not the ancestor that passes the message on, and the
    // message arrives once.
    EXPECT_EQ(senders, Objects{leaf});
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(leaf->getParent());
}

TEST_F(ObjectTreeTest, ChildrenSortByNameCaseInsensitiveThenCaseSensitiveThenUuid)
{
    auto container = catalogue.container();
    for (char const* name : {"D", "b", "a", "B", "same", "same"})
        container->add(catalogue.node(name));
    Objects sorted;
    // The first argument asks for sorted order, the second leaves the container itself out.
    for (auto const& object : container->recursive(true, false))
        sorted.append(object);
    // B and b are equal when case is ignored, so the case-sensitive comparison decides and puts
    // the capital first. Sorting by case alone would put B and D before a.
    EXPECT_EQ(names(sorted), (QStringList{"a", "B", "b", "D", "same", "same"}));
    // Both are named "same", so only the uuid separates them, the smaller one first.
    EXPECT_LT(sorted.at(4)->getUuid(), sorted.at(5)->getUuid());
}

// Children whose name and uuid are the same keep the order they arrived in;
// one that leaves and comes back arrives anew.
TEST_F(ObjectTreeTest, ChildrenEqualInNameAndUuidSortInTheOrderTheyArrived)
{
    auto container = catalogue.container();
    Objects added;
    for (int i = 0; i < 8; ++i) {
        auto node = catalogue.node("same");
        // Equal names and equal uuids leave no other criterion, so arrival alone decides.
        node->setUuid(QUuid());
        // The arrival number is the mark by which the order of these otherwise equal nodes can be
        // read.
        node->setProperty("count", i);
        container->add(node);
        added.append(node);
    }
    auto order = [&] {
        QList<int> counts;
        for (auto const& object : container->recursive(true, false))
            counts.append(object->getProperty("count").toInt());
        return counts;
    };
    EXPECT_EQ(order(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Checks what sorting needs of less: one direction holds, the opposite does not, and no child
    // comes before itself.
    EXPECT_TRUE(container->less(added.at(0), added.at(1)));
    EXPECT_FALSE(container->less(added.at(1), added.at(0)));
    EXPECT_FALSE(container->less(added.at(1), added.at(1)));

    container->remove(added.at(0));
    container->add(added.at(0));
    container->add(added.at(3)); // already there: keeps its place
    EXPECT_EQ(order(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 0}));
    // Most of them leave, one of them for another container: the rest keep
    // their order, and those that come back arrive anew.
    for (int i : {1, 2, 3, 4, 6})
        container->remove(added.at(i));
    catalogue.container()->add(added.at(5));
    // Five were removed and 5 went to another container, which leaves 7 and 0. The 0 comes last
    // because it had left and returned before.
    EXPECT_EQ(order(), (QList<int>{7, 0}));
    for (int i : {2, 5, 1})
        container->add(added.at(i));
    EXPECT_EQ(order(), (QList<int>{7, 0, 2, 5, 1}));
    // Clearing also forgets the arrivals: the three that return stand as 5, 2, 7, in the order of
    // the new calls.
    container->clear();
    for (int i : {5, 2, 7})
        container->add(added.at(i));
    EXPECT_EQ(order(), (QList<int>{5, 2, 7}));
}

TEST_F(ObjectTreeTest, FindChildIsCaseSensitiveAndLooksOnlyOneLevelDown)
{
    auto container = catalogue.container();
    auto inner = catalogue.container("inner");
    container->add(inner);
    inner->add(catalogue.node("deep"));
    container->add(catalogue.node("Name"));
    EXPECT_TRUE(container->findChild("Name"));
    EXPECT_FALSE(container->findChild("name"));
    // deep is a child of inner, so findChild on the outer container does not see it.
    EXPECT_FALSE(container->findChild("deep"));
    // findChildByType goes deeper than findChild. It gives deep and not Name, since the subtree of
    // inner is searched before inner's sibling.
    EXPECT_EQ(container->findChildByType("_Node")->getName(), "deep");
    // The search by type starts with the object itself, so a container can be its own answer.
    EXPECT_EQ(container->findChildByType("_Container"), container);
}

TEST_F(ObjectTreeTest, RootsDepthsAndHierarchy)
{
    auto proxy = catalogue.proxy();
    auto document = catalogue.container("document");
    auto inner = catalogue.container("inner");
    auto leaf = catalogue.node("leaf");
    proxy->setObject(document);
    document->add(inner);
    inner->add(leaf);

    // The proxy is not part of the tree it holds: the root is the topmost object below it.
    EXPECT_EQ(leaf->getRoot(), document);
    EXPECT_EQ(document->getRoot(), document);
    // The depth counts the steps up to the root: from leaf to inner and from inner to document
    // makes 2.
    EXPECT_EQ(leaf->getRootDepth(), 2);
    EXPECT_EQ(document->getRootDepth(), 0);
    // The proxy that holds the root is found from any depth; a tree that no proxy holds gives
    // null.
    EXPECT_EQ(leaf->getRootProxy(), proxy);
    EXPECT_FALSE(catalogue.container()->getRootProxy());
    // An object counts as its own hierarchical parent, and the way up goes on past the root into
    // the proxy.
    EXPECT_TRUE(leaf->hasHierarchicalParent(leaf));
    EXPECT_TRUE(leaf->hasHierarchicalParent(proxy));
    EXPECT_FALSE(inner->hasHierarchicalParent(leaf));
    // A weak pointer does not keep the new node alive, and an object that is gone is nobody's
    // ancestor.
    QWeakPointer<BaseObject> gone = catalogue.node();
    EXPECT_FALSE(leaf->hasHierarchicalParent(gone));
}

TEST_F(ObjectTreeTest, ContainsIsFalseForAChildWhoseParentIsAnotherObject)
{
    auto container = catalogue.container();
    auto child = catalogue.node();
    container->add(child);
    auto proxy = catalogue.proxy();
    proxy->setObject(child);
    // contains goes by the child's present parent, which is now the proxy, and not by its having
    // been added once.
    EXPECT_FALSE(container->contains(child.data()));
    EXPECT_EQ(child->getParent(), proxy);
    // A child that a proxy holds stays the proxy's object when a container
    // adds it.
    auto other = catalogue.container();
    other->add(child);
    EXPECT_EQ(proxy->getObject(), child);
}

TEST_F(ObjectTreeTest, ALockSpreadsDownAndUnlockingKeepsOtherLocks)
{
    auto top = catalogue.container("top");
    auto middle = catalogue.container("middle");
    auto leaf = catalogue.node("leaf");
    top->add(middle);
    middle->add(leaf);

    QStringList announced;
    QObject context;
    // Listeners sit on all three levels, yet each name is expected once. This property change is
    // therefore not passed up the tree as child announcements are.
    for (auto const& object : Objects{top, middle, leaf}) {
        QObject::connect(object->getSignals(), &BaseObjectSignals::propertyChanged, &context,
            [&](BaseObject* sender, QString const& name, QVariant const&) {
                if (name == "_lockedRecursive")
                    announced.append(sender->getName());
            });
    }
    top->setLocked(true);
    // Sorted because only the set of announcing objects matters here, not the order in which the
    // lock spreads.
    announced.sort();
    EXPECT_EQ(announced, (QStringList{"leaf", "middle", "top"}));
    EXPECT_TRUE(leaf->isLocked());

    // middle is already locked through top; this gives it a lock of its own.
    middle->setLocked(true);
    announced.clear();
    // Only top changes its state: middle has its own lock and leaf lies beneath it, so neither has
    // anything to announce and leaf stays locked.
    top->setLocked(false);
    EXPECT_EQ(announced, QStringList{"top"});
    EXPECT_TRUE(leaf->isLocked());
    EXPECT_FALSE(top->isLocked());
}

TEST_F(ObjectTreeTest, AContainerWhoseTargetDoesNotChangeDoesNotPassItOn)
{
    auto root = catalogue.root();
    auto child = catalogue.container();
    root->add(child);
    root->pushTarget("Debug");
    auto leaf = catalogue.node();
    // This value holds for the target Debug alone; it shows once the leaf hangs below a container
    // that has that target.
    leaf->setPropertyTarget("count", 1, "Debug");
    child->add(leaf);
    EXPECT_EQ(leaf->getProperty("count"), QVariant(1));
    // The leaf alone is moved back to another target; the unchanged root
    // does not reach it.
    auto other = catalogue.root();
    other->add(leaf);
    // No Debug target was pushed on this root, so the leaf reads 5 again although the Debug value
    // 1 was set.
    EXPECT_EQ(leaf->getProperty("count"), QVariant(5));
    // The container moves as well, so nothing is left below root, and pushing Debug there again
    // cannot reach the leaf.
    other->add(child);
    root->pushTarget("Debug");
    EXPECT_EQ(leaf->getProperty("count"), QVariant(5));
}

TEST_F(ObjectTreeTest, RecurseStopsAtTheFirstFalse)
{
    auto top = catalogue.container("top");
    auto a = catalogue.container("a");
    auto b = catalogue.node("b");
    top->add(a);
    top->add(b);
    a->add(catalogue.node("a1"));

    // A false from the callback ends the walk at once and is also what recurse returns. With true
    // as the last argument the walk starts at top itself, so its children are never visited.
    QStringList visited;
    EXPECT_FALSE(top->recurse(
        [&](QSharedPointer<BaseObject> object) {
            visited.append(object->getName());
            return false;
        },
        true));
    EXPECT_EQ(visited, QStringList{"top"});

    visited.clear();
    EXPECT_FALSE(top->recurse(
        [&](QSharedPointer<BaseObject> object) {
            visited.append(object->getName());
            return object->getName() != "a1";
        },
        false));
    // The last argument left top out. The walk enters a before it goes on to b, and the false at
    // a1 ends it before b is reached.
    EXPECT_EQ(visited, (QStringList{"a", "a1"}));
}

TEST_F(ObjectTreeTest, RecursiveRangesWalkPreOrderSortedOrNot)
{
    auto top = catalogue.container("top");
    auto a = catalogue.container("a");
    top->add(catalogue.node("c"));
    top->add(a);
    a->add(catalogue.node("b"));

    Objects sorted;
    for (auto const& object : top->recursive(true, false))
        sorted.append(object);
    EXPECT_EQ(names(sorted), (QStringList{"a", "b", "c"}));

    Objects unsorted;
    for (auto const& object : top->recursive(false, true))
        unsorted.append(object);
    // Three descendants and top itself, which the second argument includes this time.
    ASSERT_EQ(unsorted.size(), 4);
    EXPECT_EQ(unsorted.first(), top);
    QStringList unsortedNames = names(unsorted);
    // Pre-order: b comes right after a, whatever the set order.
    EXPECT_EQ(unsortedNames.indexOf("b"), unsortedNames.indexOf("a") + 1);

    auto lone = catalogue.node("lone");
    // An object without children, with itself left out, gives an empty range, so a loop over it
    // does not run at all.
    EXPECT_EQ(lone->recursive(true, false).begin(), lone->recursive(true, false).end());
}

TEST_F(ObjectTreeTest, WatchChildrenReportsASubtreeAddedAtOnceParentFirst)
{
    auto top = catalogue.container("top");
    QObject context;
    QStringList added;
    QStringList removed;
    top->watchChildren(
        &context, [&](QSharedPointer<BaseObject> object) { added.append(object->getName()); },
        [&](QSharedPointer<BaseObject> object) { removed.append(object->getName()); }, true);
    // The last argument asks for what is already there, so top is reported during the call, before
    // anything is added.
    EXPECT_EQ(added, QStringList{"top"});

    auto branch = catalogue.container("branch");
    // The branch is filled before it joins the tree. The single add must therefore report all
    // three objects, or the watcher would miss x and y.
    branch->add(catalogue.node("x"));
    branch->add(catalogue.node("y"));
    top->add(branch);
    EXPECT_EQ(added, (QStringList{"top", "branch", "x", "y"}));
    top->remove(branch);
    // Removal goes in the same order, parent first, so a watcher must not expect the children to
    // be gone before their parent.
    EXPECT_EQ(removed, (QStringList{"branch", "x", "y"}));
}

TEST_F(ObjectTreeTest, EqualsRecurseComparesWholeTrees)
{
    auto build = [&](int leaves) {
        auto top = catalogue.container("top");
        for (int i = 0; i < leaves; ++i) {
            auto leaf = catalogue.node(QString::number(i));
            top->add(leaf);
        }
        return top;
    };
    // Each build makes new nodes with uuids of their own, yet two builds are equal, so this
    // comparison does not look at uuids.
    EXPECT_TRUE(build(2)->equalsRecurse(build(2), false));
    EXPECT_FALSE(build(2)->equalsRecurse(build(3), false));
    auto changed = build(2);
    // One value changed in one leaf is enough to make the whole trees unequal.
    changed->findChild("1")->setProperty("count", 1);
    EXPECT_FALSE(build(2)->equalsRecurse(changed, false));
}

TEST_F(ObjectTreeTest, RemoveClearsAnOwnUndoStackAndClearDoesNot)
{
    auto top = catalogue.container();
    auto holder = catalogue.create("_Undo").dynamicCast<UndoContainer>();
    top->add(holder);
    // The undo stack takes ownership of the command, so nothing deletes it here.
    holder->stack.push(new QUndoCommand("edit"));
    // clear lets the holder go with its history intact, while the remove further down empties the
    // stack. The one call can therefore not stand in for the other.
    top->clear();
    EXPECT_EQ(holder->stack.count(), 1);
    EXPECT_FALSE(holder->getParent());
    top->add(holder);
    top->remove(holder);
    EXPECT_EQ(holder->stack.count(), 0);
}

TEST_F(ObjectTreeTest, AContainerNeverTakesItselfOrAnAncestor)
{
    auto top = catalogue.container("top");
    auto inner = catalogue.container("inner");
    top->add(inner);
    // Both this call and the next must do nothing: a cycle would make walks up and down the tree
    // endless.
    inner->add(top);
    top->add(top);
    EXPECT_FALSE(top->getParent());
    EXPECT_TRUE(inner->getChildren().isEmpty());
}

TEST_F(ObjectTreeTest, RemoveFromParentWorksForContainersAndProxies)
{
    auto container = catalogue.container();
    auto child = catalogue.node();
    container->add(child);
    child->removeFromParent();
    EXPECT_TRUE(container->getChildren().isEmpty());

    auto proxy = catalogue.proxy();
    proxy->setObject(child);
    // The same call as for the container, so a caller need not know what kind of parent the object
    // has.
    child->removeFromParent();
    EXPECT_FALSE(proxy->getObject());
    EXPECT_FALSE(child->getParent());
}

// What findContainerByType must answer: the first container of the type in
// the depth-first walk in sorted order, the object itself included.
QSharedPointer<ContainerObject> firstContainerWalked(QSharedPointer<BaseObject> const& top, QString const& type)
{
    QSharedPointer<ContainerObject> found;
    top->recurse(
        [&](QSharedPointer<BaseObject> object) {
            // A matching type name is not enough: an impostor is no ContainerObject, so the cast
            // gives null, found stays empty and the walk goes on.
            if (object->getTypeName() == type)
                found = object.dynamicCast<ContainerObject>();
            return !found;
        },
        true);
    return found;
}

// Copies an object by writing it as XML and reading the text back. The element has to be opened
// and closed around externalise and bears the object's type name. Text that cannot be parsed gives
// null, so the caller has to check the result.
QSharedPointer<BaseObject> reloaded(MetaLibrary const* library, QSharedPointer<BaseObject> const& object)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartElement(object->getTypeName());
    object->externalise(writer);
    writer.writeEndElement();
    XmlDocument document;
    if (!document.setContent(bytes))
        return {};
    return BaseObject::internaliseXml(library, document, {});
}

// Random trees of containers of two types, plain nodes, impostors (objects
// that carry a container's type name without being one) and proxies, changed
// by moves, removals, clearing, renaming (which reorders) and retyping; after
// every change each object finds what a full walk finds, and so does a
// reloaded copy.
TEST_F(ObjectTreeTest, AContainerFoundByTypeIsTheFirstOfTheSortedWalk)
{
    // Seeded once for all rounds, so the same seed and number of rounds repeat the same trees and
    // changes.
    QRandomGenerator random(fuzzknobs::seed("COREFRAME", 20240611u));
    int const rounds = fuzzknobs::iterations("COREFRAME", 30);
    QStringList const types{QStringLiteral("_Container"), QStringLiteral("_Undo")};
    for (int round = 0; round < rounds; ++round) {
        Objects objects;
        QList<QSharedPointer<ContainerObject>> containers;
        QList<QSharedPointer<TestProxy>> proxies;
        for (int i = 0; i < 14; ++i) {
            // Fourteen objects share six letters, so equal names are bound to occur and the later
            // sorting criteria are used as well.
            QString const name = QString(QChar(u'a' + int(random.bounded(6))));
            // The first object is always a container. Without it, a round could have no container
            // at all, and picking one at random below would index an empty list.
            switch (i == 0 ? 0 : random.bounded(5)) {
            case 0:
            case 1: {
                auto container = catalogue.create(types.at(int(random.bounded(2)))).dynamicCast<ContainerObject>();
                containers.append(container);
                objects.append(container);
                break;
            }
            case 2:
                objects.append(catalogue.node());
                break;
            case 3:
                // An impostor: a plain BaseObject under the type name _Container, which the search
                // must pass over.
                objects.append((new BaseObject(catalogue.library(), types.at(0), QString()))->getSharedPointer());
                break;
            default:
                proxies.append(catalogue.proxy());
                objects.append(proxies.last());
                break;
            }
            objects.last()->setName(name);
        }
        // Needs a list with at least one entry, which is why the proxies are checked for being
        // empty before one is picked.
        auto anyOf = [&random](auto const& list) { return list.at(int(random.bounded(list.size()))); };
        // A proxy keeps its object when another holder takes it, which would
        // make the tree a graph: such objects stay where they are here.
        auto movable
            = [&](QSharedPointer<BaseObject> const& object) { return !object->getParent().dynamicCast<ProxyObject>(); };
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", step " << step);
            // Five of the ten numbers reach the default branch, so adding is as frequent as the
            // other changes together and the trees keep growing.
            switch (random.bounded(10)) {
            case 0:
                anyOf(objects)->removeFromParent();
                break;
            case 1:
                anyOf(containers)->clear();
                break;
            case 2:
                anyOf(objects)->setName(QString(QChar(u'a' + int(random.bounded(6)))));
                break;
            case 3: {
                // Takes the other type (and the name and uuid) of a container.
                auto retyped = anyOf(containers);
                auto model = anyOf(containers);
                // Equal types are skipped because the assignment would not retype anything. The
                // cast selects the assignment of BaseObject, not that of ContainerObject.
                if (retyped->getTypeName() != model->getTypeName())
                    static_cast<BaseObject&>(*retyped) = *model;
                break;
            }
            case 4:
                if (!proxies.isEmpty()) {
                    QSharedPointer<BaseObject> const object = anyOf(objects);
                    // One time in four a proxy is emptied instead of being given an object.
                    if (random.bounded(4) == 0)
                        anyOf(proxies)->setObject({});
                    else if (movable(object))
                        anyOf(proxies)->setObject(object);
                    // Leaves only when there were proxies; without any, the step falls through and
                    // becomes an add.
                    break;
                }
                Q_FALLTHROUGH();
            default: {
                // The pick may be the container itself or one of its ancestors. add refuses both,
                // so no check is needed here.
                QSharedPointer<BaseObject> const object = anyOf(objects);
                if (movable(object))
                    anyOf(containers)->add(object);
                break;
            }
            }
            // Each object is asked, not only the changed one, since a change deep in the tree can
            // alter the answer for all its ancestors.
            for (QSharedPointer<BaseObject> const& object : qAsConst(objects)) {
                for (QString const& type : types)
                    ASSERT_EQ(object->findContainerByType(type), firstContainerWalked(object, type))
                        << qPrintable(object->getName()) << " " << qPrintable(type);
            }
        }
        for (QSharedPointer<ContainerObject> const& container : qAsConst(containers)) {
            // Containers with a parent are skipped, so the round trip starts from the tops of
            // trees.
            if (container->getParent())
                continue;
            QSharedPointer<BaseObject> const copy = reloaded(catalogue.library(), container);
            ASSERT_TRUE(copy);
            // The copy is measured against its own walk, not against the original, so this tests
            // that the search works on a tree built by reading.
            copy->recurse(
                [&](QSharedPointer<BaseObject> object) {
                    for (QString const& type : types)
                        EXPECT_EQ(object->findContainerByType(type), firstContainerWalked(object, type));
                    return true;
                },
                true);
        }
    }
}

// A container that takes a proxy's object leaves it with the proxy too: both
// find the containers put inside it afterwards. When the proxy lets go, the
// object loses its parent but stays in the container, which still finds
// what is put inside it then.
TEST_F(ObjectTreeTest, AContainerFoundByTypeThroughAnObjectTwoHoldersShare)
{
    auto shared = catalogue.root();
    auto proxy = catalogue.proxy();
    proxy->setObject(shared);
    auto holder = catalogue.root();
    holder->add(shared);
    // The premise of the rest: if the proxy had lost the object, the checks on both holders would
    // mean nothing.
    ASSERT_EQ(proxy->getObject(), shared);

    auto inner = catalogue.create(QStringLiteral("_Undo")).dynamicCast<ContainerObject>();
    shared->add(inner);
    // shared has one parent at a time, so following the parent upwards from the change would reach
    // only one of its two holders. Both have to give the right answer.
    EXPECT_EQ(proxy->findContainerByType(QStringLiteral("_Undo")), inner);
    EXPECT_EQ(holder->findContainerByType(QStringLiteral("_Undo")), inner);

    proxy->setObject({});
    ASSERT_FALSE(shared->getParent());
    auto later = catalogue.container();
    // shared has no parent now, so the holder must learn of this child by some way other than the
    // parent link.
    shared->add(later);
    EXPECT_EQ(holder->findContainerByType(QStringLiteral("_Container")), later);
    // The inner container is still inside shared, but the proxy no longer holds shared and so must
    // not remember it.
    EXPECT_FALSE(proxy->findContainerByType(QStringLiteral("_Undo")));
}

} // namespace
