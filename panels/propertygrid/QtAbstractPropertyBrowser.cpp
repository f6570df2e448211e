/*
 * Keeps a tree of items that mirrors properties and follows the signals of their managers. A
 * property can be shown in several places, so m_ItemsOf maps it to a list of items, and each
 * manager signal is applied to the items found there. Rows are built top-down by createItem() and
 * taken down bottom-up by removeItem(); both call the subclass hooks, so a view never meets a
 * sub-row without its parent. Editors come from the factory bound to the property's manager, at
 * most one per manager.
 */
#include "QtAbstractPropertyBrowser.h"

#include "QtAbstractEditorFactory.h"
#include "QtAbstractPropertyManager.h"
#include "QtBrowserItem.h"
#include "QtProperty.h"

QtAbstractPropertyBrowser::QtAbstractPropertyBrowser(QWidget* parent)
    : QWidget(parent)
{ }

QtAbstractPropertyBrowser::~QtAbstractPropertyBrowser()
{
    // Managers and factories may outlive this part of the browser (they are
    // often its children): stop hearing from them first.
    for (QtAbstractPropertyManager* manager : m_Watched)
        disconnect(manager, nullptr, this, nullptr);
    // Iterating the hash yields its values. A factory bound to two managers comes up twice, and
    // the second disconnect simply finds nothing left.
    for (QtAbstractEditorFactory* factory : m_Factories)
        disconnect(factory, nullptr, this, nullptr);
    // Subclasses have already dropped their views; free the items only.
    for (auto it = m_ItemsOf.begin(); it != m_ItemsOf.end(); ++it)
        for (QtBrowserItem* item : it.value())
            delete item;
}

void QtAbstractPropertyBrowser::addFactory(QtAbstractPropertyManager* manager, QtAbstractEditorFactory* factory)
{
    if (!manager || !factory)
        return;
    factory->addPropertyManager(manager);
    // Binding another factory to the same manager replaces the earlier entry.
    m_Factories.insert(manager, factory);
    connect(factory, &QObject::destroyed, this, [this, manager] { m_Factories.remove(manager); });
    watch(manager);
}

void QtAbstractPropertyBrowser::watch(QtAbstractPropertyManager* manager)
{
    // Both addFactory() and addProperty() come here. A second set of connections would run each
    // slot twice, so one new sub-property would get two rows under the same parent.
    if (m_Watched.contains(manager))
        return;
    m_Watched.append(manager);
    connect(manager, &QtAbstractPropertyManager::propertyInserted, this, &QtAbstractPropertyBrowser::propertyInserted);
    connect(manager, &QtAbstractPropertyManager::propertyRemoved, this, &QtAbstractPropertyBrowser::propertyRemoved);
    connect(manager, &QtAbstractPropertyManager::propertyChanged, this, &QtAbstractPropertyBrowser::propertyChanged);
    connect(
        manager, &QtAbstractPropertyManager::propertyDestroyed, this, &QtAbstractPropertyBrowser::propertyDestroyed);
    // Keyed by the typed pointer: by the time destroyed() is sent the object
    // is a bare QObject, and casting it back is undefined.
    connect(manager, &QObject::destroyed, this, [this, manager] {
        m_Watched.removeAll(manager);
        m_Factories.remove(manager);
    });
}

QtBrowserItem* QtAbstractPropertyBrowser::addProperty(QtProperty* property)
{
    if (!property)
        return nullptr;
    // Only a second top-level row is refused. A property already shown as a sub-row still gets its
    // own item here.
    for (QtBrowserItem* item : m_TopLevel)
        if (item->property() == property)
            return nullptr;
    if (property->propertyManager())
        watch(property->propertyManager());
    QtBrowserItem* after = m_TopLevel.isEmpty() ? nullptr : m_TopLevel.last();
    return createItem(property, nullptr, after);
}

// Adds the item, then its whole subtree. A null "after" means first place; otherwise the item goes
// right behind it, so with "after" at index 2 it lands at index 3.
QtBrowserItem* QtAbstractPropertyBrowser::createItem(QtProperty* property, QtBrowserItem* parent, QtBrowserItem* after)
{
    auto* item = new QtBrowserItem(this, property, parent);
    if (parent) {
        const int at = after ? parent->m_Children.indexOf(after) + 1 : 0;
        parent->m_Children.insert(at, item);
    } else {
        const int at = after ? m_TopLevel.indexOf(after) + 1 : 0;
        m_TopLevel.insert(at, item);
    }
    m_ItemsOf[property].append(item);
    // The hook must run before the sub-rows are made, because a subclass looks up the parent's row
    // when a child arrives.
    itemInserted(item, after);
    QtBrowserItem* previous = nullptr;
    for (QtProperty* child : property->subProperties())
        previous = createItem(child, item, previous);
    return item;
}

