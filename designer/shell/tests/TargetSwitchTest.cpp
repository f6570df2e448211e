/*
 * Checks what follows when the user changes the build target or the toolchain in the window's two
 * selectors. Each test opens the demo project first, which also brings the window and its FakeHost
 * into being, then changes a selector, the project or the host's state. The results are read in
 * three places: the project's undo stack and per-target properties, the contents of the selectors,
 * and the definitions that reached the host. Build results are emitted by hand, as no runner takes
 * part.
 */
#include "ProjectFixture.h"

#include <SourceManager.h>
#include <TargetSwitcher.h>

#include <QComboBox>
#include <QDialog>

namespace {

class TargetSwitchTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // Replaces the file of the base fixture before openDemo() asks for the window. "gcc" is
        // meant for every target, "arm" and "vx" for one each, so QB215 Generic offers arm and
        // gcc, and VX111 Generic offers gcc and vx. Each toolchain has a definition of its own, so
        // the host's list tells which one is in force.
        writeSettings("Toolchain.config",
            "<T><Toolchain Name=\"gcc\"><Definition>LINUX</Definition></Toolchain>"
            "<Toolchain Name=\"arm\"><Definition>ARM</Definition></Toolchain>"
            "<Toolchain Name=\"vx\"><Definition>VX</Definition></Toolchain>"
            "<ToolchainTarget><Toolchain Name=\"gcc\"><IncludeTarget Name=\"*\"/></Toolchain>"
            "<Toolchain Name=\"arm\"><IncludeTarget Name=\"QB215 Generic\"/></Toolchain>"
            "<Toolchain Name=\"vx\"><IncludeTarget Name=\"VX111 Generic\"/></Toolchain></ToolchainTarget></T>");
    }

    void openDemo()
    {
        // Opened without targets, the project gets the two generic ones.
        const QString project = writeProject("Demo.kro", {"Default"});
        window().openProject(project);
        ASSERT_TRUE(root());
        // Lets the tests count undo steps from zero, whatever opening the project recorded.
        root()->getUndoStack()->clear();
    }

    // Both selectors are found by object name; renaming one in the window makes this return null.
    QComboBox* targets() { return window().findChild<QComboBox*>("BuildTargetCombo"); }
    QComboBox* toolchains() { return window().findChild<QComboBox*>("ToolchainCombo"); }
    QStringList entries(QComboBox* combo)
    {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list.append(combo->itemText(i));
        return list;
    }
};

TEST_F(TargetSwitchTest, AToolchainChoiceIsOneUndoStepOfTheCurrentTarget)
{
    openDemo();
    QUndoStack* stack = root()->getUndoStack();
    EXPECT_EQ(entries(toolchains()), (QStringList{"arm", "gcc"}));
    // Has to differ from the entry already selected, since a combo box reports no change when the
    // same entry is set again.
    toolchains()->setCurrentText("gcc");
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Switch toolchain");
    EXPECT_TRUE(root()->isPropertyTarget("_toolchain"));
    // The choice is stored under the target's name, which is what lets each target keep a
    // different toolchain.
    EXPECT_EQ(root()->getPropertyTarget("_toolchain", "QB215 Generic").toString(), "gcc");
    EXPECT_EQ(m_Host->toolchainDefinitions, QStringList{"LINUX"});

    toolchains()->setCurrentText("arm");
    ASSERT_EQ(stack->count(), 2);
    EXPECT_EQ(m_Host->toolchainDefinitions, QStringList{"ARM"});
    // Undoing moves the position in the stack and keeps the step for a redo, so the count stays at
    // 2.
    stack->undo();
    EXPECT_EQ(toolchains()->currentText(), "gcc") << "the selector follows the undo";
    EXPECT_EQ(m_Host->toolchainDefinitions, QStringList{"LINUX"});
    EXPECT_EQ(stack->count(), 2) << "following records nothing";
}

