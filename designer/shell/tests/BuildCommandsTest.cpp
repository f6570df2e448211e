// The Build menu's commands reach the toolchain build: the Build output view,
// the locked toolbar and menu while it runs, the status and Browse to
// Executable.
#include "ShellFixture.h"
#include "UrlRecorder.h"

#include <ProjectBuilder.h>
#include <ScriptedPrompts.h>

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

// Both tests write the "sh" toolchain first, open Demo.kro and trigger Build menu entries by their
// text. A build goes on after trigger() returns, so they wait on isBuilding() before they read the
// output or the prompts.
class BuildCommandsTest : public ShellFixture
{
protected:
    // Compares the whole text, so a test must spell an entry exactly as the menu does; with no
    // match the result is nullptr, which the tests would then trigger.
    QAction* action(const QString& text)
    {
        for (QAction* entry : menu(QStringLiteral("Build"))->actions()) {
            if (entry->text() == text)
                return entry;
        }
        return nullptr;
    }
    QTextEdit* buildView() { return window().findChild<QTextEdit*>(QStringLiteral("buildOutput")); }

    // A toolchain "sh" whose linker is a script that says what it linked;
    // the script's path.
    QString writeShellToolchain()
    {
        const QString tool = path(QStringLiteral("link.sh"));
        QFile file(tool);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // LinkerCommand passes -o as $1 and the output path as $2, so the echoed line shows what
        // $(OutputFile) was replaced with. The script creates no binary.
        file.write("#!/bin/sh\necho \"linked $2\"\n");
        file.close();
        // Without the owner's execute bit the script could not be started as a program.
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeSettings("Toolchain.config",
            "<T><Toolchain Name=\"sh\"><LinkerCommand>" + tool.toUtf8()
                + " -o $(OutputFile)</LinkerCommand></Toolchain></T>");
        return tool;
    }
};

TEST_F(BuildCommandsTest, BuildExecutableRunsTheToolchainAndBrowseOpensItsBinFolder)
{
    const QString tool = writeShellToolchain();
    UrlRecorder opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    ScriptedPrompts prompts;

    window().openProject(path(QStringLiteral("Demo.kro")));
    action(QStringLiteral("Browse to Executable"))->trigger();
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("No executable available, build the project first"));

    QList<bool> menuEnabledWhileBuilding;
    // Two values are noted per signal: the building flag, then whether the menu is enabled at that
    // moment. The start gives true, false and the end gives false, true, so the menu must already
    // be locked or unlocked when this slot runs.
    QObject::connect(&window(), &MainWindow::buildStatusChanged, [&](bool building) {
        menuEnabledWhileBuilding.append(building);
        menuEnabledWhileBuilding.append(menu(QStringLiteral("Build"))->isEnabled());
    });
    action(QStringLiteral("Build Executable"))->trigger();
    EXPECT_TRUE(window().isBuilding());
    ASSERT_TRUE(waitFor([&] { return !window().isBuilding(); }, 60000));
    EXPECT_EQ(menuEnabledWhileBuilding, (QList<bool>{true, false, false, true}));

    const QString bin = path(QStringLiteral("Build/Default/sh/Bin/"));
    ASSERT_NE(buildView(), nullptr);
    // The view holds the expanded command line, the "Linking ..." step, the script's own echo and
    // the closing "Ready", in that order.
    EXPECT_EQ(buildView()->toPlainText(),
        tool + QStringLiteral(" -o ") + bin + QStringLiteral("Demo\nLinking ...\nlinked ") + bin
            + QStringLiteral("Demo\nReady"));
    for (QComboBox* combo : window().findChildren<QComboBox*>()) {
        if (combo->count() == 2 && combo->itemText(1) == QLatin1String("Build")) {
            EXPECT_EQ(combo->currentIndex(), 1);
        }
    }
    EXPECT_EQ(window().statusBar()->currentMessage(), QStringLiteral("Ready"));
    // The finished build has opened the Bin folder by itself; the Browse command below therefore
    // brings the count to two.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(bin)});

    action(QStringLiteral("Browse to Executable"))->trigger();
    // Still the one question from before the build: Browse now opens the folder and asks nothing.
    EXPECT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls.last(), QUrl::fromLocalFile(bin));
    // The handler is a local object, so it has to be unregistered before it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST_F(BuildCommandsTest, WithoutADesktopProgramToOpenItTheBuildSaysWhereItsFolderIs)
{
    writeShellToolchain();
    // No URL handler: the headless platform has no program to open a folder.
    ScriptedPrompts prompts;
    window().openProject(path(QStringLiteral("Demo.kro")));
    action(QStringLiteral("Build Executable"))->trigger();
    ASSERT_TRUE(waitFor([&] { return !window().isBuilding(); }, 60000));
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_TRUE(prompts.asked()[0].text.contains(path(QStringLiteral("Build/Default/sh/Bin/"))))
        << prompts.asked()[0].text.toStdString();
}
