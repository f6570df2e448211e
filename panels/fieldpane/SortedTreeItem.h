#pragma once

#include "fieldpane_export.h"

#include <QSharedPointer>
#include <QTreeWidgetItem>

class BaseObject;
class ContainerObject;

// An item of the object browsers. Siblings inside a container stand in the
// container's own order (by position, z-order, whatever it defines);
// everything else stands in the order of its text.
class FIELDPANE_EXPORT SortedTreeItem : public QTreeWidgetItem
{
public:
    // The item is made without a parent: it is cheaper to fill it before it
    // joins a tree.
    explicit SortedTreeItem(QSharedPointer<BaseObject> object);
    ~SortedTreeItem() override;

    // The object the item shows (also kept under Qt::UserRole of column 0).
    const QSharedPointer<BaseObject>& object() const { return m_Object; }

    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QSharedPointer<BaseObject> m_Object;
    // The object's container when the item was made. An object that moves
    // to another parent gets a new item, so this stays true for the item's
    // life and spares each comparison two parent look-ups.
    ContainerObject* m_Container;
};
