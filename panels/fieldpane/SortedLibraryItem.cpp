/*
 * Orders library items by comparing the Qt::UserRole text of column 0, case-sensitively; a missing
 * value reads as an empty string and sorts first.
 */
#include "SortedLibraryItem.h"

SortedLibraryItem::SortedLibraryItem()
    : QTreeWidgetItem(0)
{ }

SortedLibraryItem::~SortedLibraryItem() = default;

bool SortedLibraryItem::operator<(const QTreeWidgetItem& other) const
{
    return data(0, Qt::UserRole).toString() < other.data(0, Qt::UserRole).toString();
}
