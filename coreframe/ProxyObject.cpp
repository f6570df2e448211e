/*
 * Puts a single replaceable object into the object tree and passes target changes, lock changes,
 * saving, traversal and XML output on to it. Replacing the object goes through setObject, also
 * when loading from XML or taking over another proxy's content, so that parent links, container
 * counts and announcements stay in step. The target last passed down is remembered even while the
 * proxy is empty, and an object set later receives it.
 */
#include "ProxyObject.h"

#include "ContainerObject.h"
#include "XmlElement.h"

#include <QUndoStack>
#include <QXmlStreamWriter>

namespace {

void clearOwnUndoStack(BaseObject* object)
{
    // A stack that belongs to another object is left alone, since clearing it would discard
    // history that is not this object's.
    if (object && object->ownsUndoStack()) {
        if (QUndoStack* stack = object->getUndoStack())
            stack->clear();
    }
}

} // namespace

ProxyObject::ProxyObject(MetaLibrary const* library, QString const& typeName, QString const& superTypeName)
    : BaseObject(library, typeName, superTypeName)
{ }

// The held object is not copied along, only the target. Two proxies would otherwise claim to be
// the parent of one object.
ProxyObject::ProxyObject(ProxyObject const& other)
    : BaseObject(other)
    , m_SubTarget(other.m_SubTarget)
{ }

ProxyObject& ProxyObject::operator=(ProxyObject const& other)
{
    BaseObject::operator=(other);
    m_SubTarget = other.m_SubTarget;
    return *this;
}

ProxyObject::~ProxyObject()
{
    // Other shared pointers may keep the object alive after the proxy is gone, so its signals are
    // disconnected here.
    if (m_Object) {
        clearOwnUndoStack(m_Object.data());
        m_Object->disconnectSignals();
    }
}

QSharedPointer<BaseObject> ProxyObject::getObject()
{
    return m_Object;
}

QString const& ProxyObject::getSubTarget() const
{
    return m_SubTarget;
}

void ProxyObject::setObject(QSharedPointer<BaseObject> object)
{
    // A proxy never holds itself or one of its ancestors.
    if (object && hasHierarchicalParent(object))
        return;
    // Both undo stacks are emptied before the swap, so no recorded step from before it can be
    // replayed on the new arrangement.
    clearOwnUndoStack(this);
    if (QSharedPointer<BaseObject> current = m_Object) {
        clearOwnUndoStack(current.data());
        // An object that another holder took meanwhile stays there, but
        // loses its parent below.
        if (current->getParent().data() == this)
            countContainers(*current, -1);
        else if (QSharedPointer<BaseObject> holder = current->getRealParent())
            holder->distrustContainerCounts();
        // The removal is announced while the parent link is still in place; only then is the link
        // cleared.
        announceChildRemoved(this, current);
        current->m_Parent.clear();
        current->disconnectSignals();
    }
    m_Object = object;
    if (object) {
        // An object leaves the container it was in before (a proxy parent is
        // not asked: its object is replaced only through its own setObject).
        if (auto previous = object->getParent().dynamicCast<ContainerObject>())
            previous->remove(object);
        else if (QSharedPointer<BaseObject> holder = object->getRealParent())
            holder->distrustContainerCounts(); // another proxy keeps its object
        // The new parent is set after the old container has let go, so that nothing done during
        // that removal can undo it. Target and lock state follow before the announcement, so
        // listeners meet an object that is already set up.
        object->m_Parent = weakSelf();
        countContainers(*object, 1);
        object->disconnectSignals();
        targetChangedStatic(object.data(), m_SubTarget);
        object->updateLockedRecursive();
        announceChildAdded(this, object);
    }
}

void ProxyObject::targetChanged(QString const& target)
{
    processTargetChanged(target);
    subTargetChanged(target);
}

void ProxyObject::subTargetChanged(QString const& target)
{
    // An unchanged target stops here and is not sent through the subtree again.
    if (m_SubTarget == target)
        return;
    m_SubTarget = target;
    if (m_Object)
        targetChangedStatic(m_Object.data(), target);
}

void ProxyObject::postInternaliseProperties()
{
    // Loaded properties can change the target, so the held object is brought in line once they are
    // in place.
    subTargetChanged(getTarget());
}

bool ProxyObject::save()
{
    return m_Object ? m_Object->save() : false;
}

bool ProxyObject::recurse(std::function<bool(QSharedPointer<BaseObject>)> fn, bool includeSelf)
{
    if (!BaseObject::recurse(fn, includeSelf))
        return false;
    // A false result stops the whole walk, so an empty proxy returns true to let it go on. The
    // object is visited whatever includeSelf says, as that flag concerns only the proxy.
    return m_Object ? m_Object->recurse(fn, true) : true;
}

QList<QSharedPointer<BaseObject>> ProxyObject::getSortedChildren()
{
    if (m_Object)
        return {m_Object};
    return {};
}

void ProxyObject::connectSignals()
{
    BaseObject::connectSignals();
}

void ProxyObject::lockChanged()
{
    BaseObject::lockChanged();
    // The local pointer keeps the object alive during the update, even if the proxy drops it
    // meanwhile.
    if (QSharedPointer<BaseObject> object = m_Object)
        object->updateLockedRecursive();
}

void ProxyObject::replaceAndInvalidate(QSharedPointer<BaseObject> other)
{
    if (auto proxy = other.dynamicCast<ProxyObject>(); proxy && proxy.data() != this) {
        // The other proxy lets go of its object first, so that the object keeps
        // its uuids when the other proxy's are renewed.
        QSharedPointer<BaseObject> object = proxy->getObject();
        if (object)
            proxy->setObject(QSharedPointer<BaseObject>());
        // An empty other proxy hands over null, which empties this one too.
        setObject(object);
    }
    BaseObject::replaceAndInvalidate(other);
}

void ProxyObject::externalise(QXmlStreamWriter& writer)
{
    BaseObject::externalise(writer);
    if (m_Object && m_Object->canBeWritten()) {
        // The object is nested under its type name, as a child element that internalise reads
        // back.
        writer.writeStartElement(m_Object->getTypeName());
        m_Object->externalise(writer);
        writer.writeEndElement();
    }
}

void ProxyObject::externalise(QString const& name, QXmlStreamWriter& writer)
{
    BaseObject::externalise(name, writer);
}

void ProxyObject::internalise(XmlElement& element)
{
    // The old object goes first, so XML without a usable child leaves the proxy empty.
    setObject(QSharedPointer<BaseObject>());
    BaseObject::internalise(element);
    // Elements that yield no object are skipped. If several do, each replaces the one before and
    // the last one stays.
    for (XmlElement* child = element.firstChildElement(); child; child = child->nextSiblingElement()) {
        if (QSharedPointer<BaseObject> object = internaliseChild(*child, m_SubTarget))
            setObject(object);
    }
}

void ProxyObject::internalise(QString const& name, XmlElement& element)
{
    BaseObject::internalise(name, element);
}
