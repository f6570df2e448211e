/*
 * Keeps a sorted tree of catalogue types in step with the library and starts drags from it.
 * Library changes arrive in metaObjectChanged, which creates, updates, moves or deletes the item
 * for a name and then applies the matching filter. The name stored under Qt::UserRole links an
 * item back to the library, while itemsByName links a name to its item. Types and categories may
 * be registered in either order, because a type waits at the top level until its category appears.
 */
#include "LibraryBrowser.h"

#include "SortedLibraryItem.h"

#include "MetaLibrary.h"
#include "MetaObjectGroup.h"

#include <QDrag>
#include <QMimeData>

const char* const LibraryBrowser::objectNewMime = "vnd.halvorn.kro4.object-new";

const LibraryBrowser::Category LibraryBrowser::categories[10] = {
    {"_GroupLogicInterface", QT_TRANSLATE_NOOP("LibraryBrowser", "Logic Interface"), ":/icons/property-blue.png"},
    {"_GroupLogicFlow", QT_TRANSLATE_NOOP("LibraryBrowser", "Logic Flow"), ":/icons/block.png"},
    {"_GroupUserFunctions", QT_TRANSLATE_NOOP("LibraryBrowser", "User Functions"), ":/icons/script-block.png"},
    {"_GroupUserResources", QT_TRANSLATE_NOOP("LibraryBrowser", "User Resources"), ":/icons/script-block.png"},
    {"_GroupUserLogic", QT_TRANSLATE_NOOP("LibraryBrowser", "User Logic"), ":/icons/script-block.png"},
    {"_GroupUserActors", QT_TRANSLATE_NOOP("LibraryBrowser", "User Actors"), ":/icons/script-block.png"},
    {"_GroupUserWidgets", QT_TRANSLATE_NOOP("LibraryBrowser", "User Widgets"), ":/icons/script-block.png"},
    {"_GroupUserPages", QT_TRANSLATE_NOOP("LibraryBrowser", "User Pages"), ":/icons/script-block.png"},
    {"_GroupUserLayouts", QT_TRANSLATE_NOOP("LibraryBrowser", "User Layouts"), ":/icons/script-block.png"},
    {"_GroupHidden", QT_TRANSLATE_NOOP("LibraryBrowser", "(Hidden)"), ":/icons/wallet.png"},
};

LibraryBrowser::LibraryBrowser(MetaLibrary* library, QWidget* parent)
    : QTreeWidget(parent)
    , library(library)
    , filter([](const QString&, const MetaObject*) { return false; })
    , groupFilter([](const QString&, const MetaObject*) { return false; })
{
    setDragEnabled(true);
    setAcceptDrops(false);
    setDropIndicatorShown(false);
    setWordWrap(true);
    // Column and order are set first, since enabling sorting sorts at once by the current
    // indicator.
    sortByColumn(0, Qt::AscendingOrder);
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderHidden(true);

    // Connected before the loop below, so that the categories it adds are reported to this tree
    // too.
    connect(library, &MetaLibrary::metaObjectChanged, this, &LibraryBrowser::metaObjectChanged);

    for (const Category& category : categories) {
        const QString name = QString::fromLatin1(category.name);
        // A category that is already registered is kept as it is, for example when another browser
        // on the same library added it.
        if (library->get(name))
            continue;
        auto group = QSharedPointer<MetaObjectGroup>::create();
        group->displayName = QString::fromLatin1(category.title);
        group->icon = QIcon(QString::fromLatin1(category.icon));
        library->add(name, name, group);
    }
}

LibraryBrowser::~LibraryBrowser() = default;

bool LibraryBrowser::isGroup(const MetaObject* meta)
{
    // The class of the entry makes it a category; the "_Group" prefix of the built-in names plays
    // no part.
    return dynamic_cast<const MetaObjectGroup*>(meta) != nullptr;
}

void LibraryBrowser::applyFilter(QTreeWidgetItem* item, const QString& name, const MetaObject* meta) const
{
    const bool shown = isGroup(meta) ? groupFilter(name, meta) : filter(name, meta);
    item->setHidden(!shown);
}

void LibraryBrowser::moveTo(QTreeWidgetItem* item, QTreeWidgetItem* parent, QTreeWidget* tree)
{
    // An item must be detached first, because Qt ignores a request to insert one that already has
    // a parent or a tree. parent() is null both for a top-level item and for a loose one, so
    // treeWidget() tells them apart.
    if (QTreeWidgetItem* old = item->parent())
        old->removeChild(item);
    else if (item->treeWidget())
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
    if (parent)
        parent->addChild(item);
    else
        tree->addTopLevelItem(item);
}

