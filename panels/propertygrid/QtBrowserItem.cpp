/*
 * Plain construction and destruction; the browser does all linking and unlinking.
 */
#include "QtBrowserItem.h"

QtBrowserItem::QtBrowserItem(QtAbstractPropertyBrowser* browser, QtProperty* property, QtBrowserItem* parent)
    : m_Browser(browser)
    , m_Property(property)
    , m_Parent(parent)
{ }

QtBrowserItem::~QtBrowserItem() = default;
