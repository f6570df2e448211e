#pragma once

#include "propertygrid_export.h"

#include <QTreeWidget>

// The tree under a tree property browser: a label and a value column. It
// keys like Qt's own item views (arrows move, F2 or Enter edit, Enter
// commits, Escape cancels, Tab commits and edits the next editable row),
// and every edit happens in the value column.
class PROPERTYGRID_EXPORT PropertyGridView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit PropertyGridView(QWidget* parent = nullptr);

    // Opens the editor of the row's value, if it has one.
    bool editRow(QTreeWidgetItem* item);
    QTreeWidgetItem* itemAt(const QModelIndex& index) const { return itemFromIndex(index); }
    // The open editor, if any.
    QWidget* openEditor() const;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
