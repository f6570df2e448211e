#pragma once

#include "propertygrid_export.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QPainter;
class QPixmap;
class QRect;
class QToolButton;

// The in-place editor of a colour row: a swatch, the colour's text and a
// button that asks for the colour dialog.
class PROPERTYGRID_EXPORT ColorEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ColorEditor(QWidget* parent = nullptr);

    QColor color() const { return m_Color; }
    void setColor(const QColor& color);
    // A stored text that names no colour: shown as it is, beside a crossed
    // swatch; color() is then invalid.
    void setUnreadable(const QString& text);
    QToolButton* button() const { return m_Button; }

    // The swatch of a colour (crossed when it is invalid), as the editor and
    // the grid's rows draw it.
    static void paintSwatch(QPainter* painter, const QRect& rect, const QColor& color);

signals:
    // The user wants the dialog. It is opened by the factory once this
    // editor's own event handling has returned, because the dialog takes the
    // focus and the grid then closes (and later deletes) this editor.
    void pickRequested();

private:
    static QPixmap swatch(const QColor& color);

    QColor m_Color;
    QLabel* m_Swatch;
    QLabel* m_Text;
    QToolButton* m_Button;
};
