#include "ShellFixture.h"

#include <DlgNewProject.h>

#include <Prompt.h>
#include <PromptResponder.h>

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fills the New Project dialog and clicks OK when the window runs it.
class NewProjectAnswers : public PromptResponder
{
public:
    explicit NewProjectAnswers(QString location)
        : m_Location(std::move(location))
        , m_Previous(Prompt::setResponder(this))
    {
    }
    ~NewProjectAnswers() override { Prompt::setResponder(m_Previous); }

    PromptAnswer answer(const PromptRequest& request) override
    {
        asked.append(request.dialog ? request.dialog->objectName() : request.title);
        if (auto* dialog = qobject_cast<DlgNewProject*>(request.dialog)) {
            dialog->locationField()->setText(m_Location);
            dialog->okButton()->click();
        }
        PromptAnswer answer;
        answer.button = QMessageBox::Ok;
        return answer;
    }

    QStringList asked;

private:
    QString m_Location;
    PromptResponder* m_Previous;
};

using NewProjectWindowTest = ShellFixture;

TEST_F(NewProjectWindowTest, NewProjectFromTheFileMenuIsWrittenAndOpened)
{
    writeSettings("Target.config", "<Targets><Definition Name=\"QB215\" Set=\"1\"><Target Name=\"Default\"/></Definition>"
                                   "<Preset Name=\"Board\" Default=\"1\"><Definition Name=\"QB215\"/></Preset></Targets>");
    QAction* newProject = nullptr;
    for (QAction* action : menu("File")->actions()) {
        if (action->text() == "New Project")
            newProject = action;
    }
    ASSERT_TRUE(newProject);

    NewProjectAnswers answers(path("Made"));
    newProject->trigger();
    EXPECT_EQ(answers.asked, QStringList({"DlgNewProject"}));

    const QString projectFile = path("Made/Made.kro");
    for (const char* name : {"Made.kro", "FirstPage.page", "AppScreen.page", "DefaultTheme.theme", "App.main"})
        EXPECT_TRUE(QFileInfo::exists(path("Made/") + name)) << name;
    EXPECT_EQ(window().currentProjectPath(), projectFile);
    EXPECT_EQ(window().settings()->value("MainWindow/RecentProjects").toStringList().value(0), projectFile);
}

} // namespace
