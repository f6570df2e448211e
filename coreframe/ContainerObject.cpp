/*
 * Keeps a node's children in two places: a set that owns them, and a list of raw pointers that
 * remembers their order of arrival. Adding a child takes it out of its old container, sets its
 * parent, passes on the target, refreshes its lock state, records it in both places and announces
 * it; removal undoes the link. Saving, recursion and target changes walk a sorted copy of the set.
 * The set and the list must change together, or the last tie-break of the order fails.
 */
#include "ContainerObject.h"

#include "XmlElement.h"

#include <QUndoStack>
#include <QXmlStreamWriter>

#include <algorithm>

ContainerObject::ContainerObject(MetaLibrary const* library, QString const& typeName, QString const& superTypeName)
    : BaseObject(library, typeName, superTypeName)
{
    m_IsContainer = true;
}

ContainerObject::ContainerObject(ContainerObject const& other)
    : BaseObject(other)
{
    m_IsContainer = true;
}

ContainerObject& ContainerObject::operator=(ContainerObject const& other)
{
    BaseObject::operator=(other);
    return *this;
}

// Children may outlive this container through references held elsewhere, so each is cut off from
// its signals before the set lets go. No removal is announced here.
ContainerObject::~ContainerObject()
{
    for (QSharedPointer<BaseObject> const& child : qAsConst(m_Children)) {
        if (child->ownsUndoStack()) {
            if (QUndoStack* stack = child->getUndoStack())
                stack->clear();
        }
        child->disconnectSignals();
    }
    m_Children.clear();
}

void ContainerObject::connectSignals()
{
    BaseObject::connectSignals();
}

void ContainerObject::lockChanged()
{
    BaseObject::lockChanged();
    QList<QSharedPointer<BaseObject>> const children = m_Children.values();
    for (QSharedPointer<BaseObject> const& child : children)
        child->updateLockedRecursive();
}

bool ContainerObject::less(QSharedPointer<BaseObject> const& a, QSharedPointer<BaseObject> const& b) const
{
    // Sorting asks for names many times over: read them in place when they
    // are stored as text.
    QString heldA;
    QString heldB;
    QString const* storedA = a->storedName();
    QString const* storedB = b->storedName();
    if (!storedA)
        heldA = a->getName();
    if (!storedB)
        heldB = b->getName();
    QString const& nameA = storedA ? *storedA : heldA;
    QString const& nameB = storedB ? *storedB : heldB;
    // Names that differ only in case tie here and are settled by the next comparison: "Alpha"
    // comes before "alpha", as 'A' is 65 and 'a' is 97.
    int order = nameA.compare(nameB, Qt::CaseInsensitive);
    if (order != 0)
        return order < 0;
    order = nameA.compare(nameB, Qt::CaseSensitive);
    if (order != 0)
        return order < 0;
    QUuid const uuidA = a->getUuid();
    QUuid const uuidB = b->getUuid();
    if (uuidA != uuidB)
        return uuidA < uuidB;
    return arrivedBefore(a.data(), b.data());
}

bool ContainerObject::arrivedBefore(BaseObject const* a, BaseObject const* b) const
{
    // A child that is not here counts as arriving after every one that is.
    return arrivalPlace(a) < arrivalPlace(b);
}

// The number kept in the child is only a hint: it counts when it is in range and that slot holds
// this very child.
size_t ContainerObject::arrivalPlace(BaseObject const* child) const
{
    size_t const place = child ? child->m_ArrivalPlace : 0;
    return place < m_Arrivals.size() && m_Arrivals[place] == child ? place : ~size_t(0);
}

void ContainerObject::forgetArrival(BaseObject const* child)
{
    size_t place = arrivalPlace(child);
    if (place == ~size_t(0)) {
        // Only if another container has renumbered the child meanwhile.
        auto found = std::find(m_Arrivals.begin(), m_Arrivals.end(), child);
        if (found == m_Arrivals.end())
            return;
        place = static_cast<size_t>(found - m_Arrivals.begin());
    }
    m_Arrivals[place] = nullptr;
    // Closed up once half of it is gaps: a removal costs the same however
    // many children there are, and the order of the rest stays.
    if (++m_ArrivalGaps * 2 < m_Arrivals.size())
        return;
    // With five arrivals, two removals give 4 < 5 and leave the gaps; the third gives 6 and closes
    // the list up to two. Moving in place works because `kept` never passes the slot being read.
    size_t kept = 0;
    for (BaseObject* arrived : m_Arrivals) {
        if (!arrived)
            continue;
        arrived->m_ArrivalPlace = static_cast<quint32>(kept);
        m_Arrivals[kept++] = arrived;
    }
    m_Arrivals.resize(kept);
    m_ArrivalGaps = 0;
}

void ContainerObject::add(QSharedPointer<BaseObject> child)
{
    // A container never holds itself or one of its ancestors: that would make
    // a cycle of owners that walks never leave.
    if (!child || hasHierarchicalParent(child))
        return;
    QSharedPointer<ContainerObject> previous = child->getParent().dynamicCast<ContainerObject>();
    // Adding a child again changes nothing, so it keeps its place of arrival.
    if (previous.data() == this && m_Children.contains(child))
        return;
    // The old container must let go before the parent is set below, since its remove does nothing
    // unless the child still names it as parent.
    if (previous) {
        previous->remove(child);
    } else if (!child->m_Parent.isNull()) {
        // A proxy keeps its object.
        if (QSharedPointer<BaseObject> holder = child->getRealParent())
            holder->distrustContainerCounts();
    }
    child->m_Parent = weakSelf();
    targetChangedStatic(child.data(), m_Target);
    child->updateLockedRecursive();
    m_Children.insert(child);
    child->m_ArrivalPlace = static_cast<quint32>(m_Arrivals.size());
    m_Arrivals.push_back(child.data());
    countContainers(*child, 1);
    announceChildAdded(this, child);
}

