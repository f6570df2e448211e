#include "SortedTreeItem.h"

#include "BaseObject.h"
#include "ContainerObject.h"

SortedTreeItem::SortedTreeItem(QTreeWidgetItem* parent, QSharedPointer<BaseObject> object)
    : QTreeWidgetItem(0)
    , m_Object(std::move(object))
{
    setData(0, Qt::UserRole, QVariant::fromValue(m_Object));
    if (parent)
        parent->addChild(this);
}

SortedTreeItem::~SortedTreeItem() = default;

bool SortedTreeItem::operator<(const QTreeWidgetItem& other) const
{
    const auto* sorted = dynamic_cast<const SortedTreeItem*>(&other);
    if (m_Object && sorted && sorted->m_Object) {
        QSharedPointer<BaseObject> parent = m_Object->getParent();
        if (parent && parent == sorted->m_Object->getParent()) {
            if (auto* container = dynamic_cast<ContainerObject*>(parent.data()))
                return container->less(m_Object, sorted->m_Object);
        }
    }
    return QTreeWidgetItem::operator<(other);
}
