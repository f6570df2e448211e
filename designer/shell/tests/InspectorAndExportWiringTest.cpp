/*
 * Checks that the main window connects the inspector dock, the project change and the export and
 * launch actions to the parts that serve them. Main.config is written before window() is called,
 * and the test emits the host's display list signal itself.
 */
#include "ShellFixture.h"

#include <Inspector.h>
#include <ScriptedPrompts.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QTreeWidget>

#include <vector>

namespace {

using InspectorAndExportWiringTest = ShellFixture;

// Searches the window's whole object tree, so it does not matter which menu holds the action; the
// first exact match wins.
QAction* actionNamed(QWidget& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST_F(InspectorAndExportWiringTest, InspectorDockFollowsMainConfigAndTheHostsLists)
{
    writeSettings("Main.config", "<M><EnableInspector>0</EnableInspector></M>");
    EXPECT_EQ(window().inspector(), nullptr);
    auto* label = qobject_cast<QLabel*>(window().findChild<QDockWidget*>("InspectorDock")->widget());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Inspector not enabled"));
    // Dropping the window makes the next window() call build a new one, which then follows the
    // changed Main.config.
    m_Window.reset();

    writeSettings("Main.config", "<M><EnableInspector>1</EnableInspector></M>");
    Inspector* inspector = window().inspector();
    ASSERT_TRUE(inspector);
    EXPECT_EQ(window().findChild<QDockWidget*>("InspectorDock")->widget(), inspector);
    // The signal passes a bare pointer without a length, so the buffer has the full ListWords
    // size.
    std::vector<quint32> words(Inspector::ListWords, 0);
    // The top byte is 4 and the low 24 bits are the colour: 0xFF0000 is read as red 255, green 0,
    // blue 0.
    words[0] = (4u << 24) | 0xFF0000u;
    emit m_Host->displayList(0x815, words.data());
    auto* tree = inspector->findChild<QTreeWidget*>("inspectorTree");
    EXPECT_EQ(tree->topLevelItem(0)->text(2), QStringLiteral("DRAW_RGB(red=255, green=0, blue=0)"));

    // A project change empties the list.
    QFile project(path("Demo.kro"));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.close();
    window().openProject(path("Demo.kro"));
    // Row 0 stays in the tree but its word, 0x04FF0000 before, is shown as zero again.
    EXPECT_EQ(tree->topLevelItem(0)->text(1), QStringLiteral("0x00000000"));
}

TEST_F(InspectorAndExportWiringTest, ExportAndLaunchActionsReachTheirComponents)
{
    // A toolchain set up on the machine running the test could otherwise change the last message.
    qunsetenv("VX50X_TOOLCHAIN");
    ScriptedPrompts prompts;
    window();
    for (const char* text : {"Export as Eclipse Project", "Export as MSVC Project", "Launch Eclipse"}) {
        QAction* action = actionNamed(window(), QLatin1String(text));
        ASSERT_TRUE(action) << text;
        action->trigger();
    }
    QStringList asked;
    for (const PromptRequest& request : prompts.asked())
        asked << request.text;
    EXPECT_EQ(
        asked, (QStringList{"No project loaded", "No project loaded", "VX5XX Toolchain was not found on this system"}));
}
