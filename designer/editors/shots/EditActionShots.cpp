// Pictures of the designer with a C tab, the Find and Replace panel in use
// and the Edit menu, for review. Run under a real X server:
//   xvfb-run -s "-screen 0 1400x900x24" build/bin/EditActionShots <folder>
#include <DlgFindReplace.h>
#include <EditActions.h>
#include <EditorTabs.h>
#include <MainWindow.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <ReviewShots.h>
#include <SourceEditor.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Contains VX_DispWidth exactly twice, which gives the two searches further down a match each.
const char kSource[] = "#include \"Vx_Kro.h\"\n"
                       "\n"
                       "/* Fills the panel with the display's width. */\n"
                       "void Panel_fill(Vx_Kro_Context *context)\n"
                       "{\n"
                       "\tint width = VX_DispWidth(context);\n"
                       "\tint height = VX_DispHeight(context);\n"
                       "\tfor (int x = 0; x < width; x += 16)\n"
                       "\t\tVX_Rect(context, x, 0, 8, height);\n"
                       "\tVX_Swap(context, VX_DispWidth(context));\n"
                       "}\n";

} // namespace

int main(int argc, char* argv[])
{
    // Has to exist before any widget, and the look is set before the main window is built.
    QApplication application(argc, argv);
    const QString folder = ReviewShots::folder(argc, argv);
    ReviewShots::useDesignerLook(QStringLiteral("LoomwrightEditShots"));

    MainWindow window;
    window.resize(1280, 800);
    window.move(0, 0);
    window.show();

    // A project with one C source, open in its tab.
    QTemporaryDir dir;
    // Only names so far; both files live in the temporary folder, which is removed with its
    // contents when main returns.
    const QString projectPath = dir.filePath(QStringLiteral("Demo.kro"));
    const QString sourcePath = dir.filePath(QStringLiteral("Panel.c"));
    {
        // The inner scope closes the file, flushing its text to disk before the project refers to
        // it.
        QFile file(sourcePath);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(kSource);
    }
    {
        // Builds the project in memory and saves it through its link. The scope drops these
        // references before the window opens the project from disk.
        MetaLibrary* library = window.metaLibrary();
        auto link = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
        link->setFileName(projectPath);
        auto root = library->createObject(QStringLiteral("_ProjectRoot")).dynamicCast<ProjectFolder>();
        link->setObject(root);
        auto resource
            = library->createObject(QStringLiteral("_ProjectFileResource")).dynamicCast<ProjectFileResource>();
        resource->setFileName(root, sourcePath);
        root->add(resource);
        link->save();
    }
    window.openProject(projectPath);
    ReviewShots::settle();
    // Taken from the window's own project, not from the objects built above, since those are
    // separate instances.
    auto root = window.project()->getObject().dynamicCast<ProjectFolder>();
    auto resource = root->findChild(QStringLiteral("Panel.c")).dynamicCast<ProjectFileResource>();
    if (!resource) {
        qWarning("EditActionShots: step 1 failed");
        return 1;
    }
    resource->open();
    // The source object is put in while the resource is open; the editor is looked up by this
    // object after the resource has been closed and opened again.
    resource->setObject(window.metaLibrary()->createObject(QStringLiteral("_SourceFile")));
    resource->close();
    resource->open();
    ReviewShots::settle();
    SourceEditor* code = window.documentTabs()->sourceEditor(resource->getObject());
    if (!code) {
        qWarning("EditActionShots: step 2 failed");
        return 1;
    }
    window.documentTabs()->tabWidget()->setCurrentWidget(code);
    // Puts the cursor at the start of the text, ahead of both matches.
    code->setCursorPosition(0, 0);
    ReviewShots::settle();

    window.editActions()->action(EditActions::Replace)->trigger();
    DlgFindReplace* find = window.findReplacePanel();
    // insert() replaces whatever is selected in the field, or else adds at its cursor; setText()
    // below replaces the whole content.
    find->findField()->insert(QStringLiteral("VX_DispWidth"));
    find->replaceField()->setText(QStringLiteral("VX_DispHeight"));
    // This position lies within the 1280 by 800 window at the screen's origin, so the panel falls
    // inside the pictured area.
    find->move(760, 420);
    window.editActions()->action(EditActions::FindNext)->trigger();
    window.editActions()->action(EditActions::FindNext)->trigger();
    ReviewShots::settle();
    ReviewShots::shoot(folder, QStringLiteral("h33e-code-find.png"), window.frameGeometry());

    // The Edit menu over the code tab, its Insert sub-menu open.
    find->hide();
    QMenu* edit = nullptr;
    // The menu is recognised by its exact text, so a mnemonic or a translated title would not
    // match and step 3 would fail.
    for (QAction* action : window.menuBar()->actions())
        if (action->menu() && action->text() == QLatin1String("Edit"))
            edit = action->menu();
    if (!edit) {
        qWarning("EditActionShots: step 3 failed");
        return 1;
    }
    // The action's rectangle is relative to the menu bar, while popup() expects screen
    // coordinates. Unlike exec(), popup() returns at once, so the code can go on to open the
    // sub-menu.
    edit->popup(window.menuBar()->mapToGlobal(window.menuBar()->actionGeometry(edit->menuAction()).bottomLeft()));
    ReviewShots::settle();
    QRect area = edit->geometry();
    for (QAction* action : edit->actions()) {
        if (action->menu() && action->isVisible()) {
            edit->setActiveAction(action);
            // Opens the sub-menu beside its row: with the Edit menu at (40, 30), 200 wide, and the
            // row 88 down, the point is (239, 118), since QRect's right edge is left plus width
            // minus 1.
            action->menu()->popup(edit->geometry().topRight() + QPoint(0, edit->actionGeometry(action).top()));
            ReviewShots::settle();
            // Read after settling, and merged so that the picture covers both menus.
            area = area.united(action->menu()->geometry());
        }
    }
    // Adds 12 pixels at the left, top and bottom and 160 at the right: an area of 400 by 300
    // becomes 572 by 324.
    ReviewShots::shoot(folder, QStringLiteral("h33e-edit-menu.png"), area.adjusted(-12, -12, 160, 12));
    return 0;
}
