#pragma once

#include "propertygrid_export.h"

#include <QTreeWidget>

// The tree under a tree property browser: a label and a value column. It
// keys like Qt's own item views (arrows move, F2 or Enter edit, Enter
// commits, Escape cancels, Tab commits and edits the next editable row),
// and every edit happens in the value column. The two columns always share
// the view's width (the labels keep the width they were given while it
// fits), so the grid never scrolls sideways.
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
    bool viewportEvent(QEvent* event) override;

private:
    void fitColumns();

    // The label column's width as set (by the user or the program); shown
    // narrower only while the view is too narrow for it.
    int m_LabelWidth;
    bool m_Fitting = false;
};
