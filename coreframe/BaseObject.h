#pragma once

#include "BaseObjectRecursive.h"
#include "BaseObjectSignals.h"
#include "ErrorType.h"
#include "PropertyMap.h"
#include "PropertyValue.h"
#include "coreframe_export.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QWeakPointer>

#include <functional>

class ContainerObject;
class MetaLibrary;
struct MetaObject;
struct MetaProperty;
class ProxyObject;
class QDomDocument;
class QUndoStack;
class QXmlStreamWriter;
class UuidLookup;
class XmlDocument;
class XmlElement;

// The node type of every document: named properties whose values may differ
// per build target, a place in a tree, a type from the catalogue and a signal
// carrier through which every change is announced.
//
// Objects are always owned by QSharedPointer: a factory creates one with new
// and at once calls getSharedPointer(), which takes ownership. An object put
// into a QSharedPointer directly is recognised too, so it is never owned twice.
class COREFRAME_EXPORT BaseObject : public QEnableSharedFromThis<BaseObject>
{
    friend class BaseObjectRecursive;
    friend class ContainerObject;
    friend class ProxyObject;
    friend class UuidLookup;

public:
    BaseObject(MetaLibrary const* library, QString const& typeName, QString const& superTypeName);
    // A copy takes the type, target and stored properties; it is unowned, has
    // no parent and a carrier of its own.
    BaseObject(BaseObject const& other);
    // Takes the type, target and stored properties; keeps its own owner,
    // parent and carrier. Nothing is announced.
    BaseObject& operator=(BaseObject const& other);
    virtual ~BaseObject();

    // Persistence (XML).
    virtual bool externaliseFile(QString const& path);
    virtual void internalise(XmlElement& element);
    virtual void internalise(QString const& name, XmlElement& element);
    virtual void externalise(QXmlStreamWriter& writer);
    virtual void externalise(QString const& name, QXmlStreamWriter& writer);
    virtual QString externalizeProperty(QString const& name);
    virtual void internalizeProperty(QString const& name, QString const& text);

    // Puts this object in the place of `other`, which is left detached with
    // fresh uuids.
    virtual void replaceAndInvalidate(QSharedPointer<BaseObject> other);
    virtual bool save();
    virtual bool ownsUndoStack();
    virtual QUndoStack* getUndoStack();
    virtual UuidLookup* getUuidLookup() const;
    // Depth-first pre-order walk; stops as soon as fn returns false.
    virtual bool recurse(std::function<bool(QSharedPointer<BaseObject>)> fn, bool includeSelf);
    virtual void listUuidPropertyValues(QString const& name, std::function<void(QSharedPointer<BaseObject>)> fn);

    // Ownership.
    QSharedPointer<BaseObject> getSharedPointer();

    // Properties.
    QVariant getProperty(QString const& name) const;
    QVariant getPropertyTarget(QString const& name, QString const& target) const;
    QVariant getPropertyDefault(QString const& name) const;
    // getProperty(name).toString(), without copying the value: texts and
    // unset values are read in place.
    QString getPropertyText(QString const& name) const;
    // getPropertyText for a property the object stores for the current
    // target: true, with its text. False, the text untouched, when the
    // property reads as its default, which depends on getTypeEntry() and the
    // name alone: readers of many objects of one type may keep it.
    bool getStoredPropertyText(QString const& name, QString& text) const;
    // The same for `count` properties at once, in one walk over what the
    // object stores: stored[i] tells whether texts[i] was set.
    void getStoredPropertyTexts(QString const* names, int count, QString* texts, bool* stored) const;
    void setProperty(QString const& name, QVariant const& value);
    void setPropertyDefault(QString const& name);
    // Forgets every stored value of the property, for all targets, so that
    // it is no longer written; announces when the effective value changes.
    void removeProperty(QString const& name);
    void setPropertyTarget(QString const& name, QVariant const& value, QString const& target);
    void makePropertyTarget(QString const& name);
    void makePropertyAny(QString const& name);
    bool isPropertyTarget(QString const& name) const;
    bool isPropertyAny(QString const& name) const;
    bool isPropertyDefault(QString const& name) const;

    // Built-in properties.
    QString getName() const;
    void setName(QString const& name);
    QUuid getUuid() const;
    void setUuid(QUuid const& uuid);
    int getX() const;
    void setX(int x);
    int getY() const;
    void setY(int y);
    void setLocked(bool locked);

