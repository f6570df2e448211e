/*
 * Ties a property to one place in a browser's tree of items, with links up and down that the
 * browser alone maintains.
 */
#pragma once

#include "propertygrid_export.h"

#include <QList>

class QtAbstractPropertyBrowser;
class QtProperty;

// One place where a browser shows a property: a top-level row or a sub-row.
class PROPERTYGRID_EXPORT QtBrowserItem
{
public:
    QtProperty* property() const { return m_Property; }
    QtBrowserItem* parent() const { return m_Parent; }
    QList<QtBrowserItem*> children() const { return m_Children; }
    QtAbstractPropertyBrowser* browser() const { return m_Browser; }

private:
    // Only the browser can create, link or delete items.
    friend class QtAbstractPropertyBrowser;
    QtBrowserItem(QtAbstractPropertyBrowser* browser, QtProperty* property, QtBrowserItem* parent);
    ~QtBrowserItem();

    QtAbstractPropertyBrowser* m_Browser;
    QtProperty* m_Property;
    QtBrowserItem* m_Parent;
    // Deleting an item does not delete these; the browser frees each one itself.
    QList<QtBrowserItem*> m_Children;
};
