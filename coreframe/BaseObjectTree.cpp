// The tree side of BaseObject: parents, roots, locks, walks and uuids.
#include "BaseObject.h"

#include "ContainerObject.h"
#include "MetaLibrary.h"
#include "MetaObject.h"
#include "ProxyObject.h"
#include "RandomUuid.h"
#include "UuidLookup.h"

#include <QMap>

namespace {

QString const kLocked = QStringLiteral("_locked");
QString const kLockedRecursive = QStringLiteral("_lockedRecursive");

} // namespace

// The parent is held weakly, so a child does not keep it alive. Null means no parent is set or it
// is already gone.
QSharedPointer<BaseObject> BaseObject::getParent() const
{
    return m_Parent.toStrongRef();
}

// Returns a container or proxy only if it really holds this object. While a child is being read,
// its parent is set before the child has been added: getParent() gives that parent, this method
// gives null. A parent of another kind is returned unchecked.
QSharedPointer<BaseObject> BaseObject::getRealParent() const
{
    QSharedPointer<BaseObject> parent = getParent();
    if (!parent)
        return {};
    // Plain casts: `parent` keeps the parent alive meanwhile.
    if (auto* container = dynamic_cast<ContainerObject*>(parent.data()))
        return container->contains(const_cast<BaseObject*>(this)) ? parent : QSharedPointer<BaseObject>();
    if (auto* proxy = dynamic_cast<ProxyObject*>(parent.data()))
        return proxy->m_Object.data() == this ? parent : QSharedPointer<BaseObject>();
    return parent;
}

// Climbs until there is no parent or the parent is a proxy. With a proxy holding A and A holding
// B, the root of both A and B is A, not the proxy.
QSharedPointer<BaseObject> BaseObject::getRoot()
{
    QSharedPointer<BaseObject> current = getSharedPointerProtected();
    if (!current)
        return {};
    for (;;) {
        QSharedPointer<BaseObject> parent = current->getParent();
        if (!parent || parent.dynamicCast<ProxyObject>())
            return current;
        current = parent;
    }
}

int BaseObject::getRootDepth()
{
    int depth = 0;
    QSharedPointer<BaseObject> parent = getParent();
    while (parent && !parent.dynamicCast<ProxyObject>()) {
        ++depth;
        parent = parent->getParent();
    }
    return depth;
}

// Starts at the parent, so a proxy gets the next proxy above and not itself.
QSharedPointer<ProxyObject> BaseObject::getRootProxy()
{
    for (QSharedPointer<BaseObject> parent = getParent(); parent; parent = parent->getParent()) {
        if (auto proxy = parent.dynamicCast<ProxyObject>())
            return proxy;
    }
    return {};
}

// The object counts as its own ancestor here, and the climb passes through proxies, unlike
// getRoot().
bool BaseObject::hasHierarchicalParent(QWeakPointer<BaseObject> candidate)
{
    QSharedPointer<BaseObject> wanted = candidate.toStrongRef();
    if (!wanted)
        return false;
    for (BaseObject* current = this; current;) {
        if (current == wanted.data())
            return true;
        QSharedPointer<BaseObject> parent = current->getParent();
        current = parent.data();
    }
    return false;
}

void BaseObject::removeFromParent()
{
    QSharedPointer<BaseObject> parent = getParent();
    if (!parent)
        return;
    if (auto container = parent.dynamicCast<ContainerObject>()) {
        container->remove(this);
    } else if (auto proxy = parent.dynamicCast<ProxyObject>()) {
        // A proxy that holds something else is left alone; clearing it would drop an unrelated
        // object.
        if (proxy->getObject().data() == this)
            proxy->setObject(QSharedPointer<BaseObject>());
    }
}

QUndoStack* BaseObject::getUndoStack()
{
    QSharedPointer<BaseObject> parent = getParent();
    return parent ? parent->getUndoStack() : nullptr;
}

UuidLookup* BaseObject::getUuidLookup() const
{
    QSharedPointer<BaseObject> parent = getParent();
    return parent ? parent->getUuidLookup() : nullptr;
}

// --- Locks -----------------------------------------------------------------

bool BaseObject::isLocked() const
{
    return getProperty(kLockedRecursive).toBool();
}

