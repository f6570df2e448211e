/*
 * Displays the browser's items as rows of a PropertyGridView. Two hashes, changed together,
 * translate between browser items and tree items in both directions. The base class calls the item
 * hooks as properties come, change and go, and updateItem() copies a property's state into the
 * texts, flags and data roles of its row. Editors are made by the bound factory and carry a
 * reference to it, so that a commit finds its way back.
 */
#include "QtTreePropertyBrowser.h"

#include "PropertyGridDelegate.h"
#include "PropertyGridView.h"
#include "QtAbstractEditorFactory.h"
#include "QtBrowserItem.h"
#include "QtProperty.h"
#include "QtVariantPropertyManager.h"

#include <QColor>
#include <QVBoxLayout>

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget* parent)
    : QtAbstractPropertyBrowser(parent)
    , m_View(new PropertyGridView(this))
    , m_Delegate(new PropertyGridDelegate(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_View);
    m_View->setItemDelegate(m_Delegate);
    // These two connections keep both notions of the current row in step. The view's change goes
    // through noteCurrentItem(); the browser's change moves the view, unless it is already there.
    connect(m_View, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* current) { noteCurrentItem(m_BrowserItems.value(current)); });
    connect(this, &QtAbstractPropertyBrowser::currentItemChanged, this, [this](QtBrowserItem* item) {
        QTreeWidgetItem* tree = m_TreeItems.value(item);
        if (m_View->currentItem() != tree)
            m_View->setCurrentItem(tree);
    });
}

QtTreePropertyBrowser::~QtTreePropertyBrowser()
{
    // The view goes first, while this browser is whole: closing an open
    // editor moves the focus, and the delegate must not commit into a
    // half-destroyed browser.
    m_Closing = true;
    delete m_View;
    // itemRemoved() and itemChanged() test for this null.
    m_View = nullptr;
    // The base frees the browser items.
    m_TreeItems.clear();
    m_BrowserItems.clear();
}

void QtTreePropertyBrowser::setExpanded(QtBrowserItem* item, bool expanded)
{
    if (QTreeWidgetItem* tree = m_TreeItems.value(item))
        tree->setExpanded(expanded);
}

bool QtTreePropertyBrowser::isExpanded(QtBrowserItem* item) const
{
    QTreeWidgetItem* tree = m_TreeItems.value(item);
    return tree && tree->isExpanded();
}

bool QtTreePropertyBrowser::editItem(QtBrowserItem* item)
{
    // An unknown item gives a null tree item, for which editRow() returns false.
    return m_View->editRow(m_TreeItems.value(item));
}

void QtTreePropertyBrowser::itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem)
{
    auto* tree = new QTreeWidgetItem;
    QTreeWidgetItem* parent = item->parent() ? m_TreeItems.value(item->parent()) : nullptr;
    QTreeWidgetItem* after = afterItem ? m_TreeItems.value(afterItem) : nullptr;
    if (parent) {
        // Same placement rule as in the base class, so both trees keep the same order: no "after"
        // gives index 0, "after" at index 0 gives 1.
        const int at = after ? parent->indexOfChild(after) + 1 : 0;
        parent->insertChild(at, tree);
    } else {
        const int at = after ? m_View->indexOfTopLevelItem(after) + 1 : 0;
        m_View->insertTopLevelItem(at, tree);
    }
    m_TreeItems.insert(item, tree);
    m_BrowserItems.insert(tree, item);
    // Only after the row is in the view and in both hashes: spanning the first column works only
    // for an item that belongs to a tree widget.
    updateItem(item, tree);
    // Rows with sub-rows therefore start open, and a new sub-row reopens a collapsed parent.
    if (parent)
        parent->setExpanded(true);
}

void QtTreePropertyBrowser::itemRemoved(QtBrowserItem* item)
{
    if (!m_View)
        return;
    // Both hash entries go before the tree item does, so a current-row change during the deletion
    // cannot look up the old item. Sub-rows have been removed by then; otherwise deleting this one
    // would delete them while the hashes still held them.
    QTreeWidgetItem* tree = m_TreeItems.take(item);
    if (!tree)
        return;
    m_BrowserItems.remove(tree);
    // An open editor of the row is released by the view and deleted later.
    delete tree;
}

