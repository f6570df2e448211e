#include "PropertyGridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PropertyGridView::PropertyGridView(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({tr("Property"), tr("Value")});
    setAlternatingRowColors(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setRootIsDecorated(true);
    setIndentation(14);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(true);
    header()->resizeSection(0, 160);
}

bool PropertyGridView::editRow(QTreeWidgetItem* item)
{
    if (!item)
        return false;
    const QModelIndex value = indexFromItem(item, 1);
    setCurrentIndex(value);
    return QTreeWidget::edit(value, AllEditTriggers, nullptr);
}

QWidget* PropertyGridView::openEditor() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return nullptr;
    return indexWidget(current.sibling(current.row(), 1)) ? indexWidget(current.sibling(current.row(), 1)) : nullptr;
}

bool PropertyGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() && index.column() == 0)
        return QTreeWidget::edit(index.sibling(index.row(), 1), trigger, event);
    return QTreeWidget::edit(index, trigger, event);
}

QModelIndex PropertyGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action != MoveNext && action != MovePrevious)
        return QTreeWidget::moveCursor(action, modifiers);
    // Tab and Backtab go to the value of the next or previous editable row.
    QModelIndex index = currentIndex();
    if (!index.isValid())
        return QTreeWidget::moveCursor(action, modifiers);
    index = index.sibling(index.row(), 0);
    for (;;) {
        index = action == MoveNext ? indexBelow(index) : indexAbove(index);
        if (!index.isValid())
            return QModelIndex();
        const QModelIndex value = index.sibling(index.row(), 1);
        if (value.flags() & Qt::ItemIsEditable)
            return value;
    }
}

void PropertyGridView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    // A click on a value opens its editor at once, as in property editors.
    const QModelIndex index = indexAt(event->pos());
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == 1 && state() != EditingState)
        QTreeWidget::edit(index, AllEditTriggers, nullptr);
}

void PropertyGridView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
        && currentIndex().isValid()) {
        const QModelIndex index = currentIndex();
        if (QTreeWidget::edit(index.sibling(index.row(), 1), AllEditTriggers, nullptr)) {
            event->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void PropertyGridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A group header spans the whole row, the branch area included.
    if (isFirstColumnSpanned(index.row(), index.parent()))
        painter->fillRect(option.rect, option.palette.color(QPalette::Midlight));
    QTreeWidget::drawRow(painter, option, index);
    // Thin grid lines under every row and between the two columns.
    painter->save();
    painter->setPen(QColor(0, 0, 0, 28));
    painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    if (!isFirstColumnSpanned(index.row(), index.parent())) {
        const int x = columnViewportPosition(1) - 1;
        painter->drawLine(x, option.rect.top(), x, option.rect.bottom());
    }
    painter->restore();
}
