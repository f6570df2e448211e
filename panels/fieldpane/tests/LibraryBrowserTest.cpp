/*
 * Drives a LibraryBrowser through the MetaLibrary it watches: the tests register, replace and
 * remove types and then inspect the tree items that result. Nothing runs the event loop in
 * between, so the browser has to follow the library within the call itself. Items are looked up by
 * the type name under Qt::UserRole, because the titles shown differ from the names on purpose.
 * Type items and category items are shown or hidden by two separate filters, and both kinds start
 * out hidden.
 */
#include "LibraryBrowser.h"

#include "MetaLibrary.h"
#include "MetaObject.h"
#include "MetaObjectGroup.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

const auto showAll = [](const QString&, const MetaObject*) { return true; };

// The description is derived from the title, so a test can tell from the tool tip alone that an
// item took over the new registration: "Renamed" gives "Renamed help".
QSharedPointer<MetaObject> type(const QString& title, const QString& group)
{
    auto meta = QSharedPointer<MetaObject>::create();
    meta->displayName = title;
    meta->description = title + QStringLiteral(" help");
    meta->group = group;
    return meta;
}

QSharedPointer<MetaObject> category(const QString& title)
{
    auto meta = QSharedPointer<MetaObjectGroup>::create();
    meta->displayName = title;
    return meta;
}

// Hidden items are counted too, since topLevelItemCount() does not look at visibility.
QStringList topNames(const QTreeWidget& tree)
{
    QStringList names;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        names << tree.topLevelItem(i)->data(0, Qt::UserRole).toString();
    return names;
}

struct LibraryBrowserTest : ::testing::Test
{
    // Declared before the browser so that it is destroyed after it; the browser holds a plain
    // pointer to it.
    MetaLibrary library;
    std::unique_ptr<LibraryBrowser> browser;

    void SetUp() override { browser = std::make_unique<LibraryBrowser>(&library, nullptr); }

    QTreeWidgetItem* item(const QString& name) const
    {
        // findItems() matches the displayed text, which is the title, so the wildcard fetches the
        // items at all depths and the type name is compared by hand below.
        const auto found = browser->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
        for (QTreeWidgetItem* candidate : found) {
            if (candidate->data(0, Qt::UserRole).toString() == name)
                return candidate;
        }
        return nullptr;
    }
    QString parentName(const QString& name) const
    {
        QTreeWidgetItem* found = item(name);
        // The result is empty both for an item at the top level and for one that does not exist,
        // so a test that expects the top level must also show that the item is there.
        return found && found->parent() ? found->parent()->data(0, Qt::UserRole).toString() : QString();
    }
};

TEST_F(LibraryBrowserTest, CategoriesExistHiddenAndOrderedByTypeName)
{
    EXPECT_EQ(browser->topLevelItemCount(), 10);
    QStringList names;
    for (const LibraryBrowser::Category& category : LibraryBrowser::categories) {
        names << QString::fromLatin1(category.name);
        QSharedPointer<const MetaObject> meta = library.get(names.last());
        ASSERT_TRUE(meta) << category.name;
        EXPECT_EQ(meta->displayName, QString::fromLatin1(category.title));
        QTreeWidgetItem* shown = item(names.last());
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isHidden());
        // Enabled and nothing else: a category can be neither selected nor dragged.
        EXPECT_EQ(shown->flags(), Qt::ItemIsEnabled);
    }
    // A plain QStringList sort is case-sensitive, like the items' own comparison, so the two
    // orders can be compared directly.
    names.sort();
    EXPECT_EQ(topNames(*browser), names);
    EXPECT_EQ(topNames(*browser).first(), QStringLiteral("_GroupHidden"));
    EXPECT_EQ(item(QStringLiteral("_GroupHidden"))->text(0), QStringLiteral("(Hidden)"));
}

