/*
 * Mirrors a tree of model objects as tree items and updates them from the model's signals. setRoot
 * builds all items through buildTree and then listens for added and removed children, which
 * addTree and removeTree handle. An object held by a proxy shares the proxy's item, so two objects
 * can map to one item. The maps and the watches hold plain item pointers, so both must be cleared
 * before or together with the items. Deleting the context object ends all watches at once.
 */
#include "ObjectBrowser.h"

#include "SortedTreeItem.h"

#include "BaseObject.h"
#include "ContainerObject.h"
#include "MetaLibrary.h"
#include "MetaObject.h"
#include "ProxyObject.h"

#include <QHeaderView>

ObjectBrowser::ObjectBrowser(const MetaLibrary* library, QWidget* parent)
    : QTreeWidget(parent)
    , library(library)
    , context(new QObject(this))
{
    qRegisterMetaType<QSharedPointer<BaseObject>>();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    sortByColumn(0, Qt::AscendingOrder);
    setSortingEnabled(true);
    setHeaderHidden(true);

    // Without a library, type changes are not followed and setLooks uses each object's own type.
    if (library)
        connect(library, &MetaLibrary::metaObjectChanged, this, &ObjectBrowser::typeChanged);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (QSharedPointer<BaseObject> object = objectOf(item))
            emit objectActivated(object);
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (QSharedPointer<BaseObject> object = objectOf(item))
            emit objectClicked(object);
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (QSharedPointer<BaseObject> object = objectOf(item))
            emit objectDoubleClicked(object);
    });
}

ObjectBrowser::~ObjectBrowser()
{
    // The watches must not outlive the items they point at.
    delete context.data();
}

QSharedPointer<BaseObject> ObjectBrowser::objectOf(const QTreeWidgetItem* item)
{
    if (!item)
        return {};
    if (const auto* sorted = dynamic_cast<const SortedTreeItem*>(item))
        return sorted->object();
    return item->data(0, Qt::UserRole).value<QSharedPointer<BaseObject>>();
}

QTreeWidgetItem* ObjectBrowser::itemOf(const BaseObject* object) const
{
    return itemsByObject.value(object);
}

QList<QSharedPointer<BaseObject>> ObjectBrowser::selectedObjects() const
{
    QList<QSharedPointer<BaseObject>> objects;
    const QList<QTreeWidgetItem*> items = selectedItems();
    for (QTreeWidgetItem* item : items) {
        // For a proxy's item this gives the proxy, not the object it holds.
        if (QSharedPointer<BaseObject> object = objectOf(item))
            objects.append(object);
    }
    return objects;
}

void ObjectBrowser::setRoot(QSharedPointer<BaseObject> newRoot)
{
    if (root || !itemsByObject.isEmpty()) {
        // Deleting the context disconnects the old root and every watch before clear() deletes the
        // items that the watches captured. The first call has nothing to undo and skips this.
        delete context.data();
        context = new QObject(this);
        clear();
        itemsByType.clear();
        itemsByObject.clear();
    }
    root = std::move(newRoot);
    if (!root)
        return;

    // One sort at the end is far cheaper than a sorted insertion per item.
    const bool sorting = isSortingEnabled();
    setSortingEnabled(false);
    // A child of the invisible root item is a top-level item, so the root needs no special
    // insertion.
    addTree(invisibleRootItem(), root);
    setSortingEnabled(sorting);

    BaseObjectSignals* carrier = root->getSignals();
    connect(
        carrier, &BaseObjectSignals::childAdded, context, [this](BaseObject* parent, QSharedPointer<BaseObject> child) {
            // The signal's parent decides where the child goes; a parent that has no item here is
            // ignored.
            if (QTreeWidgetItem* item = itemsByObject.value(parent))
                addTree(item, child);
        });
    connect(carrier, &BaseObjectSignals::childRemoved, context,
        [this](BaseObject*, QSharedPointer<BaseObject> child) { removeTree(child); });
}

void ObjectBrowser::setLooks(QTreeWidgetItem* item, BaseObject* object) const
{
    QSharedPointer<const MetaObject> meta = object->getSafeType();
    if (auto* proxy = dynamic_cast<ProxyObject*>(object)) {
        const QString proxied = proxy->getObjectTypeName();
        if (!proxied.isEmpty() && library) {
            // A proxy looks like the type it names, if the library knows that type; otherwise it
            // keeps the look of its own type.
            if (QSharedPointer<const MetaObject> known = library->get(proxied))
                meta = known;
        }
    }
    item->setIcon(0, meta->icon);
    item->setToolTip(0, meta->description);
}