void QtTreePropertyBrowser::itemChanged(QtBrowserItem* item)
{
    if (!m_View)
        return;
    if (QTreeWidgetItem* tree = m_TreeItems.value(item))
        updateItem(item, tree);
}

// Rewrites the whole row from the property, for a new row as well as a changed one. For example,
// an editable Bool that is not at its default, with a factory bound, becomes BoolKind, bold, and
// enabled, selectable and editable.
void QtTreePropertyBrowser::updateItem(QtBrowserItem* item, QTreeWidgetItem* tree)
{
    QtProperty* property = item->property();
    auto* manager = qobject_cast<QtVariantPropertyManager*>(property->propertyManager());
    // Type 0 stands for a manager of another class. It matches neither Bool nor Color, so the row
    // stays PlainKind, and the Bool and Color branches below can rely on a non-null manager.
    const int type = manager ? manager->propertyType(property) : 0;
    const bool group = manager && type == QtVariantPropertyManager::groupTypeId();
    const bool readOnly = manager && manager->isReadOnly(property);
    int kind = PropertyGridDelegate::PlainKind;
    if (group)
        kind = PropertyGridDelegate::GroupKind;
    else if (type == QVariant::Bool)
        kind = PropertyGridDelegate::BoolKind;
    else if (type == QVariant::Color)
        kind = PropertyGridDelegate::ColorKind;

    tree->setText(0, property->propertyName());
    tree->setText(1, property->valueText());
    tree->setToolTip(0, property->toolTip());
    tree->setToolTip(1, property->toolTip());
    QFont font = m_View->font();
    // Bold marks a changed value; group headers are never made bold here.
    font.setBold(!group && !property->isPropertyDefault());
    tree->setFont(0, font);
    tree->setFont(1, font);
    for (int column = 0; column < 2; ++column) {
        tree->setData(column, PropertyGridDelegate::KindRole, kind);
        tree->setData(column, PropertyGridDelegate::ReadOnlyRole, readOnly);
    }
    tree->setData(0, PropertyGridDelegate::TargetRole, property->isPropertyTarget());
    if (kind == PropertyGridDelegate::BoolKind)
        tree->setData(1, PropertyGridDelegate::CheckedRole, manager->value(property).toBool());
    if (kind == PropertyGridDelegate::ColorKind)
        tree->setData(1, PropertyGridDelegate::ColorRole, manager->value(property));

    // A group header is a heading, not a choice: it is never selected.
    Qt::ItemFlags flags = group ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Decided at each refresh of the row. Binding a factory does not refresh existing rows, so
    // bind it before adding the properties.
    if (!group && !readOnly && factoryFor(property))
        flags |= Qt::ItemIsEditable;
    // Compare first, since setting flags makes the tree widget report an item change.
    if (tree->flags() != flags)
        tree->setFlags(flags);
    if (group && !tree->isFirstColumnSpanned())
        tree->setFirstColumnSpanned(true);
}

// Returns null when the index has no browser item, or when no factory is bound or it offers no
// editor.
QWidget* QtTreePropertyBrowser::createEditorAt(const QModelIndex& index, QWidget* parent)
{
    QtBrowserItem* item = m_BrowserItems.value(m_View->itemAt(index));
    if (!item)
        return nullptr;
    QWidget* editor = createEditor(item->property(), parent);
    if (editor) {
        // Held as a plain QObject pointer because commitEditor() reads the property back as
        // exactly that type.
        QObject* factory = factoryFor(item->property());
        editor->setProperty("propertyGridFactory", QVariant::fromValue(factory));
    }
    return editor;
}

// Passes the editor to the factory that made it, provided that factory is still bound to some
// manager of this browser.
void QtTreePropertyBrowser::commitEditor(QWidget* editor)
{
    if (m_Closing)
        return;
    auto* factory = qobject_cast<QtAbstractEditorFactory*>(editor->property("propertyGridFactory").value<QObject*>());
    if (factory && hasFactory(factory))
        factory->commitEditor(editor);
}
