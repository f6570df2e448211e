/*
 * Brings the designer up, runs it and takes it down in an order that matters. Environment, style
 * and prompts are prepared before the main window exists, since building the window already uses
 * them. The window lives in an inner block, so it is gone before the application object is
 * destroyed by hand. Both ways out, no data folder or the end of the event loop, first detach the
 * prompt responder, which is a local object of run.
 */
#include "DesignerStartup.h"

#include "MainWindow.h"
#include "StyleOverride.h"
#include "UnattendedPrompts.h"
#include "platform/DataFolderEnvironment.h"
#include "platform/DataFolderSearch.h"
#include "platform/Logger.h"
#include "platform/TerminationRequest.h"

#include <Prompt.h>

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Logs the first paint of the main window once: the moment the user sees
// the designer, which the start-up benchmark waits for.
class FirstPaintLog : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Taken off at the first hit, so that later repaints are not logged; Qt allows a
            // filter to remove itself while it runs.
            watched->removeEventFilter(this);
            qInfo() << "Main window painted";
        }
        // False passes the event on; true would swallow the paint.
        return false;
    }
};

void releaseLogger()
{
    Logger::uninstall();
}

} // namespace

int DesignerStartup::run(int argc, char* argv[])
{
    auto application = std::make_unique<QApplication>(argc, argv);
    QLocale::setDefault(QLocale::c());
    application->thread()->setObjectName(QStringLiteral("main"));

    Logger::install(QCoreApplication::applicationName());
    std::atexit(releaseLogger);
    QObject::connect(application.get(), &QCoreApplication::aboutToQuit, application.get(),
        [] { Logger::getLogger(QCoreApplication::applicationName())->setGoingToExit(true); });

    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn Pte Ltd"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("halvorn.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Loomwright"));

    // Prompt gets a bare pointer, so the owner stands at function level and the responder is set
    // back to null before run returns.
    std::unique_ptr<UnattendedPrompts> unattended;
    if (qEnvironmentVariable("LOOMWRIGHT_UNATTENDED") == QLatin1String("1")) {
        unattended = std::make_unique<UnattendedPrompts>();
        Prompt::setResponder(unattended.get());
    }

    // No translation ships with the designer, so the source texts are shown;
    // the attempt is reported on standard output and in the log all the same.
    QTranslator translator;
    if (translator.load(QStringLiteral(":/translation_en.qm"))) {
        std::fputs("Setting translation\n", stdout);
        qInfo() << "Setting translation";
        QCoreApplication::installTranslator(&translator);
    } else {
        std::fputs("Could not load translation\n", stdout);
        qWarning() << "Could not load translation";
    }
    // Standard output is buffered in blocks when it goes to a pipe, so a waiting reader would
    // otherwise see the line late.
    std::fflush(stdout);

    const DataFolderSearch::Result data
        = DataFolderSearch::findAndLog(QCoreApplication::applicationDirPath(), QDir::currentPath());
    if (data.folder.isEmpty()) {
        qCritical() << "Cannot find KRO data folder: Cannot find the folder containing TinyCC, Libraries, etc.";
        Prompt::critical(nullptr, QStringLiteral("Cannot find KRO data folder"),
            QStringLiteral("Cannot find the folder containing TinyCC, Libraries, etc."));
        Prompt::setResponder(nullptr);
        application.reset();
        return 1;
    }

    qInfo() << "Setting Environment";
    // Has to come before the window: its constructor can read KRO30_DIR from the environment.
    DataFolderEnvironment::set(data.folder);

    qInfo() << "Setting Application Style and Palette";
    QApplication::setStyle(new StyleOverride(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setPalette(StyleOverride::darkPalette(QApplication::palette()));

    int result = 0;
    {
        MainWindow window;
        FirstPaintLog firstPaint;
        window.installEventFilter(&firstPaint);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Leaves 32 pixels free on each side: an available area of 1920 by 1040 gives a window of
        // 1856 by 976.
        window.resize(available.width() - 64, available.height() - 64);
        window.move(32, 32);
        window.show();
        // Asked to end from outside: close as the user would, so the
        // runner and the local state are dealt with.
        TerminationRequest termination;
        QObject::connect(&termination, &TerminationRequest::requested, &window, &QWidget::close);

        const QStringList arguments = QCoreApplication::arguments();
        // Element 0 is the program itself, so a project needs at least two entries. Only the last
        // one is looked at, and it is ignored unless it names an existing path.
        if (arguments.size() > 1 && QFile::exists(arguments.last())) {
            window.addRecentProject(arguments.last());
            window.openProject(arguments.last());
            qInfo().noquote() << "KRO Open Project File: " + arguments.last();
        }

        qInfo() << "KRO Launched...";
        result = QApplication::exec();
    }
    Prompt::setResponder(nullptr);
    application.reset();
    return result;
}
