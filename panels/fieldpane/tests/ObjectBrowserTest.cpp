/*
 * Checks that an ObjectBrowser mirrors an object tree and keeps up with renames, locks, sort
 * properties, replaced documents and removals. Each test builds its objects with PanelDocuments,
 * hands a root to setRoot() and then goes from object to item with itemOf() and back with
 * objectOf(). Changes of sibling order are read only after processEvents(), while texts, locks,
 * looks, replacement and removal are checked straight after the call that causes them.
 */
#include "ObjectBrowser.h"

#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "ViewEvents.h"

#include "LogicDocument.h"
#include "ProjectFileLink.h"
#include "ProjectFolder.h"
#include "WidgetDocument.h"

#include "BaseObject.h"
#include "ContainerObject.h"
#include "MetaLibrary.h"
#include "MetaObject.h"

#include <QCoreApplication>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Lists the direct children in tree order, so comparing the result checks order and content
// together.
QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Counts all descendants but not the item itself: an item with one child that has two children of
// its own gives 1 + 2 = 3.
int countItems(const QTreeWidgetItem* item)
{
    int count = item->childCount();
    for (int i = 0; i < item->childCount(); ++i)
        count += countItems(item->child(i));
    return count;
}

struct ObjectBrowserTest : ::testing::Test
{
    // The member order matters: the two members below are constructed from this catalogue's
    // library and are destroyed before it.
    PanelCatalogue catalogue;
    PanelDocuments documents{catalogue.library()};
    ObjectBrowser browser{catalogue.library(), nullptr};
};