bool BaseObject::isLockedRecursive()
{
    for (BaseObject* current = this; current;) {
        // Read in place: every object added to a container asks this of
        // itself and each of its ancestors.
        QVariant const* const stored = current->storedProperty(kLocked);
        // A stored value beats the default of the type: a stored false leaves this object unlocked
        // even where the default is true, though an ancestor may still lock it.
        if (stored ? stored->toBool() : current->getPropertyDefault(kLocked).toBool())
            return true;
        QSharedPointer<BaseObject> parent = current->getParent();
        current = parent.data();
    }
    return false;
}

// Stores the result that isLocked() reads back. isLocked() does no climb of its own, so after a
// lock changes higher up its answer stays old until this has run on the object.
void BaseObject::updateLockedRecursive()
{
    setProperty(kLockedRecursive, isLockedRecursive());
}

// --- Walks -----------------------------------------------------------------

bool BaseObject::recurse(std::function<bool(QSharedPointer<BaseObject>)> fn, bool includeSelf)
{
    if (includeSelf)
        return fn(getSharedPointer());
    return true;
}

BaseObjectRecursive BaseObject::recursive(bool sorted, bool includeRoot)
{
    return BaseObjectRecursive(getSharedPointer(), sorted, includeRoot);
}

QSharedPointer<BaseObject> BaseObject::findChildByType(QString const& typeName)
{
    QSharedPointer<BaseObject> found;
    recurse(
        [&](QSharedPointer<BaseObject> object) {
            if (object->getTypeName() == typeName) {
                found = object;
                return false;
            }
            return true;
        },
        true);
    return found;
}

// Finds the first container of the type, this object included, and uses the counts in
// m_ContainersBelow to skip branches without one. The counts cover descendants, not the object
// itself, so its own type is tested apart. Where counts are marked unsure, the branch is searched
// regardless.
QSharedPointer<ContainerObject> BaseObject::findContainerByType(QString const& typeName)
{
    if (m_IsContainer && m_TypeName == typeName)
        return getSharedPointer().staticCast<ContainerObject>();
    int const below = m_ContainersBelow.value(typeName);
    if (below == 0 && !m_ContainerCountsUnsure)
        return {};
    // A single container is the first in any order: no sorting on the way.
    QList<QSharedPointer<BaseObject>> const children
        = below == 1 && !m_ContainerCountsUnsure ? getUnsortedChildren() : getSortedChildren();
    for (QSharedPointer<BaseObject> const& child : children) {
        if (child->m_ContainerCountsUnsure || child->m_ContainersBelow.contains(typeName)
            || (child->m_IsContainer && child->m_TypeName == typeName)) {
            if (QSharedPointer<ContainerObject> found = child->findContainerByType(typeName))
                return found;
        }
    }
    return {};
}

// Adds (sign 1) or takes away (sign -1) the containers of a subtree in the counts of this object
// and its real ancestors. For a container of type X with one X and two Y below it, the change is X
// 2 and Y 2, or X -2 and Y -2 on removal.
void BaseObject::addContainerCounts(BaseObject const& subtree, int sign)
{
    if (subtree.m_ContainerCountsUnsure && sign > 0)
        distrustContainerCounts();
    if (!subtree.m_IsContainer && subtree.m_ContainersBelow.isEmpty())
        return;
    QHash<QString, int> change;
    for (auto it = subtree.m_ContainersBelow.cbegin(); it != subtree.m_ContainersBelow.cend(); ++it)
        change.insert(it.key(), sign * it.value());
    if (subtree.m_IsContainer)
        change[subtree.m_TypeName] += sign;
    // Declared outside the loop so that it keeps the object behind the raw pointer `at` alive
    // during the next round.
    QSharedPointer<BaseObject> parent;
    for (BaseObject* at = this; at; at = parent.data()) {
        for (auto it = change.cbegin(); it != change.cend(); ++it) {
            int& count = at->m_ContainersBelow[it.key()];
            count += it.value();
            // Entries that reach zero are dropped, because findContainerByType() takes the mere
            // presence of a key to mean there is one below.
            if (count <= 0)
                at->m_ContainersBelow.remove(it.key());
        }
        parent = at->getRealParent();
    }
}