void ObjectBrowser::watch(BaseObject* object, QTreeWidgetItem* item)
{
    // The handler captures the plain item pointer, so this connection has to end before the item
    // is deleted. removeTree disconnects it, and setRoot and the destructor delete the context.
    connect(object->getSignals(), &BaseObjectSignals::propertyChanged, context,
        [this, item](BaseObject* sender, const QString& name, const QVariant& value) {
            const bool isName = name == QLatin1String("_name");
            if (isName)
                item->setText(0, sender->getName());
            else if (name == QLatin1String("_lockedRecursive"))
                item->setDisabled(value.toBool());
            bool resort = isName;
            if (!resort) {
                QSharedPointer<const MetaObject> meta = sender->getSafeType();
                // Besides the name, a property whose role is RoleSort can change the object's
                // place among its siblings.
                resort = meta->properties.contains(name) && meta->properties.value(name).role == MetaProperty::RoleSort;
            }
            if (!resort)
                return;
            // A top-level item has no parent item and no siblings from this tree, so it needs no
            // new place.
            if (QTreeWidgetItem* parent = item->parent()) {
                // Taking the item out and putting it back lets sorting
                // place it anew; it keeps its expansion and selection.
                const bool expanded = item->isExpanded();
                const bool selected = item->isSelected();
                parent->removeChild(item);
                parent->addChild(item);
                if (isSortingEnabled())
                    parent->sortChildren(0, header()->sortIndicatorOrder());
                item->setExpanded(expanded);
                item->setSelected(selected);
            }
        });
}

void ObjectBrowser::addTree(QTreeWidgetItem* parent, QSharedPointer<BaseObject> object)
{
    if (QTreeWidgetItem* item = buildTree(object)) {
        // When a shown proxy receives an object, buildTree returns the proxy's own item, which is
        // also the parent here. It is already in the tree and must not be added to itself.
        if (item != parent)
            parent->addChild(item);
    }
}

QTreeWidgetItem* ObjectBrowser::buildTree(QSharedPointer<BaseObject> object)
{
    // An object that already has an item gives null, so a repeated report makes no second item.
    if (!object || itemsByObject.contains(object.data()))
        return nullptr;
    QTreeWidgetItem* item = nullptr;
    // The root gets an item of its own even when a proxy holds it, because that proxy lies outside
    // the shown tree.
    if (object != root && object->getParent().dynamicCast<ProxyObject>()) {
        // The proxy's item stands for the object it holds.
        item = itemsByObject.value(object->getParent().data());
        if (!item)
            return nullptr;
    } else {
        // Filled before it joins the tree, so the tree hears of it once.
        item = new SortedTreeItem(object);
        item->setText(0, object->getName());
        item->setDisabled(object->isLocked());
        watch(object.data(), item);
    }
    // For a held object, objectOf gives the proxy, so the look is worked out from the proxy again.
    setLooks(item, objectOf(item).data());
    // Recorded before the recursion below, since a held object finds its proxy's item through this
    // map.
    itemsByObject.insert(object.data(), item);
    itemsByType.insert(object->getTypeName(), item);

    if (auto* container = dynamic_cast<ContainerObject*>(object.data())) {
        QList<QTreeWidgetItem*> children;
        children.reserve(container->getChildren().size());
        for (const QSharedPointer<BaseObject>& child : container->getChildren()) {
            if (QTreeWidgetItem* built = buildTree(child))
                children.append(built);
        }
        // If a proxy holds this container, the children go directly under the proxy's item.
        item->addChildren(children);
    } else if (auto* proxy = dynamic_cast<ProxyObject*>(object.data())) {
        if (QSharedPointer<BaseObject> held = proxy->getObject())
            buildTree(held);
    }
    return item;
}

void ObjectBrowser::removeTree(QSharedPointer<BaseObject> object)
{
    if (!object)
        return;
    // Descendants go first, while their items still exist. Deleting the parent item would delete
    // theirs too and leave stale pointers in both maps.
    if (auto* container = dynamic_cast<ContainerObject*>(object.data())) {
        const QList<QSharedPointer<BaseObject>> children = container->getChildren().values();
        for (const QSharedPointer<BaseObject>& child : children)
            removeTree(child);
    } else if (auto* proxy = dynamic_cast<ProxyObject*>(object.data())) {
        if (QSharedPointer<BaseObject> held = proxy->getObject())
            removeTree(held);
    }
    QTreeWidgetItem* item = itemsByObject.take(object.data());
    if (!item)
        return;
    // Only the object's parent at this moment decides whether its item belongs to a proxy.
    const bool behindProxy = object != root && !object->getParent().dynamicCast<ProxyObject>().isNull();
    // A held object was never given a watch of its own, so there is nothing to disconnect for it.
    if (!behindProxy)
        disconnect(object->getSignals(), nullptr, context, nullptr);
    // Removes just this pair; other items of the same type stay registered.
    itemsByType.remove(object->getTypeName(), item);
    if (behindProxy) {
        // The proxy's item stays and shows the proxy's own type again.
        setLooks(item, objectOf(item).data());
        return;
    }
    delete item;
}

void ObjectBrowser::typeChanged(const QString& name, QSharedPointer<const MetaObject> meta)
{
    if (!meta)
        return;
    // A proxy's item is also listed under the type of the object it holds, so it follows changes
    // to that type. A removed type returns above and leaves the last look in place.
    const QList<QTreeWidgetItem*> items = itemsByType.values(name);
    for (QTreeWidgetItem* item : items) {
        item->setIcon(0, meta->icon);
        item->setToolTip(0, meta->description);
    }
}
