#pragma once

#include "fieldpane_export.h"

#include <QTreeWidgetItem>

// An item of the library browser. Items stand in the order of their type
// names (kept under Qt::UserRole), not of the titles they show.
class FIELDPANE_EXPORT SortedLibraryItem : public QTreeWidgetItem
{
public:
    SortedLibraryItem();
    ~SortedLibraryItem() override;

    bool operator<(const QTreeWidgetItem& other) const override;
};
