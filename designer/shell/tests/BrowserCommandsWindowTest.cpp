#include "ProjectFixture.h"

#include <DlgFindReplace.h>
#include <DlgGenerateClassId.h>
#include <ScreenProjectBrowser.h>
#include <ScriptedPrompts.h>

#include <QLineEdit>
#include <QPushButton>

namespace {

using BrowserCommandsWindowTest = ProjectFixture;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QAction* find(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

TEST_F(BrowserCommandsWindowTest, ContextMenuFoldersTemplatesAndPanelsInTheWindow)
{
    writeSettings("Template.config", "<Templates><SourceTemplate Name=\"Driver\" DisplayName=\"Driver\"/></Templates>");
    const QString templates = path("Templates/");
    QDir().mkpath(templates);
    qputenv("KRO30_TEMPLATES", templates.toUtf8());
    for (const char* suffix : {".c", ".h"}) {
        QFile file(templates + "Driver" + suffix);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("/* $(BaseName) */") + suffix);
    }
    window().openProject(writeProject("Demo.kro"));
    settle();
    ASSERT_TRUE(window().project());

    // The project's own entry: New with the folder entry first, then Add.
    auto* browser = window().findChild<ScreenProjectBrowser*>();
    ASSERT_TRUE(browser);
    QMenu context;
    browser->buildMenu(&context, {window().project()});
    QMenu* newMenu = nullptr;
    for (QAction* action : context.actions()) {
        if (action->menu() && action->text() == "New")
            newMenu = action->menu();
    }
    ASSERT_TRUE(newMenu);
    const QStringList entries = texts(newMenu->actions());
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first(), "Folder");
    EXPECT_TRUE(entries.contains("Driver"));
    EXPECT_TRUE(find(&context, "Add"));

    {
        ScriptedPrompts prompts;
        prompts.text("Drivers").path(path("Drivers/Panel.c"));
        find(newMenu, "Folder")->trigger();
        find(newMenu, "Driver")->trigger();
        EXPECT_EQ(prompts.pending(), 0);
    }
    EXPECT_EQ(readAll(path("Drivers/Panel.c")), "/* Panel */.c");
    EXPECT_EQ(readAll(path("Drivers/Panel.h")), "/* Panel */.h");
    auto drivers = root()->findChild("Drivers").dynamicCast<ContainerObject>();
    ASSERT_TRUE(drivers);
    EXPECT_EQ(drivers->getChildren().size(), 2);
    EXPECT_TRUE(readAll(path("Demo.kro")).contains("Drivers/Panel.h"));
    qunsetenv("KRO30_TEMPLATES");

    // Tools > Generate Class ID and Edit > Find show their panels.
    DlgGenerateClassId* classId = window().generateClassIdPanel();
    ASSERT_TRUE(classId);
    EXPECT_FALSE(classId->isVisible());
    find(menu("Tools"), "Generate Class ID")->trigger();
    EXPECT_TRUE(classId->isVisible());
    classId->typeField()->setText("abc");
    classId->generateButton()->click();
    EXPECT_EQ(classId->valueField()->text(), "0x00017862");

    DlgFindReplace* findPanel = window().findReplacePanel();
    ASSERT_TRUE(findPanel);
    EXPECT_FALSE(findPanel->isVisible());
    find(menu("Edit"), "Find")->trigger();
    EXPECT_TRUE(findPanel->isVisible());
    EXPECT_FALSE(findPanel->replaceToggle()->isChecked());
    find(menu("Edit"), "Replace")->trigger();
    EXPECT_TRUE(findPanel->replaceToggle()->isChecked());
}

} // namespace