void ContainerObject::remove(QSharedPointer<BaseObject> child)
{
    if (!child || child->getParent().data() != this || !m_Children.contains(child))
        return;
    removeFound(child);
}

void ContainerObject::remove(BaseObject* child)
{
    if (!child || child->getParent().data() != this)
        return;
    for (QSharedPointer<BaseObject> const& held : qAsConst(m_Children)) {
        if (held.data() == child) {
            // removeFound changes the set being walked, so the loop must be left at once.
            removeFound(held);
            return;
        }
    }
}

void ContainerObject::removeFound(QSharedPointer<BaseObject> child)
{
    // `child` is a copy, so the child lives through the announcement.
    if (child->ownsUndoStack()) {
        if (QUndoStack* stack = child->getUndoStack())
            stack->clear();
    }
    m_Children.remove(child);
    forgetArrival(child.data());
    countContainers(*child, -1);
    // Receivers find the child gone from the set but its parent still set; that link is cut only
    // afterwards.
    announceChildRemoved(this, child);
    child->m_Parent.clear();
    child->disconnectSignals();
}

void ContainerObject::clear()
{
    // The list holds its own references, so a receiver that changes the set does not disturb the
    // loop. Unlike in removeFound, the children are still in the set while they are announced.
    QList<QSharedPointer<BaseObject>> const children = m_Children.values();
    for (QSharedPointer<BaseObject> const& child : children) {
        countContainers(*child, -1);
        announceChildRemoved(this, child);
        child->m_Parent.clear();
        child->disconnectSignals();
    }
    m_Children.clear();
    m_Arrivals.clear();
    m_ArrivalGaps = 0;
}

// Without the test for a null self reference, an object with no parent could match, as two null
// weak references compare equal. The set is keyed by shared pointers, so the object's own one is
// fetched for the lookup.
bool ContainerObject::contains(BaseObject* object) const
{
    // Comparing the weak references tells the parent without taking one.
    if (!object || m_Self.isNull() || object->m_Parent != m_Self)
        return false;
    QSharedPointer<BaseObject> self = object->getSharedPointerProtected();
    return self && m_Children.contains(self);
}

// Compares names exactly, case included. If several children share the name, whichever the
// unordered set yields first is returned; null means none.
QSharedPointer<BaseObject> ContainerObject::findChild(QString const& name)
{
    for (QSharedPointer<BaseObject> const& child : qAsConst(m_Children)) {
        if (child->getName() == name)
            return child;
    }
    return {};
}

QSet<QSharedPointer<BaseObject>> const& ContainerObject::getChildren() const
{
    return m_Children;
}

QList<QSharedPointer<BaseObject>> ContainerObject::getUnsortedChildren()
{
    return m_Children.values();
}

QList<QSharedPointer<BaseObject>> ContainerObject::getSortedChildren()
{
    QList<QSharedPointer<BaseObject>> children = m_Children.values();
    // std::sort does not keep ties in order, so `less` has to settle them itself.
    std::sort(children.begin(), children.end(),
        [this](QSharedPointer<BaseObject> const& a, QSharedPointer<BaseObject> const& b) { return less(a, b); });
    return children;
}

void ContainerObject::targetChanged(QString const& target)
{
    if (!processTargetChanged(target))
        return;
    for (QSharedPointer<BaseObject> const& child : getSortedChildren())
        targetChangedStatic(child.data(), target);
}

// Visits the children in sorted order, depth first. A false from one call ends the whole walk,
// since each level passes it up.
bool ContainerObject::recurse(std::function<bool(QSharedPointer<BaseObject>)> fn, bool includeSelf)
{
    if (!BaseObject::recurse(fn, includeSelf))
        return false;
    for (QSharedPointer<BaseObject> const& child : getSortedChildren()) {
        if (!child->recurse(fn, true))
            return false;
    }
    return true;
}

// Children move over before the base part runs. add takes each one out of `other`, so the loop
// needs the separate sorted list.
void ContainerObject::replaceAndInvalidate(QSharedPointer<BaseObject> other)
{
    if (auto container = other.dynamicCast<ContainerObject>(); container && container.data() != this) {
        for (QSharedPointer<BaseObject> const& child : container->getSortedChildren())
            add(child);
    }
    BaseObject::replaceAndInvalidate(other);
}

void ContainerObject::externalise(QXmlStreamWriter& writer)
{
    BaseObject::externalise(writer);
    for (QSharedPointer<BaseObject> const& child : getSortedChildren()) {
        if (!child->canBeWritten())
            continue;
        writer.writeStartElement(child->getTypeName());
        child->externalise(writer);
        writer.writeEndElement();
    }
}

void ContainerObject::internalise(XmlElement& element)
{
    clear();
    BaseObject::internalise(element);
    int count = 0;
    for (XmlElement* child = element.firstChildElement(); child; child = child->nextSiblingElement())
        ++count;
    // The count is an upper limit, as add drops a null child. Reserving saves both containers from
    // growing step by step.
    m_Children.reserve(count);
    m_Arrivals.reserve(static_cast<size_t>(count));
    for (XmlElement* child = element.firstChildElement(); child; child = child->nextSiblingElement())
        add(internaliseChild(*child, getTarget()));
}