// Once marked, a zero count no longer ends the search in findContainerByType(). The mark climbs to
// the real ancestors, since their counts include this branch.
void BaseObject::distrustContainerCounts()
{
    QSharedPointer<BaseObject> parent;
    for (BaseObject* at = this; at; at = parent.data()) {
        at->m_ContainerCountsUnsure = true;
        parent = at->getRealParent();
    }
}

void BaseObject::watchChildren(QObject* context, std::function<void(QSharedPointer<BaseObject>)> added,
    std::function<void(QSharedPointer<BaseObject>)> removed, bool includeSelf)
{
    // Objects already present are reported now; the connections below cover later changes.
    if (added) {
        recurse(
            [&](QSharedPointer<BaseObject> object) {
                added(object);
                return true;
            },
            includeSelf);
    }
    BaseObjectSignals* carrier = getSignals();
    QObject* receiver = context ? context : carrier;
    // The callbacks are captured by value because they outlive this call. One signal may bring a
    // whole subtree, so each object in it is reported in turn.
    QObject::connect(
        carrier, &BaseObjectSignals::childAdded, receiver, [added](BaseObject*, QSharedPointer<BaseObject> child) {
            if (added && child)
                child->recurse(
                    [&](QSharedPointer<BaseObject> object) {
                        added(object);
                        return true;
                    },
                    true);
        });
    QObject::connect(
        carrier, &BaseObjectSignals::childRemoved, receiver, [removed](BaseObject*, QSharedPointer<BaseObject> child) {
            if (removed && child)
                child->recurse(
                    [&](QSharedPointer<BaseObject> object) {
                        removed(object);
                        return true;
                    },
                    true);
        });
}

// --- Uuids -----------------------------------------------------------------

QSharedPointer<BaseObject> BaseObject::getUuidPropertyObject(QString const& name)
{
    UuidLookup* lookup = getUuidLookup();
    if (!lookup)
        return {};
    return lookup->get(getProperty(name).toUuid());
}

// Two passes are needed: a uuid property may refer to an object that comes later in the walk, so
// the new uuids must be known before the first is written. References within the subtree follow
// the new uuids; those to objects outside are not in the map and stay.
void BaseObject::regenerateUuids()
{
    QMap<QUuid, QUuid> renewed;
    recurse(
        [&](QSharedPointer<BaseObject> object) {
            renewed.insert(object->getUuid(), RandomUuid::create());
            return true;
        },
        true);
    recurse(
        [&](QSharedPointer<BaseObject> object) {
            QSharedPointer<MetaObject const> meta = object->getSafeType();
            for (auto it = meta->properties.cbegin(); it != meta->properties.cend(); ++it) {
                if (it.value().role != MetaProperty::RoleUuid)
                    continue;
                QUuid const current = object->getProperty(it.key()).toUuid();
                auto found = renewed.constFind(current);
                if (found != renewed.constEnd())
                    object->setProperty(it.key(), QVariant::fromValue(found.value()));
            }
            return true;
        },
        true);
}

void BaseObject::listUuidPropertyValues(QString const& name, std::function<void(QSharedPointer<BaseObject>)> fn)
{
    Q_UNUSED(name)
    QSharedPointer<BaseObject> root = getRoot();
    if (!root || !fn)
        return;
    root->recurse(
        [&](QSharedPointer<BaseObject> object) {
            fn(object);
            return true;
        },
        false);
}

void BaseObject::replaceAndInvalidate(QSharedPointer<BaseObject> other)
{
    if (!other || other.data() == this)
        return;
    m_Target = other->m_Target;
    m_Properties = other->m_Properties;
    // Fetched before the removal, since `other` may no longer lead to it afterwards.
    QSharedPointer<BaseObject> parent = other->getParent();
    other->removeFromParent();
    if (auto container = parent.dynamicCast<ContainerObject>())
        container->add(getSharedPointer());
    else if (auto proxy = parent.dynamicCast<ProxyObject>())
        proxy->setObject(getSharedPointer());
    // This object now carries the copied uuids, so `other` and its subtree get new ones to keep
    // the two apart.
    other->regenerateUuids();
}
