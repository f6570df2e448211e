#include "UuidLookup.h"

#include "BaseObject.h"

#include <algorithm>

UuidLookup::UuidLookup(QSharedPointer<BaseObject> root)
    : QObject(nullptr)
    , m_Root(root)
{
    if (!root)
        return;
    root->recurse([this](QSharedPointer<BaseObject> object) { enter(object); return true; }, true);
    connect(root->getSignals(), &BaseObjectSignals::childAdded, this,
            [this](BaseObject*, QSharedPointer<BaseObject> child) {
                if (child)
                    child->recurse([this](QSharedPointer<BaseObject> object) { enter(object); return true; }, true);
            });
    connect(root->getSignals(), &BaseObjectSignals::childRemoved, this,
            [this](BaseObject*, QSharedPointer<BaseObject> child) {
                if (child)
                    child->recurse([this](QSharedPointer<BaseObject> object) { leave(object); return true; }, true);
            });
}

UuidLookup::~UuidLookup() = default;

QSharedPointer<BaseObject> UuidLookup::get(QUuid const& uuid) const
{
    auto it = m_Map.constFind(uuid);
    if (it == m_Map.constEnd())
        return {};
    for (int i = it->size() - 1; i >= 0; --i) {
        if (QSharedPointer<BaseObject> object = it->at(i).toStrongRef())
            return object;
    }
    return {};
}

void UuidLookup::enter(QSharedPointer<BaseObject> const& object)
{
    QVector<QWeakPointer<BaseObject>>& entries = m_Map[object->getUuid()];
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](QWeakPointer<BaseObject> const& entry) {
                                     return entry.isNull() || entry == object;
                                 }),
                  entries.end());
    entries.append(object);
}

void UuidLookup::leave(QSharedPointer<BaseObject> const& object)
{
    auto it = m_Map.find(object->getUuid());
    if (it == m_Map.end())
        return;
    // Only the entry that names this object goes; an object of the tree that
    // shares the uuid stays findable.
    it->erase(std::remove_if(it->begin(), it->end(),
                             [&](QWeakPointer<BaseObject> const& entry) {
                                 return entry.isNull() || entry == object;
                             }),
              it->end());
    if (it->isEmpty())
        m_Map.erase(it);
}
