#pragma once

#include "fieldpane_export.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QTreeWidget>

#include <functional>

class MetaLibrary;
class QMimeData;
struct MetaObject;

// Every object type of the catalogue, grouped by category, ready to be
// dragged onto an editor. The tree follows the catalogue: each registration,
// replacement or removal adds, updates, moves or removes one item. What is
// shown is up to two filters, one for ordinary types and one for categories;
// both show nothing until the owner sets them.
class FIELDPANE_EXPORT LibraryBrowser : public QTreeWidget
{
    Q_OBJECT

public:
    using Filter = std::function<bool(const QString& name, const MetaObject* meta)>;

    LibraryBrowser(MetaLibrary* library, QWidget* parent);
    ~LibraryBrowser() override;

    void setFilter(Filter filter);
    void setGroupFilter(Filter filter);

    // The drag format a type travels in; the payload is the type name in
    // Latin-1, the text its title.
    static const char* const objectNewMime;

    // The built-in categories, in the order they are ensured.
    struct Category
    {
        const char* name;
        const char* title;
        const char* icon;
    };
    static const Category categories[10];

    // What a drag of the current item carries; null when there is no
    // current item or its type is gone. The caller owns it.
    QMimeData* dragData() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void metaObjectChanged(const QString& name, QSharedPointer<const MetaObject> meta);
    void applyFilter(QTreeWidgetItem* item, const QString& name, const MetaObject* meta) const;
    static bool isGroup(const MetaObject* meta);
    static void moveTo(QTreeWidgetItem* item, QTreeWidgetItem* parent, QTreeWidget* tree);

    MetaLibrary* library;
    QHash<QString, QTreeWidgetItem*> itemsByName;
    Filter filter;
    Filter groupFilter;
};
