/*
 * Where the list's base colour has a lightness below 128, this item's window colour becomes a
 * darkened text colour.
 */
#include "CheckListDelegate.h"

void CheckListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor base = option->palette.color(QPalette::Base);
    if (base.lightness() < 128)
        option->palette.setColor(QPalette::Window, option->palette.color(QPalette::Text).darker(130));
}