TEST_F(ObjectBrowserTest, RenamesResortAmongSiblingsAndLocksDisableDownTheTree)
{
    QSharedPointer<LogicDocument> document = documents.logic();
    QSharedPointer<BaseObject> b
        = PanelDocuments::addNode(document, QStringLiteral("TestAllKinds"), QStringLiteral("b"));
    QSharedPointer<BaseObject> c
        = PanelDocuments::addNode(document, QStringLiteral("TestAllKinds"), QStringLiteral("c"));
    browser.setRoot(document);
    QSharedPointer<ContainerObject> nodes = document->getNodeContainer();
    QTreeWidgetItem* nodesItem = browser.itemOf(nodes.data());
    ASSERT_NE(nodesItem, nullptr);
    EXPECT_EQ(childTexts(nodesItem), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(ObjectBrowser::objectOf(nodesItem->child(0)), b);

    c->setName(QStringLiteral("a"));
    // The renamed item takes its new place only when pending events run. The parent's item stays
    // the same throughout, so its pointer can be kept.
    QCoreApplication::processEvents();
    EXPECT_EQ(childTexts(nodesItem), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // The root's item changes its text only.
    document->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(browser.topLevelItem(0)->text(0), QStringLiteral("Renamed"));

    // A node added later is placed among its siblings too.
    PanelDocuments::addNode(document, QStringLiteral("TestAllKinds"), QStringLiteral("aa"));
    QCoreApplication::processEvents();
    EXPECT_EQ(childTexts(nodesItem), (QStringList{QStringLiteral("a"), QStringLiteral("aa"), QStringLiteral("b")}));

    // Locking the container disables its own item and the node below it, but not the document's
    // item above: the effect runs down the tree only.
    nodes->setLocked(true);
    EXPECT_TRUE(nodesItem->isDisabled());
    EXPECT_TRUE(browser.itemOf(b.data())->isDisabled());
    EXPECT_FALSE(browser.topLevelItem(0)->isDisabled());
    nodes->setLocked(false);
    EXPECT_FALSE(browser.itemOf(b.data())->isDisabled());
}

TEST_F(ObjectBrowserTest, ASortPropertyReplacesTheItemInItsContainersOrder)
{
    QSharedPointer<WidgetDocument> screen = documents.widget();
    QSharedPointer<ContainerObject> container = screen->getWidgetContainer();
    QSharedPointer<BaseObject> low
        = PanelDocuments::addWidget(container, QStringLiteral("TestWidget"), QStringLiteral("low"), 0, 0, 1, 1);
    QSharedPointer<BaseObject> high
        = PanelDocuments::addWidget(container, QStringLiteral("TestWidget"), QStringLiteral("high"), 0, 0, 1, 1);
    // Set before setRoot(), so the first order comes from building the tree and the second from
    // following a change.
    low->setProperty(QStringLiteral("_z"), 1.0);
    high->setProperty(QStringLiteral("_z"), 2.0);
    browser.setRoot(screen);
    QTreeWidgetItem* item = browser.itemOf(container.data());
    // The larger _z comes first. The text order would be the same here, so it is the swap after
    // low gets 3.0 that shows the container deciding.
    EXPECT_EQ(childTexts(item), (QStringList{QStringLiteral("high"), QStringLiteral("low")}));
    low->setProperty(QStringLiteral("_z"), 3.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(childTexts(item), (QStringList{QStringLiteral("low"), QStringLiteral("high")}));
}

TEST_F(ObjectBrowserTest, ProxiesShowTheirDocumentWithItsTypeAndFollowReplacementAndRemoval)
{
    // Distinct looks for the document type, to tell them from the link's.
    QSharedPointer<MetaObject> looks = catalogue.library()->clone(QStringLiteral("_WidgetDocument"));
    looks->description = QStringLiteral("A screen");
    QPixmap red(16, 16);
    red.fill(Qt::red);
    looks->icon = QIcon(red);
    catalogue.library()->add(QStringLiteral("test"), QStringLiteral("_WidgetDocument"), looks);

    // The path with a folder in it gives the link a ProjectFolder as its parent, which is removed
    // at the end of the test.
    QSharedPointer<WidgetDocument> screen = documents.widget(QStringLiteral("Sub/Screen.kro"));
    auto link = screen->getRootProxy().dynamicCast<ProjectFileLink>();
    auto folder = link->getParent().dynamicCast<ProjectFolder>();
    ASSERT_TRUE(link && folder);
    browser.setRoot(documents.projectLink());

    QTreeWidgetItem* linkItem = browser.itemOf(link.data());
    ASSERT_NE(linkItem, nullptr);
    // The link and the document behind it share one item, so a look-up by either gives the same
    // pointer.
    EXPECT_EQ(browser.itemOf(screen.data()), linkItem);
    EXPECT_EQ(linkItem->toolTip(0), QStringLiteral("A screen"));
    // Copies of a QIcon share their cache key, so equal keys show that the item carries the
    // registered icon without comparing any pixels.
    EXPECT_EQ(
        linkItem->icon(0).cacheKey(), catalogue.library()->get(QStringLiteral("_WidgetDocument"))->icon.cacheKey());
    QSharedPointer<ContainerObject> container = screen->getWidgetContainer();
    QTreeWidgetItem* containerItem = browser.itemOf(container.data());
    ASSERT_NE(containerItem, nullptr);
    // The widget container hangs directly under the link's item, as the document has no item of
    // its own in between.
    EXPECT_EQ(containerItem->parent(), linkItem);

    // A new registration of the type updates the looks at once.
    QSharedPointer<MetaObject> newer = catalogue.library()->clone(QStringLiteral("_WidgetDocument"));
    newer->description = QStringLiteral("A newer screen");
    catalogue.library()->add(QStringLiteral("test2"), QStringLiteral("_WidgetDocument"), newer);
    EXPECT_EQ(linkItem->toolTip(0), QStringLiteral("A newer screen"));

    // Replacing the document keeps the link's item and swaps what is below.
    auto other = catalogue.library()->createObject(QStringLiteral("_WidgetDocument")).dynamicCast<WidgetDocument>();
    other->validate();
    link->setObject(other);
    EXPECT_EQ(browser.itemOf(link.data()), linkItem);
    // The old document and its container are still held by this test, so their addresses cannot
    // have been taken over by new objects and a null result really means that they were dropped.
    EXPECT_EQ(browser.itemOf(container.data()), nullptr);
    EXPECT_EQ(browser.itemOf(screen.data()), nullptr);
    ASSERT_NE(browser.itemOf(other->getWidgetContainer().data()), nullptr);
    EXPECT_EQ(browser.itemOf(other->getWidgetContainer().data())->parent(), linkItem);

    // Removing a folder removes everything below it.
    documents.projectRoot()->remove(folder);
    // The folder and the link are likewise kept alive by local pointers after they leave the
    // project, so they can still be used as keys.
    EXPECT_EQ(browser.itemOf(folder.data()), nullptr);
    EXPECT_EQ(browser.itemOf(link.data()), nullptr);
    EXPECT_EQ(browser.itemOf(other->getWidgetContainer().data()), nullptr);
}

TEST_F(ObjectBrowserTest, ASecondRootRebuildsFromScratch)
{
    QSharedPointer<LogicDocument> document = documents.logic();
    PanelDocuments::addNode(document, QStringLiteral("TestAllKinds"), QStringLiteral("n"));
    browser.setRoot(documents.projectLink());
    const int count = countItems(browser.invisibleRootItem());
    // Makes sure there is a real tree to compare; two empty trees would also have equal counts.
    EXPECT_GT(count, 3);
    browser.setRoot(documents.projectLink());
    // Setting the same root again must neither double the items nor lose some.
    EXPECT_EQ(countItems(browser.invisibleRootItem()), count);

    browser.setRoot(document);
    EXPECT_EQ(browser.topLevelItemCount(), 1);
    EXPECT_EQ(ObjectBrowser::objectOf(browser.topLevelItem(0)), document);
    // The old tree no longer reaches the browser.
    documents.projectRoot()->subFolder(QStringLiteral("Late"));
    EXPECT_EQ(browser.topLevelItemCount(), 1);

    browser.setRoot(nullptr);
    EXPECT_EQ(browser.topLevelItemCount(), 0);
}

TEST_F(ObjectBrowserTest, ClicksReportTheirObjectAndEmptySpaceNothing)
{
    QSharedPointer<LogicDocument> document = documents.logic();
    QSharedPointer<BaseObject> node
        = PanelDocuments::addNode(document, QStringLiteral("TestAllKinds"), QStringLiteral("n"));
    browser.setRoot(document);
    // The item needs a place on the screen: visualItemRect() gives an empty rectangle for an item
    // under a collapsed parent.
    browser.expandAll();
    browser.resize(300, 300);
    ASSERT_TRUE(HeadlessRules::showActive(&browser));

    QList<QSharedPointer<BaseObject>> clicked;
    QObject::connect(
        &browser, &ObjectBrowser::objectClicked, [&](QSharedPointer<BaseObject> object) { clicked.append(object); });
    const QPoint at = browser.visualItemRect(browser.itemOf(node.data())).center();
    ViewEvents::press(&browser, at, Qt::LeftButton);
    ViewEvents::release(&browser, at, Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first(), node);
    EXPECT_EQ(browser.selectedObjects(), QList<QSharedPointer<BaseObject>>{node});

    // Ten pixels above the bottom of the 300 pixel high browser, below the few rows of this small
    // document.
    ViewEvents::press(&browser, QPoint(150, 290), Qt::LeftButton);
    ViewEvents::release(&browser, QPoint(150, 290), Qt::LeftButton);
    // Still one: the click on empty space sent no signal, not even one with a null object.
    EXPECT_EQ(clicked.size(), 1);
}

} // namespace
