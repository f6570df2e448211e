#pragma once

#include "fieldpane_export.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPointer>
#include <QSharedPointer>
#include <QTreeWidget>

class BaseObject;
class MetaLibrary;
struct MetaObject;

// A tree of model objects under one root, kept in step with the model:
// objects added anywhere below the root get items, removed ones lose them,
// renames and locks show at once, and siblings inside a container stand in
// the container's order. Clicks, double clicks and activations are reported
// as the object concerned.
class FIELDPANE_EXPORT ObjectBrowser : public QTreeWidget
{
    Q_OBJECT

public:
    ObjectBrowser(const MetaLibrary* library, QWidget* parent);
    ~ObjectBrowser() override;

    // Shows the tree under `root`; null empties the browser.
    void setRoot(QSharedPointer<BaseObject> root);
    QSharedPointer<BaseObject> getRoot() const { return root; }

    // The objects of the selected items, in the order of selectedItems().
    QList<QSharedPointer<BaseObject>> selectedObjects() const;

    // The item showing the object (for an object behind a proxy, the
    // proxy's item); null when it is not shown.
    QTreeWidgetItem* itemOf(const BaseObject* object) const;
    // The object an item shows; null for none.
    static QSharedPointer<BaseObject> objectOf(const QTreeWidgetItem* item);

signals:
    void objectActivated(QSharedPointer<BaseObject> object);
    void objectClicked(QSharedPointer<BaseObject> object);
    void objectDoubleClicked(QSharedPointer<BaseObject> object);

protected:
    const MetaLibrary* getLibrary() const { return library; }

private:
    void addTree(QTreeWidgetItem* parent, QSharedPointer<BaseObject> object);
    void removeTree(QSharedPointer<BaseObject> object);
    // Makes the items of an object and everything below it; gives the
    // object's item, not yet in the tree (for an object behind a proxy, the
    // proxy's item, which is).
    QTreeWidgetItem* buildTree(QSharedPointer<BaseObject> object);
    void watch(BaseObject* object, QTreeWidgetItem* item);
    void setLooks(QTreeWidgetItem* item, BaseObject* object) const;
    void typeChanged(const QString& name, QSharedPointer<const MetaObject> meta);

    const MetaLibrary* library;
    QSharedPointer<BaseObject> root;
    QHash<const BaseObject*, QTreeWidgetItem*> itemsByObject;
    QMultiHash<QString, QTreeWidgetItem*> itemsByType;
    // Every watch on the shown objects is made with this context; it is
    // replaced with the root, which ends them all.
    QPointer<QObject> context;
};
