#pragma once

#include "QtAbstractPropertyBrowser.h"
#include "propertygrid_export.h"

#include <QHash>

class PropertyGridDelegate;
class PropertyGridView;
class QModelIndex;
class QTreeWidgetItem;

// A property browser drawn as a two-column tree. Its layout holds the tree
// view as item 0.
//
// Rows show their value's text; a changed (non-default) value is bold, and a
// value of the current build target has an orange bar before its label.
class PROPERTYGRID_EXPORT QtTreePropertyBrowser : public QtAbstractPropertyBrowser
{
    Q_OBJECT
public:
    explicit QtTreePropertyBrowser(QWidget* parent = nullptr);
    ~QtTreePropertyBrowser() override;

    void setExpanded(QtBrowserItem* item, bool expanded);
    bool isExpanded(QtBrowserItem* item) const;

    PropertyGridView* treeView() const { return m_View; }
    QTreeWidgetItem* treeItem(QtBrowserItem* item) const { return m_TreeItems.value(item); }
    QtBrowserItem* browserItem(QTreeWidgetItem* item) const { return m_BrowserItems.value(item); }
    // Opens the editor of the row; false when it has none.
    bool editItem(QtBrowserItem* item);

protected:
    void itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) override;
    void itemRemoved(QtBrowserItem* item) override;
    void itemChanged(QtBrowserItem* item) override;

private:
    friend class PropertyGridDelegate;
    QWidget* createEditorAt(const QModelIndex& index, QWidget* parent);
    void commitEditor(QWidget* editor);
    void updateItem(QtBrowserItem* item, QTreeWidgetItem* tree);

    PropertyGridView* m_View;
    PropertyGridDelegate* m_Delegate;
    QHash<QtBrowserItem*, QTreeWidgetItem*> m_TreeItems;
    QHash<QTreeWidgetItem*, QtBrowserItem*> m_BrowserItems;
    bool m_Closing = false;
};
