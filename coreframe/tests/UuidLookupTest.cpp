/*
 * Checks a uuid lookup that a document owns over its own tree, and the uuid operations of the
 * objects in it. The fixture hangs one container, nodes, below the document, and tests change the
 * tree there. Whether init() runs before or after such a change matters: objects already present
 * are entered when the lookup is built, later ones have to arrive by following the tree. The last
 * four tests never call init(), so getUuidLookup() returns null in them.
 */
#include "TestCatalogue.h"

#include "UuidLookup.h"

#include <gtest/gtest.h>

namespace {

// A container that owns a uuid lookup over itself, as logic documents do.
class LookupDocument : public ContainerObject
{
public:
    using ContainerObject::ContainerObject;
    // Runs before the base class destructor, so the lookup goes while the container part it was
    // built over still exists.
    ~LookupDocument() override { delete lookup; }
    // May be called again, since the earlier lookup is deleted first; pointers to that one then
    // dangle. The object must already be held by a shared pointer, because the lookup is built
    // from it.
    void init()
    {
        delete lookup;
        lookup = new UuidLookup(getSharedPointer());
    }
    UuidLookup* getUuidLookup() const override { return lookup; }
    UuidLookup* lookup = nullptr;
};

class UuidLookupTest : public ::testing::Test
{
protected:
    UuidLookupTest()
    {
        // Constructed directly because the catalogue has no factory for this class; it borrows the
        // _Container type.
        document = QSharedPointer<LookupDocument>(new LookupDocument(catalogue.library(), "_Container", QString()));
        document->getSharedPointer();
        nodes = catalogue.container("nodes");
        document->add(nodes);
    }

