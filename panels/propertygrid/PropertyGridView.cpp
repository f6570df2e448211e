#include "PropertyGridView.h"

#include "PropertyGridDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPainter>

namespace {

// The label column's width at first, and the least the value column keeps.
constexpr int kLabelWidth = 160;
constexpr int kLeastValueWidth = 48;

} // namespace

PropertyGridView::PropertyGridView(QWidget* parent)
    : QTreeWidget(parent)
    , m_LabelWidth(kLabelWidth)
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
    // The value column takes what the labels leave (see fitColumns).
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    header()->setMinimumSectionSize(1);
    header()->resizeSection(0, kLabelWidth);
    // Nothing is wider than the view, so there is nothing to scroll to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0 && !m_Fitting) {
            m_LabelWidth = size;
            fitColumns();
        }
    });
}

bool PropertyGridView::viewportEvent(QEvent* event)
{
    const bool handled = QTreeWidget::viewportEvent(event);
    // Also when a scroll bar comes or goes: the viewport changes, not the view.
    if (event->type() == QEvent::Resize)
        fitColumns();
    return handled;
}

void PropertyGridView::fitColumns()
{
    const int available = viewport()->width();
    if (available <= 0)
        return;
    const int label = qMax(1, qMin(m_LabelWidth, available - qMin(kLeastValueWidth, available / 2)));
    m_Fitting = true;
    if (header()->sectionSize(0) != label)
        header()->resizeSection(0, label);
    if (header()->sectionSize(1) != available - label)
        header()->resizeSection(1, available - label);
    m_Fitting = false;
    horizontalScrollBar()->setValue(0);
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
        painter->fillRect(option.rect, PropertyGridDelegate::headerBackground(option.palette));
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
