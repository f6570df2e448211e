// Pictures of the Find and Replace and Generate Class ID panels and of the
// project browser's context menu for review, over the designer's window with
// its own style. Run under a real X server:
//   xvfb-run -s "-screen 0 1400x900x24" build/bin/BrowserCommandShots <folder>
#include <DlgFindReplace.h>
#include <DlgGenerateClassId.h>
#include <MainWindow.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <ScreenProjectBrowser.h>
#include <StyleOverride.h>
#include <platform/DataFolderEnvironment.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>

namespace {

QString g_Folder;

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

void shoot(const QRect& area, const QString& name)
{
    settle();
    const QRect frame = area.adjusted(-12, -12, 12, 12);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(QDir(g_Folder).filePath(name));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    g_Folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_Folder);
    QCoreApplication::setOrganizationName(QStringLiteral("LoomwrightShots"));
    QCoreApplication::setApplicationName(QStringLiteral("LoomwrightBrowserShots"));
    DataFolderEnvironment::set(QCoreApplication::applicationDirPath());
    QApplication::setStyle(new StyleOverride(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setPalette(StyleOverride::darkPalette(QApplication::palette()));

    MainWindow window;
    window.resize(1280, 800);
    window.move(0, 0);
    window.show();

    // A small project with one sub-folder to right-click.
    QTemporaryDir dir;
    const QString projectPath = dir.filePath(QStringLiteral("Demo.kro"));
    {
        MetaLibrary* library = window.metaLibrary();
        auto link = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
        link->setFileName(projectPath);
        auto root = library->createObject(QStringLiteral("_ProjectRoot")).dynamicCast<ProjectFolder>();
        link->setObject(root);
        QDir(dir.path()).mkdir(QStringLiteral("Widgets"));
        root->subFolder(QStringLiteral("Widgets"));
        link->save();
    }
    window.openProject(projectPath);
    settle();

    DlgFindReplace* find = window.findReplacePanel();
    find->findField()->setText(QStringLiteral("VX_DispWidth"));
    find->replaceField()->setText(QStringLiteral("VX_DispHeight"));
    find->showFor(true);
    find->move(300, 200);
    settle();
    shoot(find->frameGeometry(), QStringLiteral("h33b-find-replace.png"));
    find->hide();

    DlgGenerateClassId* classId = window.generateClassIdPanel();
    classId->show();
    classId->move(300, 200);
    classId->typeField()->setText(QStringLiteral("Vx_Kro_Button"));
    classId->generateButton()->click();
    settle();
    shoot(classId->frameGeometry(), QStringLiteral("h33b-generate-class-id.png"));
    classId->hide();

    auto* browser = window.findChild<ScreenProjectBrowser*>();
    auto root = window.project()->getObject().dynamicCast<ProjectFolder>();
    QMenu menu;
    browser->buildMenu(&menu, {root->subFolder(QStringLiteral("Widgets"))});
    const QPoint at = browser->mapToGlobal(QPoint(40, 60));
    menu.popup(at);
    settle();
    QMenu* newMenu = menu.actions().value(0) ? menu.actions().value(0)->menu() : nullptr;
    QRect area = menu.geometry();
    if (newMenu) {
        menu.setActiveAction(menu.actions().value(0));
        newMenu->popup(menu.geometry().topRight());
        settle();
        area = area.united(newMenu->geometry());
    }
    shoot(area, QStringLiteral("h33b-browser-menu.png"));
    return 0;
}