void LibraryBrowser::metaObjectChanged(const QString& name, QSharedPointer<const MetaObject> meta)
{
    // A null meta means that the type was removed from the catalogue.
    if (!meta) {
        // take() also drops the hash entry, so no pointer to the deleted item stays behind.
        QTreeWidgetItem* item = itemsByName.take(name);
        if (!item)
            return;
        // The category's members stay in the tree, at the top level.
        const QList<QTreeWidgetItem*> children = item->takeChildren();
        for (QTreeWidgetItem* child : children) {
            addTopLevelItem(child);
            const QString childName = child->data(0, Qt::UserRole).toString();
            QSharedPointer<const MetaObject> childMeta = library->get(childName);
            child->setHidden(!filter(childName, childMeta.data()));
        }
        // Deleting an item deletes its children as well, which is why they were taken out above.
        delete item;
        return;
    }

    // Null stands for the top level. It results when the type has no group, names itself as its
    // group, or belongs to a category without an item yet. If "A" in group "G" arrives first, it
    // goes to the top level, and the loop at the end moves it when "G" arrives.
    QTreeWidgetItem* wanted = meta->group.isEmpty() || meta->group == name ? nullptr : itemsByName.value(meta->group);
    QTreeWidgetItem* item = itemsByName.value(name);
    if (!item) {
        item = new SortedLibraryItem;
        item->setData(0, Qt::UserRole, name);
        if (wanted)
            wanted->addChild(item);
        else
            addTopLevelItem(item);
    }
    item->setText(0, meta->displayName);
    item->setIcon(0, meta->icon);
    item->setData(0, Qt::UserRole, name);
    item->setToolTip(0, meta->description);
    const bool atTop = item->parent() == nullptr;
    // A top-level item has a null parent, which equals a null wanted, so an item already in the
    // right place is not moved.
    if (item->parent() != wanted || (atTop && !item->treeWidget()))
        moveTo(item, wanted, this);

    // Categories can be neither selected nor dragged; they only hold the types.
    if (isGroup(meta.data()))
        item->setFlags(Qt::ItemIsEnabled);
    else
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    // Done after the move, because setHidden has no effect on an item outside a tree.
    applyFilter(item, name, meta.data());
    itemsByName.insert(name, item);

    // Types registered before their category gather under it now.
    QList<QTreeWidgetItem*> joining;
    // The matches are collected before they are moved, since each move takes an item out of the
    // top level and would shift the indexes of this loop.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        // Skips the item itself, which would otherwise become its own child when its group is its
        // own name.
        if (top == item)
            continue;
        QSharedPointer<const MetaObject> topMeta = library->get(top->data(0, Qt::UserRole).toString());
        if (topMeta && topMeta->group == name)
            joining.append(top);
    }
    for (QTreeWidgetItem* top : joining) {
        moveTo(top, item, this);
        const QString topName = top->data(0, Qt::UserRole).toString();
        QSharedPointer<const MetaObject> topMeta = library->get(topName);
        // Leaving the top level loses the hidden state, so the filter has to be applied again.
        applyFilter(top, topName, topMeta.data());
    }
}

void LibraryBrowser::setFilter(Filter f)
{
    filter = std::move(f);
    for (auto it = itemsByName.cbegin(); it != itemsByName.cend(); ++it) {
        QSharedPointer<const MetaObject> meta = library->get(it.key());
        // Categories are left to groupFilter. A type that passes here is still out of sight while
        // its category is hidden.
        if (meta && !isGroup(meta.data()))
            it.value()->setHidden(!filter(it.key(), meta.data()));
    }
}

void LibraryBrowser::setGroupFilter(Filter f)
{
    groupFilter = std::move(f);
    for (auto it = itemsByName.cbegin(); it != itemsByName.cend(); ++it) {
        QSharedPointer<const MetaObject> meta = library->get(it.key());
        if (meta && isGroup(meta.data()))
            it.value()->setHidden(!groupFilter(it.key(), meta.data()));
    }
}

QMimeData* LibraryBrowser::dragData() const
{
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return nullptr;
    const QString name = item->data(0, Qt::UserRole).toString();
    QSharedPointer<const MetaObject> meta = library->get(name);
    if (!meta)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(objectNewMime), name.toLatin1());
    data->setText(meta->displayName);
    return data;
}

void LibraryBrowser::startDrag(Qt::DropActions)
{
    QMimeData* data = dragData();
    if (!data)
        return;
    QSharedPointer<const MetaObject> meta
        = library->get(QString::fromLatin1(data->data(QString::fromLatin1(objectNewMime))));
    const QPixmap pixmap = meta->icon.pixmap(16, 16);
    auto* drag = new QDrag(this);
    drag->setPixmap(pixmap);
    // The drag takes ownership of the data, so it is not deleted here.
    drag->setMimeData(data);
    // Centres the pixmap on the pointer: a 16 by 16 pixmap gives the point (8, 8).
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    drag->exec(Qt::CopyAction);
}
