// Pictures of the designer for review: the main window without a project,
// with the About and 3rd Party boxes over it, the message of a desktop
// without a program to open the user guide, the tool panels over the
// window, and, when a project file is named, with that project open;
// "new:<folder>" makes a new project there with File > New Project first,
// shows its first page running in its tab and the inspector, and closes it.
// Run under a real X server (xvfb-run) so that window decorations and fonts
// are the desktop's:
//   xvfb-run -s "-screen 0 1400x900x24" build/bin/DesignerShots <folder> [project | new:<folder>]
#include <DlgFindReplace.h>
#include <DlgGenerateClassId.h>
#include <DlgNewProject.h>
#include <EditorTabs.h>
#include <MainWindow.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <Prompt.h>
#include <PromptResponder.h>
#include <ReviewShots.h>

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QMetaObject>
#include <QTimer>

#include <cstdio>

namespace {

QString g_Folder;

void shoot(const QString& name)
{
    ReviewShots::shoot(g_Folder, name);
}

// Shows each dialog or message box, photographs the screen and closes it.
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
        } else if (request.kind == PromptRequest::Message) {
            QMessageBox box(request.icon, request.title, request.text, request.buttons, request.parent);
            box.show();
            shoot(next);
        }
        return answer;
    }
};

// Fills the New Project dialog with a location and accepts it.
class NewProjectResponder : public PromptResponder
{
public:
    QString location;

    PromptAnswer answer(const PromptRequest& request) override
    {
        if (auto* dialog = qobject_cast<DlgNewProject*>(request.dialog)) {
            dialog->locationField()->setText(location);
            dialog->okButton()->click();
        }
        PromptAnswer answer;
        answer.button = QMessageBox::Ok;
        return answer;
    }
};

QAction* fileAction(MainWindow& window, const QString& text)
{
    for (QAction* menu : window.menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    g_Folder = ReviewShots::folder(argc, argv);
    ReviewShots::useDesignerLook(QStringLiteral("Loomwright"));

    MainWindow window;
    window.resize(1280, 800);
    window.move(0, 0);
    window.show();
    // The runner starts in the background; the picture shows the window once
    // it has reported its emulator version and its first build is done.
    QElapsedTimer waited;
    waited.start();
    while (window.windowTitle().endsWith(QLatin1String("()")) && waited.elapsed() < 20000)
        ReviewShots::settle();
    ReviewShots::settle();
    std::printf("Window title: %s\n", qPrintable(window.windowTitle()));
    shoot(QStringLiteral("designer-empty.png"));

    ShootingResponder responder;
    Prompt::setResponder(&responder);
    responder.next = QStringLiteral("designer-about.png");
    QMetaObject::invokeMethod(&window, "about");
    responder.next = QStringLiteral("designer-third-party.png");
    QMetaObject::invokeMethod(&window, "aboutQt");
    // A desktop without a program to open the guide (as under a bare X
    // server): the message names the file.
    responder.next = QStringLiteral("designer-no-viewer.png");
    if (QAction* guide = fileAction(window, QStringLiteral("User Guide")))
        guide->trigger();
    Prompt::setResponder(nullptr);

    // The tool panels open over the window.
    if (QAction* classId = fileAction(window, QStringLiteral("Generate Class ID")))
        classId->trigger();
    if (QAction* replace = fileAction(window, QStringLiteral("Replace")))
        replace->trigger();
    shoot(QStringLiteral("designer-panels.png"));
    window.generateClassIdPanel()->hide();
    window.findReplacePanel()->hide();

    const QString project = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (project.startsWith(QLatin1String("new:"))) {
        NewProjectResponder answers;
        answers.location = project.mid(4);
        Prompt::setResponder(&answers);
        if (QAction* action = fileAction(window, QStringLiteral("New Project")))
            action->trigger();
        Prompt::setResponder(nullptr);
        auto root = window.project() ? window.project()->getObject().dynamicCast<ProjectFolder>()
                                     : QSharedPointer<ProjectFolder>();
        auto page = root ? root->findChild(QStringLiteral("FirstPage.page")).dynamicCast<ProjectFileLink>()
                         : QSharedPointer<ProjectFileLink>();
        if (page) {
            page->open();
            waited.restart();
            while (waited.elapsed() < 8000) {
                QTabWidget* tabs = window.documentTabs()->tabWidget();
                if (QWidget* tab = window.documentTabs()->editorPage(page->getObject()))
                    tabs->setCurrentWidget(tab);
                ReviewShots::settle();
            }
        }
        shoot(QStringLiteral("designer-new-project.png"));
        // Closed again: nothing is left to simulate and the inspector is
        // empty.
        if (QDockWidget* inspector = window.findChild<QDockWidget*>(QStringLiteral("InspectorDock")))
            inspector->raise();
        shoot(QStringLiteral("designer-new-project-inspector.png"));
        if (QAction* close = fileAction(window, QStringLiteral("Close Project")))
            close->trigger();
        shoot(QStringLiteral("designer-project-closed.png"));
    } else if (!project.isEmpty()) {
        window.openProject(project);
        waited.restart();
        while (waited.elapsed() < 5000)
            ReviewShots::settle();
        shoot(QStringLiteral("designer-project.png"));
    }
    return 0;
}
