#pragma once

#include "UuidHashTable.h"
#include "coreframe_export.h"

#include <QObject>
#include <QSharedPointer>
#include <QUuid>
#include <QVarLengthArray>
#include <QWeakPointer>

class BaseObject;

// Finds the objects of one tree by uuid. It follows insertions and removals
// anywhere below its root through the root's child signals; it does not own
// the objects, and an entry whose object is gone answers null.
//
// When several objects of the tree share a uuid, the one entered last is the
// answer (within a subtree entered in one step, the last in the tree's
// sorted depth-first order); removing it makes the answer the one entered
// before it again.
//
// Subtrees are walked in the children's stored order, which costs time in
// proportion to their size; the sorted order is worked out only between
// objects that share a uuid.
class COREFRAME_EXPORT UuidLookup : public QObject
{
    Q_OBJECT

public:
    explicit UuidLookup(QSharedPointer<BaseObject> root);
    ~UuidLookup() override;

    QSharedPointer<BaseObject> get(QUuid const& uuid) const;
    // The object get() answers, without taking a reference to it: for a
    // reader that holds the tree meanwhile and asks many times.
    BaseObject* find(QUuid const& uuid) const;

    // Follows the root's current signal carrier. The owner calls it when the
    // root's carrier was renewed: the tree itself did not change then, so
    // the entries are kept as they are. False when the root is gone.
    bool reconnect();

private:
    struct Entry
    {
        QWeakPointer<BaseObject> object;
        // The object itself, for as long as `object` says that it lives.
        BaseObject* pointer = nullptr;
        // The step that entered it: objects entered in one step are ordered
        // by the tree, earlier steps come first.
        quint64 step = 0;
    };

    void enterTree(QSharedPointer<BaseObject> const& top);
    void leaveTree(QSharedPointer<BaseObject> const& top);
    // An object met by enterTree, with what enter needs of it.
    struct Visit
    {
        BaseObject* object;
        QUuid uuid;
        QWeakPointer<BaseObject> self;
    };
    void enter(Visit& visit);
    void leave(QSharedPointer<BaseObject> const& object);
    // True when `a` comes before `b` in the sorted depth-first order of the
    // tree that holds both.
    static bool before(QSharedPointer<BaseObject> const& a, QSharedPointer<BaseObject> const& b);

    QWeakPointer<BaseObject> m_Root;
    // Most uuids name one object: its entry is held in place.
    UuidHashTable<QVarLengthArray<Entry, 1>> m_Map;
    quint64 m_Step = 0;
};
