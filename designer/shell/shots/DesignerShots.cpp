// Pictures of the designer for review: the main window without a project,
// with the About and 3rd Party boxes over it, and, when a project file is
// named, with that project open. Run under a real X server (xvfb-run) so
// that window decorations and fonts are the desktop's:
//   xvfb-run -s "-screen 0 1400x900x24" build/bin/DesignerShots <folder> [project]
#include <MainWindow.h>
#include <Prompt.h>
#include <PromptResponder.h>
#include <StyleOverride.h>
#include <platform/DataFolderEnvironment.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

QString g_Folder;

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

void shoot(const QString& name)
{
    settle();
    QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    picture.save(QDir(g_Folder).filePath(name));
}

// Shows each dialog, photographs the screen and closes it.
class ShootingResponder : public PromptResponder
{
public:
    QString next;

    PromptAnswer answer(const PromptRequest& request) override
    {
        PromptAnswer answer;
        if (request.kind == PromptRequest::Dialog && request.dialog) {
            request.dialog->show();
            shoot(next);
            request.dialog->hide();
        }
        return answer;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    g_Folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_Folder);
    QCoreApplication::setOrganizationName(QStringLiteral("LoomwrightShots"));
    QCoreApplication::setApplicationName(QStringLiteral("Loomwright"));
    DataFolderEnvironment::set(QCoreApplication::applicationDirPath());
    QApplication::setStyle(new StyleOverride(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setPalette(StyleOverride::darkPalette(QApplication::palette()));

    MainWindow window;
    window.resize(1280, 800);
    window.move(0, 0);
    window.show();
    // The runner starts in the background; the picture shows the window once
    // it has reported its emulator version and its first build is done.
    QElapsedTimer waited;
    waited.start();
    while (window.windowTitle().endsWith(QLatin1String("()")) && waited.elapsed() < 20000)
        settle();
    settle();
    std::printf("Window title: %s\n", qPrintable(window.windowTitle()));
    shoot(QStringLiteral("designer-empty.png"));

    ShootingResponder responder;
    Prompt::setResponder(&responder);
    responder.next = QStringLiteral("designer-about.png");
    QMetaObject::invokeMethod(&window, "about");
    responder.next = QStringLiteral("designer-third-party.png");
    QMetaObject::invokeMethod(&window, "aboutQt");
    Prompt::setResponder(nullptr);

    if (argc > 2) {
        window.openProject(QString::fromLocal8Bit(argv[2]));
        waited.restart();
        while (waited.elapsed() < 5000)
            settle();
        shoot(QStringLiteral("designer-project.png"));
    }
    return 0;
}
