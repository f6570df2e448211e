// Pictures of the New Project and Add Target dialogs for review, over the
// designer's window with its own style. Run under a real X server so that
// window decorations and fonts are the desktop's:
//   xvfb-run -s "-screen 0 1400x900x24" build/bin/CreationShots <folder>
#include <DlgAddPlatform.h>
#include <DlgNewProject.h>
#include <MainWindow.h>
#include <Prompt.h>
#include <PromptResponder.h>
#include <ReviewShots.h>
#include <TargetPresetStore.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace {

QString g_Folder;

void shoot(QWidget* dialog, const QString& name)
{
    ReviewShots::shoot(g_Folder, name, dialog->frameGeometry().adjusted(-12, -12, 12, 12));
}

// Shows each dialog, sets it up as a user would, photographs it.
class ShootingResponder : public PromptResponder
{
public:
    PromptAnswer answer(const PromptRequest& request) override
    {
        PromptAnswer answer;
        if (auto* newProject = qobject_cast<DlgNewProject*>(request.dialog)) {
            newProject->show();
            QListWidget* targets = newProject->targetList();
            targets->setCurrentRow(targets->count() - 1);
            shoot(newProject, QStringLiteral("h33-new-project.png"));
            newProject->newTargetButton()->click();
            newProject->hide();
        } else if (auto* addTarget = qobject_cast<DlgAddPlatform*>(request.dialog)) {
            addTarget->show();
            // A whole target of the shipped definitions: a chip, a width and a
            // height; the other chips and sizes are struck out.
            addTarget->nameField()->setText(QStringLiteral("VX110 lab board"));
            QListWidget* list = addTarget->definitionList();
            for (const char* name : {"VX110_GENERIC", "VX_DISP_WIDTH=800", "VX_DISP_HEIGHT=480"}) {
                for (QListWidgetItem* item : list->findItems(QLatin1String(name), Qt::MatchExactly))
                    item->setCheckState(Qt::Checked);
            }
            addTarget->defineField()->setText(QStringLiteral("LAB_BOARD=2"));
            addTarget->newDefineButton()->click();
            shoot(addTarget, QStringLiteral("h33-add-target.png"));
            // A name that would lead out of the project is refused.
            addTarget->nameField()->setText(QStringLiteral("../../escaped"));
            addTarget->okButton()->click();
            addTarget->hide();
        } else if (request.kind == PromptRequest::Message) {
            QMessageBox box(request.icon, request.title, request.text, request.buttons, request.parent);
            box.show();
            ReviewShots::settle();
            shoot(&box, QStringLiteral("h33-add-target-refused.png"));
        }
        return answer;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    g_Folder = ReviewShots::folder(argc, argv);
    ReviewShots::useDesignerLook(QStringLiteral("LoomwrightCreationShots"));

    MainWindow window;
    window.resize(1280, 800);
    window.move(0, 0);
    window.show();
    ReviewShots::settle();
    TargetPresetStore(window.settings())
        .store({{QStringLiteral("Name"), QStringLiteral("My Board 1024x600")},
            {QStringLiteral("Description"), QStringLiteral("the lab board")},
            {QStringLiteral("Definitions"), QStringList{QStringLiteral("VX111_GENERIC")}}});

    ShootingResponder responder;
    Prompt::setResponder(&responder);
    window.newProjectDialog()->newProject();
    Prompt::setResponder(nullptr);
    TargetPresetStore(window.settings()).remove(QStringLiteral("My Board 1024x600"));
    return 0;
}
