#include "UuidLookup.h"

#include "BaseObject.h"
#include "ContainerObject.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

UuidLookup::UuidLookup(QSharedPointer<BaseObject> root)
    : QObject(nullptr)
    , m_Root(root)
{
    if (!root)
        return;
    enterTree(root);
    reconnect();
}

UuidLookup::~UuidLookup() = default;

bool UuidLookup::reconnect()
{
    QSharedPointer<BaseObject> root = m_Root.toStrongRef();
    if (!root)
        return false;
    // Connections to a carrier that was replaced went with it.
    disconnect(root->getSignals(), nullptr, this, nullptr);
    connect(root->getSignals(), &BaseObjectSignals::childAdded, this,
        [this](BaseObject*, QSharedPointer<BaseObject> child) {
            if (child)
                enterTree(child);
        });
    connect(root->getSignals(), &BaseObjectSignals::childRemoved, this,
        [this](BaseObject*, QSharedPointer<BaseObject> child) {
            if (child)
                leaveTree(child);
        });
    return true;
}

QSharedPointer<BaseObject> UuidLookup::get(QUuid const& uuid) const
{
    QVarLengthArray<Entry, 1> const* it = m_Map.find(uuid);
    if (!it)
        return {};
    for (int i = it->size() - 1; i >= 0; --i) {
        if (QSharedPointer<BaseObject> object = it->at(i).object.toStrongRef())
            return object;
    }
    return {};
}

BaseObject* UuidLookup::find(QUuid const& uuid) const
{
    QVarLengthArray<Entry, 1> const* it = m_Map.find(uuid);
    if (!it)
        return nullptr;
    for (int i = it->size() - 1; i >= 0; --i) {
        if (!it->at(i).object.isNull())
            return it->at(i).pointer;
    }
    return nullptr;
}

void UuidLookup::enterTree(QSharedPointer<BaseObject> const& top)
{
    ++m_Step;
    // The walk takes no reference of its own to the children of containers,
    // which hold them meanwhile. The order it meets objects in does not
    // matter: enter orders the objects of a step that share a uuid by the
    // tree. Containers give their children in the order they arrived, which
    // for a tree just read is the order they were made in, so the walk goes
    // through memory in order: a hash set's order jumps about, and in a
    // large tree every jump misses the caches.
    std::vector<BaseObject*> pending{top.data()};
    // What enter needs of each object is read as the walk meets it, so that
    // no object is read twice.
    std::vector<Visit> objects;
    // Children of other objects (a proxy's object) are handed out as copies,
    // kept here while the objects are entered.
    std::deque<QList<QSharedPointer<BaseObject>>> held;
    while (!pending.empty()) {
        BaseObject* const object = pending.back();
        pending.pop_back();
        objects.push_back(Visit{object, object->getUuid(), object->weakSelf()});
        if (auto const* container = dynamic_cast<ContainerObject const*>(object)) {
            std::vector<BaseObject*> const& children = container->m_Arrivals;
            // Backwards, so that the first to arrive is entered first.
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                if (*child)
                    pending.push_back(*child);
            }
            continue;
        }
        QList<QSharedPointer<BaseObject>> children = object->getUnsortedChildren();
        if (children.isEmpty())
            continue;
        held.push_back(std::move(children));
        for (QSharedPointer<BaseObject> const& child : qAsConst(held.back()))
            pending.push_back(child.data());
    }

    // Each object goes to its place in the table, which in a large tree
    // lies anywhere in a table much larger than the caches: the places of
    // those a little ahead are asked for meanwhile, so that the table is
    // read while the CPU works.
    m_Map.reserve(m_Map.size() + static_cast<int>(objects.size()));
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i + kAhead < objects.size())
            m_Map.prefetch(objects[i + kAhead].uuid);
        enter(objects[i]);
    }
}

void UuidLookup::leaveTree(QSharedPointer<BaseObject> const& top)
{
    for (QSharedPointer<BaseObject> const& object : top->recursive(false, true))
        leave(object);
}

void UuidLookup::enter(Visit& visit)
{
    BaseObject* const object = visit.object;
    QVarLengthArray<Entry, 1>& entries = m_Map[visit.uuid];
    if (!entries.isEmpty()) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                          [&](Entry const& entry) { return entry.object.isNull() || entry.pointer == object; }),
            entries.end());
    }
    // Among the objects of this step the tree's order decides; they stand
    // last, in that order.
    int at = entries.size();
    if (at > 0 && entries.at(at - 1).step == m_Step) {
        QSharedPointer<BaseObject> const held = object->getSharedPointerProtected();
        while (at > 0 && entries.at(at - 1).step == m_Step && before(held, entries.at(at - 1).object.toStrongRef()))
            --at;
    }
    entries.insert(at, Entry{std::move(visit.self), object, m_Step});
}

void UuidLookup::leave(QSharedPointer<BaseObject> const& object)
{
    QUuid const uuid = object->getUuid();
    QVarLengthArray<Entry, 1>* it = m_Map.find(uuid);
    if (!it)
        return;
    // Only the entry that names this object goes; an object of the tree that
    // shares the uuid stays findable.
    it->erase(std::remove_if(it->begin(), it->end(),
                  [&](Entry const& entry) { return entry.object.isNull() || entry.object == object; }),
        it->end());
    if (it->isEmpty())
        m_Map.erase(uuid);
}

bool UuidLookup::before(QSharedPointer<BaseObject> const& a, QSharedPointer<BaseObject> const& b)
{
    if (!b)
        return false;
    // The chains from each object up to the top; an ancestor comes before
    // everything below it.
    auto chain = [](QSharedPointer<BaseObject> const& object) {
        QVector<QSharedPointer<BaseObject>> objects;
        for (QSharedPointer<BaseObject> current = object; current; current = current->getParent())
            objects.append(current);
        return objects;
    };
    QVector<QSharedPointer<BaseObject>> const up = chain(a);
    QVector<QSharedPointer<BaseObject>> const other = chain(b);
    int i = up.size() - 1;
    int j = other.size() - 1;
    if (up.at(i) != other.at(j))
        return false;
    while (i > 0 && j > 0 && up.at(i - 1) == other.at(j - 1)) {
        --i;
        --j;
    }
    if (i == 0)
        return true; // a is b or an ancestor of b
    if (j == 0)
        return false;
    // Siblings below the common ancestor: its child order decides.
    if (auto* container = dynamic_cast<ContainerObject*>(other.at(j).data()))
        return container->less(up.at(i - 1), other.at(j - 1));
    return false;
}