TEST_F(TargetSwitchTest, ATargetSwitchRecordsNothingAndShowsTheTargetsToolchain)
{
    openDemo();
    QUndoStack* stack = root()->getUndoStack();
    toolchains()->setCurrentText("gcc");
    ASSERT_EQ(stack->count(), 1);

    targets()->setCurrentText("VX111 Generic");
    EXPECT_EQ(window().project()->getProperty("_target").toString(), "VX111 Generic");
    EXPECT_EQ(entries(toolchains()), (QStringList{"gcc", "vx"}));
    EXPECT_EQ(stack->count(), 1) << "no step for the refill";
    EXPECT_EQ(root()->getPropertyTarget("_toolchain", "QB215 Generic").toString(), "gcc")
        << "the previous target keeps its own toolchain";
    EXPECT_FALSE(window().targetSwitcher()->waitBox()) << "no runner, so no build to wait for";

    targets()->setCurrentText("QB215 Generic");
    // The first entry of this target is arm; seeing gcc shows that the stored choice was read back
    // after the selector had been refilled for the other target.
    EXPECT_EQ(toolchains()->currentText(), "gcc");
    EXPECT_EQ(m_Host->toolchainDefinitions, QStringList{"LINUX"});
    EXPECT_EQ(window().sourceManager()->currentTarget(), "QB215 Generic");
}

TEST_F(TargetSwitchTest, TheWaitBoxClosesAfterTheBuildOrItsTimeOut)
{
    openDemo();
    // Set before the switch, because the box appears only when a runner is connected; the test
    // above switches without one and gets none.
    m_Host->connected = true;
    targets()->setCurrentText("VX111 Generic");
    // Guards the dialog itself, which can outlive its role as the switcher's wait box by a moment.
    QPointer<QDialog> box = window().targetSwitcher()->waitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "Please Wait");
    EXPECT_TRUE(box->isModal());
    emit m_Host->buildStatus(0);
    EXPECT_TRUE(window().targetSwitcher()->waitBox()) << "a result before the build began is not the build";
    // Status 1 marks the begin of the build, and only after it does status 2 close the box; the 0
    // sent earlier leaves it open.
    emit m_Host->buildStatus(1);
    emit m_Host->buildStatus(2);
    EXPECT_FALSE(window().targetSwitcher()->waitBox());
    // The switcher lets go of the box at once, but the dialog object goes away later, so the event
    // loop has to run.
    EXPECT_TRUE(waitFor([&] { return box.isNull(); }));

    // Set before the second switch, which starts a new wait. No build status is emitted this time,
    // so only the 50 ms limit can close the box.
    window().targetSwitcher()->setWaitTimeout(50);
    targets()->setCurrentText("QB215 Generic");
    ASSERT_TRUE(window().targetSwitcher()->waitBox());
    EXPECT_TRUE(waitFor([&] { return !window().targetSwitcher()->waitBox(); }));
}

TEST_F(TargetSwitchTest, TheSimulationGetsTheCurrentTargetsDefinitions)
{
    openDemo();
    EXPECT_EQ(m_Host->projectDefinitions, QStringList{"QB215_GENERIC"}) << "at once when the project opens";
    root()->setPropertyTarget("definitions", QVariantList{"QB215_GENERIC", "FAST=(1)", "SLOW=(10)"}, "QB215 Generic");
    // A value of exactly "(1)" is dropped and leaves the bare name, so "FAST=(1)" arrives as
    // "FAST". "SLOW=(10)" begins with the same characters after the "=" up to the 1 but stays
    // whole. Setting the property is enough for the host to get the new list.
    EXPECT_EQ(m_Host->projectDefinitions, (QStringList{"QB215_GENERIC", "FAST", "SLOW=(10)"}));
    targets()->setCurrentText("VX111 Generic");
    // The definitions set for QB215 Generic must not leak into the other target's list.
    EXPECT_EQ(m_Host->projectDefinitions, QStringList{"VX111_GENERIC"});

    // Closing the project has to clear the host's definitions too, or the simulation would keep
    // those of the last target. The target selector falls back to a single disabled entry.
    window().setProject({});
    EXPECT_TRUE(m_Host->projectDefinitions.isEmpty());
    EXPECT_EQ(entries(targets()), QStringList{"Default"});
    EXPECT_FALSE(targets()->isEnabled());
}

} // namespace
