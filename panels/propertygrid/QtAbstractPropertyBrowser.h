#pragma once

#include "propertygrid_export.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QtAbstractEditorFactory;
class QtAbstractPropertyManager;
class QtBrowserItem;
class QtProperty;

// Shows rows of properties and follows their managers: rows appear, change
// and disappear as the properties do. Subclasses decide the looks.
class PROPERTYGRID_EXPORT QtAbstractPropertyBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit QtAbstractPropertyBrowser(QWidget* parent = nullptr);
    ~QtAbstractPropertyBrowser() override;

    // Binds the factory to the manager; the manager's rows get its editors.
    void addFactory(QtAbstractPropertyManager* manager, QtAbstractEditorFactory* factory);

    // Shows the property (with its sub-rows) at the top level; null when it
    // is already shown there.
    QtBrowserItem* addProperty(QtProperty* property);
    void removeProperty(QtProperty* property);
    // Removes every top-level row.
    void clear();

    QList<QtProperty*> properties() const;
    QList<QtBrowserItem*> topLevelItems() const { return m_TopLevel; }
    QList<QtBrowserItem*> items(QtProperty* property) const { return m_ItemsOf.value(property); }

    QtBrowserItem* currentItem() const { return m_Current; }
    void setCurrentItem(QtBrowserItem* item);

signals:
    void currentItemChanged(QtBrowserItem* item);

protected:
    virtual void itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) = 0;
    virtual void itemRemoved(QtBrowserItem* item) = 0;
    virtual void itemChanged(QtBrowserItem* item) = 0;
    // Called by subclasses when the user moves to another row.
    void noteCurrentItem(QtBrowserItem* item);
    // An editor for the row from the factory bound to its manager.
    QWidget* createEditor(QtProperty* property, QWidget* parent);
    QtAbstractEditorFactory* factoryFor(QtProperty* property) const;
    bool hasFactory(QtAbstractEditorFactory* factory) const;

private:
    QtBrowserItem* createItem(QtProperty* property, QtBrowserItem* parent, QtBrowserItem* after);
    void removeItem(QtBrowserItem* item);
    void watch(QtAbstractPropertyManager* manager);
    void propertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void propertyRemoved(QtProperty* property, QtProperty* parent);
    void propertyChanged(QtProperty* property);
    void propertyDestroyed(QtProperty* property);

    QList<QtBrowserItem*> m_TopLevel;
    QHash<QtProperty*, QList<QtBrowserItem*>> m_ItemsOf;
    QHash<QtAbstractPropertyManager*, QtAbstractEditorFactory*> m_Factories;
    QList<QtAbstractPropertyManager*> m_Watched;
    QtBrowserItem* m_Current = nullptr;
};
