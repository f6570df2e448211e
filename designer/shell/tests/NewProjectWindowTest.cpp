/*
 * Runs the New Project action of the File menu from end to end: target settings are written first,
 * the dialog is answered by NewProjectAnswers, and then the files, the open project and the recent
 * list are checked.
 */
#include "ShellFixture.h"

#include "NewProjectAnswers.h"

#include <QAction>
#include <QFileInfo>

namespace {

using NewProjectWindowTest = ShellFixture;

TEST_F(NewProjectWindowTest, NewProjectFromTheFileMenuIsWrittenAndOpened)
{
    writeSettings("Target.config",
        "<Targets><Definition Name=\"QB215\" Set=\"1\"><Target Name=\"Default\"/></Definition>"
        "<Preset Name=\"Board\" Default=\"1\"><Definition Name=\"QB215\"/></Preset></Targets>");
    QAction* newProject = nullptr;
    for (QAction* action : menu("File")->actions()) {
        if (action->text() == "New Project")
            newProject = action;
    }
    ASSERT_TRUE(newProject);

    // Has to exist before trigger(), because the dialog asks while the action runs. The last
    // folder of the location, Made, also names the project file.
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