    // Type.
    QString const& getTypeName() const;
    QString const& getSuperTypeName() const;
    MetaLibrary const* getMetaLibrary() const;
    QSharedPointer<MetaObject const> getType() const;
    // What getType gives, without taking a reference; null likewise.
    MetaObject const* getTypeEntry() const;
    QSharedPointer<MetaObject const> getSafeType() const;
    // Adapts a copy of one of this object's meta properties to the object's
    // current data (value nodes carry their own type, role and limits).
    void transformDynamicMetaProperty(MetaProperty& property);

    // Signals and log.
    BaseObjectSignals* getSignals() const;
    void log(ErrorType type, QString const& message);
    void clearLog();
    // Replaces the carrier, cutting every listener, and makes the object's
    // internal connections anew.
    void disconnectSignals();
    void watchProperty(
        QString name, QObject* context, std::function<void(BaseObject*, QString const&, QVariant const&)> fn);

    // Comparison.
    bool equalsLocal(QSharedPointer<BaseObject> other, bool compareUuid);
    bool equalsRecurse(QSharedPointer<BaseObject> other, bool compareUuid);

    // Trees.
    QSharedPointer<BaseObject> getParent() const;
    QSharedPointer<BaseObject> getRoot();
    int getRootDepth();
    QSharedPointer<ProxyObject> getRootProxy();
    bool hasHierarchicalParent(QWeakPointer<BaseObject> candidate);
    void removeFromParent();
    bool isLocked() const;
    bool isLockedRecursive();
    void updateLockedRecursive();
    BaseObjectRecursive recursive(bool sorted, bool includeRoot);
    QSharedPointer<BaseObject> findChildByType(QString const& typeName);
    // The first container of the type in a depth-first walk in sorted order,
    // this object included; null when there is none. Every object keeps count
    // of the containers below it, so this takes the path to the container
    // straight away, whatever else the tree holds.
    QSharedPointer<ContainerObject> findContainerByType(QString const& typeName);
    void watchChildren(QObject* context, std::function<void(QSharedPointer<BaseObject>)> added,
        std::function<void(QSharedPointer<BaseObject>)> removed, bool includeSelf);

    // Uuids.
    QSharedPointer<BaseObject> getUuidPropertyObject(QString const& name);
    void regenerateUuids();

    // Loading.
    static QSharedPointer<BaseObject> internaliseFile(
        MetaLibrary const* library, QString const& path, QSharedPointer<BaseObject> parent);
    static QSharedPointer<BaseObject> internaliseDom(
        MetaLibrary const* library, QDomDocument& document, QSharedPointer<BaseObject> parent);
    // Builds an object tree from a parsed document; null on failure.
    static QSharedPointer<BaseObject> internaliseXml(
        MetaLibrary const* library, XmlDocument& document, QSharedPointer<BaseObject> parent);

    static int getObjectCount();

protected:
    virtual void targetChanged(QString const& target);
    virtual QList<QSharedPointer<BaseObject>> getSortedChildren();
    virtual QList<QSharedPointer<BaseObject>> getUnsortedChildren();
    virtual void postInternaliseProperties();
    virtual void createQObject();
    virtual void connectSignals();
    // The object's own reaction to a change of `_locked` or
    // `_lockedRecursive`, run before listeners hear of it: the base brings
    // its own copy up to date; containers and proxies pass it down.
    virtual void lockChanged();

    // Announcements. Each runs the object's internal reaction first (the
    // child and log announcements travel on to the parent), then emits on the
    // carrier; nothing happens while the carrier's signals are blocked.
    void announcePropertyChanged(QString const& name, QVariant const& value);
    void announceChildAdded(BaseObject* parent, QSharedPointer<BaseObject> const& child);
    void announceChildRemoved(BaseObject* parent, QSharedPointer<BaseObject> const& child);
    void announceLog(QWeakPointer<BaseObject> const& sender, ErrorType type, QString const& message);
    void announceClearLog(QWeakPointer<BaseObject> const& sender);

