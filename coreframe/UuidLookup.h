#pragma once

#include "coreframe_export.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QUuid>
#include <QVector>
#include <QWeakPointer>

class BaseObject;

// Finds the objects of one tree by uuid. It follows insertions and removals
// anywhere below its root through the root's child signals; it does not own
// the objects, and an entry whose object is gone answers null.
//
// When several objects of the tree share a uuid, the one entered last is the
// answer; removing it makes the answer the one entered before it again.
class COREFRAME_EXPORT UuidLookup : public QObject
{
    Q_OBJECT

public:
    explicit UuidLookup(QSharedPointer<BaseObject> root);
    ~UuidLookup() override;

    QSharedPointer<BaseObject> get(QUuid const& uuid) const;

private:
    void enter(QSharedPointer<BaseObject> const& object);
    void leave(QSharedPointer<BaseObject> const& object);

    QWeakPointer<BaseObject> m_Root;
    // Uuid to the objects entered under it, the answer last.
    QHash<QUuid, QVector<QWeakPointer<BaseObject>>> m_Map;
};
