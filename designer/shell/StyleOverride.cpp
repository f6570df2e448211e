/*
 * Replaces one painted element of the base style, the close button of a tab, and passes the other
 * primitives through unchanged. Helper calls go through proxy(), so that a style wrapped around
 * this one still has its say. The palette function is static and separate from the drawing: it
 * recolours the palette it is handed and returns it.
 */
#include "StyleOverride.h"

#include <QIcon>
#include <QStyleOption>

// QProxyStyle takes ownership of the base style.
StyleOverride::StyleOverride(QStyle* base)
    : QProxyStyle(base)
{ }

StyleOverride::~StyleOverride() = default;

void StyleOverride::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element != PE_IndicatorTabClose) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const int size = proxy()->pixelMetric(PM_SmallIconSize, nullptr, nullptr);
    const bool hovered = option->state & State_MouseOver;
    if ((option->state & State_Enabled) && hovered)
        proxy()->drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
    static const QIcon cross(QStringLiteral(":/icons/cross.png"));
    // Away from the mouse the cross uses the icon's Disabled look, so it recedes until hovered; a
    // pressed button asks for the On state.
    const QPixmap pixmap = cross.pixmap(
        size, size, hovered ? QIcon::Normal : QIcon::Disabled, (option->state & State_Sunken) ? QIcon::On : QIcon::Off);
    proxy()->drawItemPixmap(painter, option->rect, Qt::AlignCenter, pixmap);
}

QPalette StyleOverride::darkPalette(QPalette palette)
{
    const QColor grey(64, 64, 64);
    const QColor dark(48, 48, 48);
    const QColor blue(64, 96, 128);
    // Without a colour group setBrush covers Active, Inactive and Disabled alike, so the Disabled
    // greys below must come after these lines or they would be overwritten.
    palette.setBrush(QPalette::Window, grey);
    palette.setBrush(QPalette::WindowText, Qt::white);
    palette.setBrush(QPalette::Base, dark);
    palette.setBrush(QPalette::AlternateBase, grey);
    // Tool tips keep a dark base: white on white would hide their text.
    palette.setBrush(QPalette::ToolTipBase, dark);
    palette.setBrush(QPalette::ToolTipText, Qt::white);
    palette.setBrush(QPalette::Text, Qt::white);
    palette.setBrush(QPalette::Button, grey);
    palette.setBrush(QPalette::ButtonText, Qt::white);
    palette.setBrush(QPalette::BrightText, Qt::red);
    // Links are lightened: the highlight blue cannot be read on the grey.
    palette.setBrush(QPalette::Link, QColor(120, 175, 230));
    palette.setBrush(QPalette::LinkVisited, QColor(160, 150, 230));
    palette.setBrush(QPalette::Highlight, blue);
    palette.setBrush(QPalette::HighlightedText, Qt::white);
    // Disabled texts stay readable but recede.
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, QColor(140, 140, 140));
    palette.setBrush(QPalette::Disabled, QPalette::Text, QColor(140, 140, 140));
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, QColor(140, 140, 140));
    return palette;
}
