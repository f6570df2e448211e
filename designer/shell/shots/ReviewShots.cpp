/*
 * Runs the event loop by hand and copies pixels from the screen rather than from a widget, so
 * popups and overlapping windows appear as a user would see them. A program makes its QApplication
 * first, then sets the look before it creates windows, and calls shoot() for each picture.
 */
#include "ReviewShots.h"

#include <StyleOverride.h>
#include <platform/DataFolderEnvironment.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QThread>

QString ReviewShots::folder(int argc, char* argv[])
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    return folder;
}

void ReviewShots::useDesignerLook(QString const& applicationName, QString const& dataFolder)
{
    QCoreApplication::setOrganizationName(QStringLiteral("LoomwrightShots"));
    QCoreApplication::setApplicationName(applicationName);
    DataFolderEnvironment::set(dataFolder.isEmpty() ? QCoreApplication::applicationDirPath() : dataFolder);
    QApplication::setStyle(new StyleOverride(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setPalette(StyleOverride::darkPalette(QApplication::palette()));
}

void ReviewShots::settle(int rounds)
{
    // The sleep gives other processes, such as the X server, time to answer between two rounds;
    // the default 20 rounds sleep 500 ms.
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

void ReviewShots::shoot(QString const& folder, QString const& name, QRect const& area)
{
    settle();
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 stands for the whole screen.
    const QPixmap picture = area.isNull() ? screen->grabWindow(0)
                                          : screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    picture.save(QDir(folder).filePath(name));
}
