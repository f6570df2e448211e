#pragma once

#include "ShellFixture.h"

#include <ConverterQueue.h>
#include <MainWindow.h>
#include <SimPortal.h>
#include <SimPortalHost.h>
#include <SourceManager.h>
#include <platform/DataFolderEnvironment.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// What the tests of the main window on the real simulation runner share.

// The runner of the build, started from the program folder beside the tests.
class BuiltRunnerPortal : public SimPortal
{
protected:
    QString processPath() const override
    {
        return QFileInfo(QFileInfo(LOOMWRIGHT_DESIGNER).absolutePath() + "/SimRunner").absoluteFilePath();
    }
};

// The build's data folder (the designer's own), with a settings store of the
// test's own in `dir`.
inline QString useBuiltDataFolder(const QTemporaryDir& dir)
{
    const QString dataFolder = QFileInfo(LOOMWRIGHT_DESIGNER).absolutePath();
    DataFolderEnvironment::set(dataFolder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
    QCoreApplication::setOrganizationName("LoomwrightRunnerTests");
    return dataFolder;
}

// Shows the window at a user's size and waits until its runner has
// connected; the converters live beside the designer, not beside the tests.
inline bool showConnected(MainWindow& window, SimPortalHost* host, const QString& dataFolder)
{
    window.resize(1400, 900);
    window.show();
    window.sourceManager()->converterQueue()->setProgramFolder(dataFolder);
    return waitFor([host] { return host->isConnected(); }, 60000);
}

// The entry of that text in any menu of the window's menu bar; null when
// there is none.
inline QAction* windowAction(MainWindow& window, const QString& text)
{
    for (QAction* menu : window.menuBar()->actions()) {
        for (QAction* action : menu->menu() ? menu->menu()->actions() : QList<QAction*>()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// More than one colour in a picture (every second pixel looked at): what the
// runner drew on its background.
inline bool drawsSomething(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
        }
    }
    return false;
}

// File > New Project of the window's menus; null when there is none.
inline QAction* newProjectAction(MainWindow& window)
{
    return windowAction(window, QStringLiteral("New Project"));
}

// A main window on the real runner, shown and connected, on the build's data
// folder with a settings store of the test's own.
class RunnerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dataFolder = useBuiltDataFolder(dir);
        host = new SimPortalHost(nullptr, new BuiltRunnerPortal);
        window = std::make_unique<MainWindow>(host);
        ASSERT_TRUE(showConnected(*window, host, dataFolder)) << "the runner connects";
    }

    QTemporaryDir dir;
    QString dataFolder;
    SimPortalHost* host = nullptr;
    std::unique_ptr<MainWindow> window;
};
