#pragma once

#include <QStyledItemDelegate>

// Paints the items of the dialogs' check lists so that an unticked box shows
// on a dark list too: the styles draw the box's outline a shade darker than
// the window colour, which on a dark palette vanishes into the list.
class CheckListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