    // Declared first so that it is destroyed last, after the document and nodes made with its
    // library are released.
    TestCatalogue catalogue;
    QSharedPointer<LookupDocument> document;
    QSharedPointer<ContainerObject> nodes;
};

TEST_F(UuidLookupTest, FindsEveryNodeIncludingThoseBelowProxies)
{
    auto a = catalogue.node("a");
    nodes->add(a);
    auto proxy = catalogue.proxy();
    auto inner = catalogue.node("inner");
    proxy->setObject(inner);
    nodes->add(proxy);
    // Runs once the tree is complete, so these entries come from building the lookup and not from
    // following additions.
    document->init();
    EXPECT_EQ(document->lookup->get(a->getUuid()), a);
    EXPECT_EQ(document->lookup->get(inner->getUuid()), inner);
    EXPECT_EQ(document->lookup->get(document->getUuid()), document);
    // A uuid that no object carries gives a null pointer, not an error.
    EXPECT_FALSE(document->lookup->get(QUuid::createUuid()));
}

TEST_F(UuidLookupTest, FollowsSubtreesAddedAndRemovedAtAnyDepth)
{
    document->init();
    auto branch = catalogue.container("branch");
    auto x = catalogue.node("x");
    branch->add(x);
    // The branch already holds x, so one addition must enter two objects. The removal below must
    // likewise drop both, although only the branch is named.
    nodes->add(branch);
    EXPECT_EQ(document->lookup->get(branch->getUuid()), branch);
    EXPECT_EQ(document->lookup->get(x->getUuid()), x);
    nodes->remove(branch);
    EXPECT_FALSE(document->lookup->get(branch->getUuid()));
    EXPECT_FALSE(document->lookup->get(x->getUuid()));
}

// find answers what get answers, without a reference.
TEST_F(UuidLookupTest, RemovingOneOfTwoObjectsWithTheSameUuidKeepsTheOther)
{
    auto first = catalogue.node("first");
    auto second = catalogue.node("second");
    // Gives both objects one uuid on purpose; the one entered last is expected to be the answer.
    second->setUuid(first->getUuid());
    QUuid const uuid = first->getUuid();
    nodes->add(first);
    document->init();
    nodes->add(second);
    EXPECT_EQ(document->lookup->get(uuid), second);
    EXPECT_EQ(document->lookup->find(uuid), second.data());

    // Removing the one entered last makes the other the answer again.
    nodes->remove(second);
    EXPECT_EQ(document->lookup->get(uuid), first);
    EXPECT_EQ(document->lookup->find(uuid), first.data());

    // Removing the earlier one leaves the later one findable.
    nodes->add(second);
    // After the second was added again the order is first, second, so this removes the older entry
    // and the answer must not change.
    nodes->remove(first);
    EXPECT_EQ(document->lookup->get(uuid), second);
    EXPECT_EQ(document->lookup->find(uuid), second.data());
    nodes->remove(second);
    // With both carriers gone the entry itself must be gone, not left pointing at a removed
    // object.
    EXPECT_EQ(document->lookup->find(uuid), nullptr);
}

// Objects that share a uuid and enter in one step: the last of them in the
// sorted depth-first order is the answer, however the children are stored.
TEST_F(UuidLookupTest, SharedUuidsEnteredInOneStepFollowTheSortedOrder)
{
    // Built while nodes is still empty, so all the sharing objects below enter together when the
    // branch is added.
    document->init();
    auto branch = catalogue.container("branch");
    QUuid const shared = QUuid::createUuid();
    QList<QSharedPointer<BaseObject>> made;
    for (int i = 0; i < 40; ++i) {
        // Padding to two digits makes name order equal number order: 7 gives \"n07\". Without it
        // \"n10\" would sort before \"n2\".
        auto node = catalogue.node(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')));
        node->setUuid(shared);
        branch->add(node);
        made << node;
    }
    // Keeps its own uuid; it matters only because its name puts its child behind the forty nodes.
    auto inner = catalogue.container("n99");
    auto deepest = catalogue.node("deep");
    deepest->setUuid(shared);
    inner->add(deepest);
    branch->add(inner);
    // The branch shares the uuid too, but it comes first in depth-first order and so must not win.
    branch->setUuid(shared);
    nodes->add(branch);
    // "n99" sorts last and its child comes after it.
    EXPECT_EQ(document->lookup->get(shared), deepest);
    inner->remove(deepest);
    // With the deep node gone, the last carrier in order is index 39, \"n39\". Removing that one
    // below leaves index 38, \"n38\".
    EXPECT_EQ(document->lookup->get(shared), made.last());
    branch->remove(made.last());
    EXPECT_EQ(document->lookup->get(shared), made.at(38));
}

// A renewed carrier leaves the entries as they were and the lookup follows
// the new one.
TEST_F(UuidLookupTest, ARenewedCarrierKeepsTheEntries)
{
    auto a = catalogue.node("a");
    nodes->add(a);
    document->init();
    // Kept to show that the same lookup carries on; init() is not called again in this test.
    UuidLookup* const before = document->lookup;
    document->disconnectSignals();
    // Must follow disconnectSignals and come before the next change to the tree, or the lookup
    // would not hear of b being added and a being removed.
    EXPECT_TRUE(before->reconnect());
    EXPECT_EQ(before->get(a->getUuid()), a);
    auto b = catalogue.node("b");
    nodes->add(b);
    EXPECT_EQ(before->get(b->getUuid()), b);
    nodes->remove(a);
    EXPECT_FALSE(before->get(a->getUuid()));
}

TEST_F(UuidLookupTest, UuidPropertiesResolveThroughTheNearestLookup)
{
    document->init();
    auto target = catalogue.node("target");
    auto source = catalogue.node("source");
    nodes->add(target);
    nodes->add(source);
    source->setProperty("reference", QVariant::fromValue(target->getUuid()));
    EXPECT_EQ(source->getUuidPropertyObject("reference"), target);

    // Has no parent, so no document with a lookup lies above it. It holds the same uuid as source,
    // yet resolves to nothing.
    auto outside = catalogue.node();
    outside->setProperty("reference", QVariant::fromValue(target->getUuid()));
    EXPECT_FALSE(outside->getUuidPropertyObject("reference"));
}

TEST_F(UuidLookupTest, RegenerateRenewsUuidsAndInnerReferencesOnly)
{
    auto outsider = catalogue.node("outsider");
    auto fragment = catalogue.container("fragment");
    auto a = catalogue.node("a");
    auto b = catalogue.node("b");
    fragment->add(a);
    fragment->add(b);
    // One reference stays inside the fragment, a to b, and one leaves it, b to outsider. The first
    // must follow the renewed uuid and the second must keep its value.
    a->setProperty("reference", QVariant::fromValue(b->getUuid()));
    b->setProperty("reference", QVariant::fromValue(outsider->getUuid()));
    QUuid const oldA = a->getUuid();
    QUuid const oldB = b->getUuid();
    QUuid const oldFragment = fragment->getUuid();

    fragment->regenerateUuids();
    EXPECT_NE(a->getUuid(), oldA);
    EXPECT_NE(b->getUuid(), oldB);
    EXPECT_NE(fragment->getUuid(), oldFragment);
    EXPECT_EQ(a->getProperty("reference").toUuid(), b->getUuid());
    EXPECT_EQ(b->getProperty("reference").toUuid(), outsider->getUuid());
}

TEST_F(UuidLookupTest, ListUuidPropertyValuesOffersTheRootsSubtreeWithoutTheRoot)
{
    auto a = catalogue.node("a");
    nodes->add(a);
    QStringList offered;
    a->listUuidPropertyValues(
        "reference", [&](QSharedPointer<BaseObject> object) { offered.append(object->getName()); });
    // The asking object itself is offered, and the document at the top is left out.
    EXPECT_EQ(offered, (QStringList{"nodes", "a"}));
}

TEST_F(UuidLookupTest, ReplaceAndInvalidateOfAContainerMovesChildrenAndRenewsTheOther)
{
    auto old = catalogue.container("old");
    auto child = catalogue.node("child");
    old->add(child);
    old->setProperty("count", 3);
    nodes->add(old);
    QUuid const oldUuid = old->getUuid();
    QUuid const childUuid = child->getUuid();

    // Made without a name, so the \"old\" expected below must have been taken over.
    auto replacement = catalogue.container();
    // The replacement takes over uuid, name, parent and children. The old container gets a new
    // uuid, so the two do not share one afterwards, while the moved child keeps its own.
    replacement->replaceAndInvalidate(old);
    EXPECT_EQ(replacement->getUuid(), oldUuid);
    EXPECT_EQ(replacement->getName(), "old");
    EXPECT_EQ(replacement->getParent(), nodes);
    EXPECT_EQ(child->getParent(), replacement);
    EXPECT_EQ(child->getUuid(), childUuid);
    EXPECT_FALSE(old->getParent());
    EXPECT_NE(old->getUuid(), oldUuid);
}

TEST_F(UuidLookupTest, ReplaceAndInvalidateOfAProxyKeepsTheMovedObjectsUuids)
{
    auto old = catalogue.proxy();
    auto held = catalogue.container("held");
    auto leaf = catalogue.node("leaf");
    held->add(leaf);
    old->setObject(held);
    nodes->add(old);
    // Copied before the replacement, as the old proxy's uuid changes during it.
    QUuid const heldUuid = held->getUuid();
    QUuid const leafUuid = leaf->getUuid();
    QUuid const oldUuid = old->getUuid();

    auto replacement = catalogue.proxy();
    // The held object moves across with its subtree, and its uuids must survive so that references
    // to them still resolve. Of the objects here, the emptied proxy is the one whose uuid is
    // renewed.
    replacement->replaceAndInvalidate(old);
    EXPECT_EQ(replacement->getObject(), held);
    EXPECT_FALSE(old->getObject());
    EXPECT_EQ(held->getUuid(), heldUuid);
    EXPECT_EQ(leaf->getUuid(), leafUuid);
    EXPECT_EQ(replacement->getUuid(), oldUuid);
    EXPECT_NE(old->getUuid(), oldUuid);
    EXPECT_EQ(replacement->getParent(), nodes);
}

} // namespace
