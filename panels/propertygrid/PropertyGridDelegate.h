#pragma once

#include <QStyledItemDelegate>

class QtTreePropertyBrowser;

// Paints the rows of a tree property browser (check boxes, colour swatches,
// group headers, the target mark) and asks the browser's factories for the
// editors. The view deletes a closed editor later, never inside one of the
// editor's own signals.
class PropertyGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role {
        TargetRole = Qt::UserRole + 1,
        KindRole,
        ColorRole,
        CheckedRole,
        ReadOnlyRole,
    };
    enum Kind {
        PlainKind,
        BoolKind,
        ColorKind,
        GroupKind,
    };

    explicit PropertyGridDelegate(QtTreePropertyBrowser* browser);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The background of a header row: the base tinted toward the text
    // colour, so the text (in the palette's own text colour) stays legible
    // in a light palette and in a dark one alike.
    static QColor headerBackground(const QPalette& palette);

private:
    QtTreePropertyBrowser* m_Browser;
};
