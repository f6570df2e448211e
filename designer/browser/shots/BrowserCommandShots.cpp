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
#include <ReviewShots.h>
#include <ScreenProjectBrowser.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

// Takes three pictures from one window. Each panel is filled, shown and shot, then hidden so that
// it does not cover the next subject, and settle() runs before every shot.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString folder = ReviewShots::folder(argc, argv);
    ReviewShots::useDesignerLook(QStringLiteral("LoomwrightBrowserShots"));

    MainWindow window;
    window.resize(1280, 800);
    window.move(0, 0);
    window.show();

    // A small project with one sub-folder to right-click.
    QTemporaryDir dir;
    // The temporary directory is deleted with its contents when main() returns, so the project
    // must not be needed afterwards.
    const QString projectPath = dir.filePath(QStringLiteral("Demo.kro"));
    {
        MetaLibrary* library = window.metaLibrary();
        auto link = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
        link->setFileName(projectPath);
        auto root = library->createObject(QStringLiteral("_ProjectRoot")).dynamicCast<ProjectFolder>();
        link->setObject(root);
        // The directory is made on disk as well as listed in the project, as newFolder() does for
        // the user.
        QDir(dir.path()).mkdir(QStringLiteral("Widgets"));
        root->subFolder(QStringLiteral("Widgets"));
        link->save();
    }
    window.openProject(projectPath);
    ReviewShots::settle();

    DlgFindReplace* find = window.findReplacePanel();
    // setText() does not emit textEdited, so filling the field leaves the search-changed flag
    // alone.
    find->findField()->setText(QStringLiteral("VX_DispWidth"));
    find->replaceField()->setText(QStringLiteral("VX_DispHeight"));
    find->showFor(true);
    find->move(300, 200);
    ReviewShots::settle();
    // Adds 12 pixels of surroundings on each side: a frame of 400 by 100 is shot as 424 by 124.
    ReviewShots::shoot(
        folder, QStringLiteral("h33b-find-replace.png"), find->frameGeometry().adjusted(-12, -12, 12, 12));
    find->hide();

    DlgGenerateClassId* classId = window.generateClassIdPanel();
    classId->show();
    classId->move(300, 200);
    classId->typeField()->setText(QStringLiteral("Vx_Kro_Button"));
    // The click runs generate() before it returns, so both result fields are filled by the time of
    // the shot.
    classId->generateButton()->click();
    ReviewShots::settle();
    ReviewShots::shoot(
        folder, QStringLiteral("h33b-generate-class-id.png"), classId->frameGeometry().adjusted(-12, -12, 12, 12));
    classId->hide();

    auto* browser = window.findChild<ScreenProjectBrowser*>();
    auto root = window.project()->getObject().dynamicCast<ProjectFolder>();
    QMenu menu;
    // The selection is handed in directly, so nothing has to be selected in the browser first.
    browser->buildMenu(&menu, {root->subFolder(QStringLiteral("Widgets"))});
    const QPoint at = browser->mapToGlobal(QPoint(40, 60));
    // popup() returns at once, whereas exec() would wait here for a choice.
    menu.popup(at);
    ReviewShots::settle();
    // Without a sub-menu on the first entry, only the main menu is shot.
    QMenu* newMenu = menu.actions().value(0) ? menu.actions().value(0)->menu() : nullptr;
    QRect area = menu.geometry();
    if (newMenu) {
        menu.setActiveAction(menu.actions().value(0));
        newMenu->popup(menu.geometry().topRight());
        ReviewShots::settle();
        // united() gives the smallest rectangle around both menus: x ranges 0 to 100 and 100 to
        // 250 become 0 to 250.
        area = area.united(newMenu->geometry());
    }
    ReviewShots::shoot(folder, QStringLiteral("h33b-browser-menu.png"), area.adjusted(-12, -12, 12, 12));
    return 0;
}