TEST_F(LibraryBrowserTest, TypesFollowTheirCategoryThroughRegistrationReplacementAndRemoval)
{
    // Only the type filter is set. The group filter stays as it was built, which is why the
    // category registered below remains hidden while its members are not.
    browser->setFilter(showAll);
    // Sorted by type name, not by title.
    library.add(QStringLiteral("h"), QStringLiteral("Zeta"),
        type(QStringLiteral("A first title"), QStringLiteral("_GroupCustom")));
    library.add(QStringLiteral("h"), QStringLiteral("Alpha"),
        type(QStringLiteral("Z last title"), QStringLiteral("_GroupCustom")));
    // The category is not registered yet, so its types wait at the top level; the next line proves
    // that the item exists.
    EXPECT_EQ(parentName(QStringLiteral("Zeta")), QString());
    EXPECT_FALSE(item(QStringLiteral("Zeta"))->isHidden());

    // Registering the category afterwards must gather the items that already name it as their
    // group.
    library.add(QStringLiteral("_GroupCustom"), QStringLiteral("_GroupCustom"), category(QStringLiteral("Custom")));
    EXPECT_EQ(parentName(QStringLiteral("Zeta")), QStringLiteral("_GroupCustom"));
    EXPECT_EQ(parentName(QStringLiteral("Alpha")), QStringLiteral("_GroupCustom"));
    QTreeWidgetItem* custom = item(QStringLiteral("_GroupCustom"));
    ASSERT_EQ(custom->childCount(), 2);
    // Sorting by title would put Zeta first here, as "A first title" comes before "Z last title".
    EXPECT_EQ(custom->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("Alpha"));
    EXPECT_TRUE(custom->isHidden()) << "the group filter still shows nothing";

    // Registered again with another category: the item moves and updates.
    library.add(QStringLiteral("h2"), QStringLiteral("Zeta"),
        type(QStringLiteral("Renamed"), QStringLiteral("_GroupLogicFlow")));
    EXPECT_EQ(parentName(QStringLiteral("Zeta")), QStringLiteral("_GroupLogicFlow"));
    EXPECT_EQ(item(QStringLiteral("Zeta"))->text(0), QStringLiteral("Renamed"));
    EXPECT_EQ(item(QStringLiteral("Zeta"))->toolTip(0), QStringLiteral("Renamed help"));
    // The same pointer is still good here because only a member has moved; it must not be used
    // after the category is removed below.
    EXPECT_EQ(custom->childCount(), 1);

    // Removing a category puts its members at the top level, shown by the
    // ordinary filter.
    browser->setFilter([](const QString& name, const MetaObject*) { return name != QLatin1String("Alpha"); });
    library.remove(QStringLiteral("_GroupCustom"), QStringLiteral("_GroupCustom"));
    EXPECT_EQ(item(QStringLiteral("_GroupCustom")), nullptr);
    // Needed before the parent check, which would also pass if the item had been deleted together
    // with its category.
    ASSERT_NE(item(QStringLiteral("Alpha")), nullptr);
    EXPECT_EQ(parentName(QStringLiteral("Alpha")), QString());
    EXPECT_TRUE(item(QStringLiteral("Alpha"))->isHidden());

    // Removing a type removes its item.
    library.remove(QStringLiteral("h"), QStringLiteral("Alpha"));
    EXPECT_EQ(item(QStringLiteral("Alpha")), nullptr);
}

TEST_F(LibraryBrowserTest, TheTwoFiltersAreIndependent)
{
    library.add(
        QStringLiteral("h"), QStringLiteral("Knob"), type(QStringLiteral("Knob"), QStringLiteral("_GroupUserWidgets")));
    QTreeWidgetItem* knob = item(QStringLiteral("Knob"));
    QTreeWidgetItem* widgets = item(QStringLiteral("_GroupUserWidgets"));
    // With no filter set, a type is hidden as well as its category.
    EXPECT_TRUE(knob->isHidden());

    browser->setGroupFilter(showAll);
    EXPECT_FALSE(widgets->isHidden());
    EXPECT_TRUE(knob->isHidden());

    browser->setFilter(showAll);
    browser->setGroupFilter([](const QString&, const MetaObject*) { return false; });
    // isHidden() reports an item's own flag and not that of its parent, so the type can count as
    // shown inside a hidden category.
    EXPECT_TRUE(widgets->isHidden());
    EXPECT_FALSE(knob->isHidden());

    // The filter is asked with the name and the meta object.
    QString asked;
    const MetaObject* askedMeta = nullptr;
    browser->setFilter([&](const QString& name, const MetaObject* meta) {
        asked = name;
        askedMeta = meta;
        return false;
    });
    // Setting a filter asks it at once. Knob is the only ordinary type registered, so the last
    // name recorded is certain; the categories do not go through this filter.
    EXPECT_EQ(asked, QStringLiteral("Knob"));
    EXPECT_EQ(askedMeta, library.get(QStringLiteral("Knob")).data());
    EXPECT_TRUE(knob->isHidden());
}

TEST_F(LibraryBrowserTest, OnlyOrdinaryTypesDragAndCarryTheirNameAndTitle)
{
    browser->setFilter(showAll);
    // The group is empty, so the item belongs to no category.
    library.add(QStringLiteral("h"), QStringLiteral("Knob\xe9"), type(QStringLiteral("Round knob"), QString()));
    QTreeWidgetItem* knob = item(QStringLiteral("Knob\xe9"));
    EXPECT_EQ(knob->flags(), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);

    browser->setCurrentItem(knob);
    std::unique_ptr<QMimeData> data(browser->dragData());
    ASSERT_TRUE(data);
    // The name travels as Latin-1: U+00E9 is the single byte E9, giving five bytes in all, where
    // UTF-8 would need two bytes for that letter and give six.
    EXPECT_EQ(data->data(QStringLiteral("vnd.halvorn.kro4.object-new")), QByteArray("Knob\xe9"));
    EXPECT_EQ(data->text(), QStringLiteral("Round knob"));

    // A type that is gone gives no drag.
    browser->setCurrentItem(nullptr);
    EXPECT_EQ(browser->dragData(), nullptr);
}

// Works without the fixture because the type has to be in the library before the browser is
// constructed.
TEST(LibraryBrowserLateTest, TypesRegisteredBeforeTheBrowserWaitForTheirNextRegistration)
{
    MetaLibrary library;
    library.add(QStringLiteral("h"), QStringLiteral("Early"), type(QStringLiteral("Early"), QString()));
    LibraryBrowser browser(&library, nullptr);
    // Only the ten categories are there: the constructor makes no item for a type that was
    // registered earlier.
    EXPECT_EQ(browser.topLevelItemCount(), 10);
    library.add(QStringLiteral("h"), QStringLiteral("Early"), type(QStringLiteral("Early"), QString()));
    EXPECT_EQ(browser.topLevelItemCount(), 11);
}

} // namespace