    QSharedPointer<BaseObject> getSharedPointerProtected() const;
    // The value stored for the current target, which is what getProperty
    // gives, read in place; null when the property reads as its default.
    QVariant const* storedProperty(QString const& name) const;
    QString const& getTarget() const;
    bool processTargetChanged(QString const& target);
    // Adds `sign` times the containers of `subtree` (itself and those below
    // it) to the counts of this object and of each ancestor: called as a
    // subtree comes (+1) and goes (-1).
    void countContainers(BaseObject const& subtree, int sign)
    {
        // Most objects that come and go are nodes with nothing below them.
        if (subtree.m_IsContainer || subtree.m_ContainerCountsUnsure || !subtree.m_ContainersBelow.isEmpty())
            addContainerCounts(subtree, sign);
    }
    void addContainerCounts(BaseObject const& subtree, int sign);
    // Stops this object and its ancestors from trusting their counts: an
    // object below is also held elsewhere (a container took a proxy's
    // object, which the proxy keeps), so changes inside it no longer reach
    // every holder.
    void distrustContainerCounts();
    QSharedPointer<BaseObject> getRealParent() const;
    static void targetChangedStatic(BaseObject* object, QString const& target);

    // Writes the property elements of one property, given its storage and its
    // declared default; opens `__Properties` on first use.
    static void writePropertyElements(QXmlStreamWriter& writer, QString const& name, PropertyValue const& stored,
        QVariant const& metaDefault, bool& propertiesOpen);
    // Reads a child element below this object: creates it through the
    // catalogue and reads it with `parent` and `target` in place. Null, with
    // a report, for an element whose name cannot be written again.
    QSharedPointer<BaseObject> internaliseChild(XmlElement& element, QString const& target);
    // True when the object's type name can stand as an element name; else
    // the object reports that it is left out of the file.
    bool canBeWritten();

    MetaLibrary const* m_MetaLibrary;
    QString m_TypeName;
    QString m_SuperTypeName;
    QString m_Target;
    PropertyMap m_Properties;
    QWeakPointer<BaseObject> m_Self;
    QWeakPointer<BaseObject> m_Parent;
    // Made on first use (getSignals or an announcement with listeners to
    // reach): most objects of a loaded document are never listened to, and a
    // QObject per object is a large part of what making one costs. Null means
    // that no carrier exists yet, so nobody can be connected to it.
    BaseObjectSignals* m_Signals;

private:
    // Makes the carrier that getSignals hands out: a plain one for an object
    // fresh from its constructor, else through the virtual createQObject.
    void makeCarrier();
    // QVariant equality, quicker for text against the types of the built-in
    // attributes.
    static bool sameValue(QVariant const& typed, QVariant const& other);
    // The stored text of `_name` for the current target, without a copy;
    // null when getName has to work it out (default, or not text).
    QString const* storedName() const;
    // What getSharedPointerProtected gives, as a weak reference made without
    // taking a strong one first (a child's parent pointer).
    QWeakPointer<BaseObject> weakSelf() const;
    // The meta object of m_TypeName, looked up again only when the catalogue
    // changed since the last lookup.
    MetaObject const* cachedType() const;
    // The default a property reads as, from its declaration.
    static QVariant defaultOf(MetaProperty const& property);
    // setProperty, with the property's default given by a caller that has
    // looked it up already (null: looked up when needed).
    void writeProperty(QString const& name, QVariant const& value, QVariant const* knownDefault);

    // The carrier is to be made by createQObject (disconnectSignals ran).
    bool m_CarrierFromCreateQObject = false;
    // The object is a ContainerObject, so findContainerByType may return it.
    bool m_IsContainer = false;
    // The object's place in the arrival order of the container that holds
    // it (ContainerObject keeps that order; the container checks the place
    // before it trusts it).
    quint32 m_ArrivalPlace = 0;
    // Type name to the number of containers of that type below the object
    // (through containers and proxies); types without one have no entry.
    QHash<QString, int> m_ContainersBelow;
    // The counts may miss containers below (distrustContainerCounts): a
    // search walks every child.
    bool m_ContainerCountsUnsure = false;
    mutable QSharedPointer<MetaObject const> m_CachedType;
    mutable quint64 m_CachedTypeStamp = 0;

    static int m_ObjectCount;
};

Q_DECLARE_METATYPE(QSharedPointer<BaseObject>)
Q_DECLARE_METATYPE(QWeakPointer<BaseObject>)