// Removes the subtree from the last child up to the item itself. children() returns a copy, so the
// nested calls can change m_Children during the loop.
void QtAbstractPropertyBrowser::removeItem(QtBrowserItem* item)
{
    const QList<QtBrowserItem*> children = item->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        removeItem(*it);
    // Clear the current item while it still exists, so that listeners are not left with a pointer
    // to a deleted one.
    if (m_Current == item)
        noteCurrentItem(nullptr);
    itemRemoved(item);
    if (item->parent())
        item->parent()->m_Children.removeAll(item);
    else
        m_TopLevel.removeAll(item);
    auto it = m_ItemsOf.find(item->property());
    if (it != m_ItemsOf.end()) {
        it->removeAll(item);
        // Empty lists are dropped, so a key in m_ItemsOf means that the property is shown
        // somewhere.
        if (it->isEmpty())
            m_ItemsOf.erase(it);
    }
    delete item;
}

void QtAbstractPropertyBrowser::removeProperty(QtProperty* property)
{
    // Work on a copy, since removeItem() edits m_TopLevel.
    const QList<QtBrowserItem*> top = m_TopLevel;
    for (QtBrowserItem* item : top)
        if (item->property() == property)
            removeItem(item);
}

void QtAbstractPropertyBrowser::clear()
{
    while (!m_TopLevel.isEmpty())
        removeItem(m_TopLevel.last());
}

QList<QtProperty*> QtAbstractPropertyBrowser::properties() const
{
    QList<QtProperty*> result;
    for (QtBrowserItem* item : m_TopLevel)
        result.append(item->property());
    return result;
}

void QtAbstractPropertyBrowser::setCurrentItem(QtBrowserItem* item)
{
    noteCurrentItem(item);
}

void QtAbstractPropertyBrowser::noteCurrentItem(QtBrowserItem* item)
{
    // This test also ends the round trip with a view: the signal moves the view's current row, the
    // view reports it back here, and the equal item stops it.
    if (m_Current == item)
        return;
    m_Current = item;
    emit currentItemChanged(item);
}

QtAbstractEditorFactory* QtAbstractPropertyBrowser::factoryFor(QtProperty* property) const
{
    // A property without a manager finds nothing, because addFactory() refuses a null manager as
    // key.
    return property ? m_Factories.value(property->propertyManager()) : nullptr;
}

QWidget* QtAbstractPropertyBrowser::createEditor(QtProperty* property, QWidget* parent)
{
    QtAbstractEditorFactory* factory = factoryFor(property);
    return factory ? factory->createEditor(property, parent) : nullptr;
}

// Adds one item under every place where the parent is shown; if it is shown nowhere, the list is
// empty and nothing happens.
void QtAbstractPropertyBrowser::propertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after)
{
    const QList<QtBrowserItem*> parents = m_ItemsOf.value(parent);
    for (QtBrowserItem* parentItem : parents) {
        QtBrowserItem* afterItem = nullptr;
        if (after)
            for (QtBrowserItem* child : parentItem->children())
                if (child->property() == after)
                    afterItem = child;
        createItem(property, parentItem, afterItem);
    }
}

// Only items below the given parent go. If the property is shown both there and at the top level,
// the top-level item stays.
void QtAbstractPropertyBrowser::propertyRemoved(QtProperty* property, QtProperty* parent)
{
    const QList<QtBrowserItem*> items = m_ItemsOf.value(property);
    for (QtBrowserItem* item : items)
        if (item->parent() && item->parent()->property() == parent)
            removeItem(item);
}

void QtAbstractPropertyBrowser::propertyChanged(QtProperty* property)
{
    const QList<QtBrowserItem*> items = m_ItemsOf.value(property);
    for (QtBrowserItem* item : items)
        itemChanged(item);
}

// Called from the property's destructor, so every item of it goes, top-level ones included.
// removeItem() uses the property pointer only as a hash key.
void QtAbstractPropertyBrowser::propertyDestroyed(QtProperty* property)
{
    const QList<QtBrowserItem*> items = m_ItemsOf.value(property);
    for (QtBrowserItem* item : items) {
        // Sub-rows outlive their parent row as properties, but not as rows
        // of this browser.
        removeItem(item);
    }
}

bool QtAbstractPropertyBrowser::hasFactory(QtAbstractEditorFactory* factory) const
{
    // The hash is keyed by manager, so the values are searched; one remaining binding is enough.
    for (auto it = m_Factories.constBegin(); it != m_Factories.constEnd(); ++it)
        if (it.value() == factory)
            return true;
    return false;
}
