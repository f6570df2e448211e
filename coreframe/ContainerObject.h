#pragma once

#include "BaseObject.h"
#include "coreframe_export.h"

#include <QList>
#include <QSet>
#include <QSharedPointer>

#include <vector>

// A base object that owns a set of children. The set has no order of its
// own; every ordered use sorts the children with the virtual `less`. Children
// that `less` cannot tell apart (the same name and uuid: a uuid given twice, or
// one that does not read) keep the order they arrived in, so a loaded document
// saves in its own order and saving is repeatable.
class COREFRAME_EXPORT ContainerObject : public BaseObject
{
    friend class UuidLookup;

public:
    ContainerObject(MetaLibrary const* library, QString const& typeName, QString const& superTypeName);
    // A copy takes the base part only: a child belongs to one parent.
    ContainerObject(ContainerObject const& other);
    ContainerObject& operator=(ContainerObject const& other);
    ~ContainerObject() override;

    void internalise(XmlElement& element) override;
    using BaseObject::internalise;
    void externalise(QXmlStreamWriter& writer) override;
    using BaseObject::externalise;
    void replaceAndInvalidate(QSharedPointer<BaseObject> other) override;
    bool recurse(std::function<bool(QSharedPointer<BaseObject>)> fn, bool includeSelf) override;

    // The child order: names case-insensitively, then case-sensitively, then
    // uuids, then the order of arrival.
    virtual bool less(QSharedPointer<BaseObject> const& a, QSharedPointer<BaseObject> const& b) const;

    void add(QSharedPointer<BaseObject> child);
    void remove(QSharedPointer<BaseObject> child);
    void remove(BaseObject* child);
    void clear();
    bool contains(BaseObject* object) const;
    QSharedPointer<BaseObject> findChild(QString const& name);
    QSet<QSharedPointer<BaseObject>> const& getChildren() const;

protected:
    void targetChanged(QString const& target) override;
    QList<QSharedPointer<BaseObject>> getSortedChildren() override;
    QList<QSharedPointer<BaseObject>> getUnsortedChildren() override;
    void connectSignals() override;
    void lockChanged() override;

    // The last tie-break of every child order: true when `a` arrived in this
    // container before `b`. A child arrives when added; leaving forgets it.
    bool arrivedBefore(BaseObject const* a, BaseObject const* b) const;

    QSet<QSharedPointer<BaseObject>> m_Children;

private:
    void removeFound(QSharedPointer<BaseObject> child);
    // The child's place in m_Arrivals; none when it is not there.
    size_t arrivalPlace(BaseObject const* child) const;
    void forgetArrival(BaseObject const* child);

    // The children in the order they arrived, null where one left; each
    // child keeps its place (m_ArrivalPlace). A plain array costs a pointer
    // per child where a table from child to serial costs an allocation, and
    // walks that do not need the sorted order read the children from it in
    // the order they were made.
    std::vector<BaseObject*> m_Arrivals;
    size_t m_ArrivalGaps = 0;
};
