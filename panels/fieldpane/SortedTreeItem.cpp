/*
 * Sorts object items through their container when both recorded the same one, and by
 * QTreeWidgetItem's own comparison otherwise.
 */
#include "SortedTreeItem.h"

#include "BaseObject.h"
#include "ContainerObject.h"

SortedTreeItem::SortedTreeItem(QSharedPointer<BaseObject> object)
    : QTreeWidgetItem(0)
    , m_Object(std::move(object))
    , m_Container(nullptr)
{
    // The parameter has been moved from by now, so only the member may be read here.
    setData(0, Qt::UserRole, QVariant::fromValue(m_Object));
    if (m_Object)
        m_Container = dynamic_cast<ContainerObject*>(m_Object->getParent().data());
}

SortedTreeItem::~SortedTreeItem() = default;

bool SortedTreeItem::operator<(const QTreeWidgetItem& other) const
{
    const auto* sorted = dynamic_cast<const SortedTreeItem*>(&other);
    if (sorted && m_Container && m_Container == sorted->m_Container && m_Object && sorted->m_Object)
        return m_Container->less(m_Object, sorted->m_Object);
    return QTreeWidgetItem::operator<(other);
}
