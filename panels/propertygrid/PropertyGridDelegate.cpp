/*
 * Draws the browser's rows and links the view's editing steps to the browser. What a row looks
 * like is read from the model's roles: the kind selects a header, a check box, a swatch or plain
 * text, while the read-only and target roles adjust the result. Editors are made only for column 1
 * and are filled and committed by the browser's side, not through the model.
 */
#include "PropertyGridDelegate.h"

#include "ColorEditor.h"
#include "QtTreePropertyBrowser.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

PropertyGridDelegate::PropertyGridDelegate(QtTreePropertyBrowser* browser)
    : QStyledItemDelegate(browser)
    , m_Browser(browser)
{ }

QWidget* PropertyGridDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Column 0 holds the labels; a null editor tells the view that there is nothing to edit.
    if (index.column() != 1)
        return nullptr;
    QWidget* editor = m_Browser->createEditorAt(index, parent);
    if (editor)
        editor->setAutoFillBackground(true);
    return editor;
}

void PropertyGridDelegate::setEditorData(QWidget*, const QModelIndex&) const
{
    // The factory fills the editor and keeps it in step with its row.
}

// Ignores the model and index: the browser finds out from the editor itself what to commit.
void PropertyGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    m_Browser->commitEditor(editor);
}

void PropertyGridDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The bottom pixel line of the row stays uncovered by the editor.
    editor->setGeometry(option.rect.adjusted(0, 0, 0, -1));
}

QColor PropertyGridDelegate::headerBackground(const QPalette& palette)
{
    // A quarter of the way from the base to the text: clearly apart from
    // the rows (and their alternate colour), far enough from the text to
    // read it.
    constexpr double kTint = 0.25;
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // White base and black text give 255 - 63.75, rounded to 191; a base of 30 with text of 230
    // gives 80.
    auto mix = [](int a, int b) { return qRound(a + (b - a) * kTint); };
    return QColor(mix(base.red(), text.red()), mix(base.green(), text.green()), mix(base.blue(), text.blue()));
}

QSize PropertyGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Takes the larger of two heights: a base hint of 18 and a font height of 16 give max(22, 24)
    // = 24.
    size.setHeight(qMax(size.height() + 4, option.fontMetrics.height() + 8));
    return size;
}

// Works from the back to the front: header tint, item background, mark and text, then the target
// bar. Changes go into a copy of the option, so the original rectangle and palette stay available.
void PropertyGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int kind = index.data(KindRole).toInt();
    if (kind == GroupKind) {
        // The tint is painted first, so the item's own brush, alternate colour, selection and
        // focus are switched off below; otherwise they could cover it.
        painter->fillRect(option.rect, headerBackground(option.palette));
        opt.font.setBold(true);
        opt.backgroundBrush = Qt::NoBrush;
        opt.features &= ~QStyleOptionViewItem::Alternate;
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    }
    if (index.data(ReadOnlyRole).toBool())
        opt.palette.setColor(QPalette::Text, option.palette.color(QPalette::Disabled, QPalette::Text));

    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    if (index.column() == 1 && (kind == BoolKind || kind == ColorKind)) {
        // Background and selection as usual, then a mark before the text.
        QStyleOptionViewItem back = opt;
        // The text is drawn further down, to the right of the mark; left in, it would appear
        // twice.
        back.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &back, painter, widget);
        // A row 24 high gives min(18, 13) = 13, placed (24 - 13) / 2 = 5 pixels below its top.
        // Lower rows shrink the mark to keep about 3 pixels free above and below.
        const int side = qMin(opt.rect.height() - 6, 13);
        QRect mark(opt.rect.left() + 4, opt.rect.top() + (opt.rect.height() - side) / 2, side, side);
        if (kind == BoolKind) {
            QStyleOptionButton box;
            box.rect = mark;
            box.state
                = QStyle::State_Enabled | (index.data(CheckedRole).toBool() ? QStyle::State_On : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
        } else {
            ColorEditor::paintSwatch(painter, mark, index.data(ColorRole).value<QColor>());
        }
        // With a mark of 13 the text starts 23 pixels in: 4 before the mark, 13 for it and 6 after
        // it.
        QRect textRect = opt.rect.adjusted(mark.width() + 10, 0, -2, 0);
        // The view uses the same painter for other cells, so the font and pen must not leak out.
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // Text too long for the rest of the cell ends in an ellipsis instead of running into the
        // next one.
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
        painter->restore();
    } else {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    if (index.column() == 0 && index.data(TargetRole).toBool()) {
        // The target mark: a bar at the start of the label.
        painter->save();
        // Painted last so that the selection cannot hide it; a row 24 high gets a bar 3 wide and
        // 20 high.
        painter->fillRect(
            QRect(option.rect.left(), option.rect.top() + 2, 3, option.rect.height() - 4), QColor(230, 120, 20));
        painter->restore();
    }
}
