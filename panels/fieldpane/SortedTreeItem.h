#pragma once

#include "fieldpane_export.h"

#include <QSharedPointer>
#include <QTreeWidgetItem>

class BaseObject;

// An item of the object browsers. Siblings inside a container stand in the
// container's own order (by position, z-order, whatever it defines);
// everything else stands in the order of its text.
class FIELDPANE_EXPORT SortedTreeItem : public QTreeWidgetItem
{
public:
    SortedTreeItem(QTreeWidgetItem* parent, QSharedPointer<BaseObject> object);
    ~SortedTreeItem() override;

    // The object the item shows (also kept under Qt::UserRole of column 0).
    const QSharedPointer<BaseObject>& object() const { return m_Object; }

    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QSharedPointer<BaseObject> m_Object;
};
