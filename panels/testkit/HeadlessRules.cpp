/*
 * Gives widget tests one fixed look and then an active, exposed window; apply() should run before
 * the widgets are built and showActive() after.
 */
#include "HeadlessRules.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QDeadlineTimer>
#include <QThread>
#include <QWindow>
#include <QWidget>

void HeadlessRules::apply()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    // create() returns null for a style that is not available; the current style then stays and
    // supplies the palette.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setPalette(QApplication::style()->standardPalette());
}

bool HeadlessRules::showActive(QWidget* widget)
{
    widget->show();
    QApplication::setActiveWindow(widget->window());
    widget->activateWindow();
    // Generous: a loaded machine may take a while to map the window.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QWindow* window = widget->window()->windowHandle();
        // The native window can be missing at first, so it is fetched anew each round.
        if (window && window->isExposed())
            return true;
        QThread::msleep(5);
    }
    return false;
}
