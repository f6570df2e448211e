/*
 * Tests how the main window names, writes and reads back the local state file beside a project,
 * which holds the programmer, toolchain, build target and opened files. A new choice in the
 * programmer combo is saved after a delay, while flushLocalState(), opening another project and
 * closing the window write it at once. Most tests change the combo and then look at the file on
 * disk, or replace the file and load it again.
 */
#include "ShellFixture.h"

#include <QComboBox>
#include <QFileInfo>

namespace {

// Sets USERNAME to ann for each test and puts the old value back afterwards, so that names like
// Demo.ann.local do not depend on who runs the tests.
class LocalStateTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        m_OldUser = qgetenv("USERNAME");
        // qgetenv() gives an empty array for an unset and for an empty variable alike, so whether
        // it was set is kept apart. Both must be read before the variable is overwritten.
        m_HadUser = qEnvironmentVariableIsSet("USERNAME");
        qputenv("USERNAME", "ann");
    }

    void TearDown() override
    {
        if (m_HadUser)
            qputenv("USERNAME", m_OldUser);
        else
            qunsetenv("USERNAME");
        ShellFixture::TearDown();
    }

    // Creates an empty project file and returns its path; the temporary QFile closes it at the end
    // of the statement.
    QString project(const QString& name)
    {
        const QString file = path(name);
        QFile(file).open(QIODevice::WriteOnly);
        return file;
    }

    // Looks the combo up in the current window; index 0 stands for P1 and index 1 for P2.
    QComboBox* programmer() { return window().findChild<QComboBox*>("ProgrammerCombo"); }

    QByteArray m_OldUser;
    bool m_HadUser = false;
};

TEST_F(LocalStateTest, FileNames)
{
    EXPECT_EQ(MainWindow::localStateFileName("/p/Demo.kro"), "/p/Demo.ann.local");
    // The user name replaces the last suffix alone, so the dot inside My.Demo stays.
    EXPECT_EQ(MainWindow::localStateFileName("/p/My.Demo.kro"), "/p/My.Demo.ann.local");
    qunsetenv("USERNAME");
    // Unset and empty differ: without the variable .local is added to the full file name, while an
    // empty one leaves nothing between the two dots.
    EXPECT_EQ(MainWindow::localStateFileName("/p/Demo.kro"), "/p/Demo.kro.local");
    qputenv("USERNAME", "");
    EXPECT_EQ(MainWindow::localStateFileName("/p/Demo.kro"), "/p/Demo..local");
}

TEST_F(LocalStateTest, SaveAndLoadRoundTrip)
{
    const QString demo = project("Demo.kro");
    window().openProject(demo);
    EXPECT_TRUE(window().noOpenedFilesRecorded());
    programmer()->setCurrentIndex(1);
    // Writes the pending change now, so the file can be read without waiting for the delay.
    window().flushLocalState();
    QFile file(MainWindow::localStateFileName(demo));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<!DOCTYPE LocalState>")) << text.constData();
    EXPECT_TRUE(text.contains("<Programmer>P2</Programmer>"));
    EXPECT_TRUE(text.contains("<Toolchain>gcc</Toolchain>"));
    EXPECT_TRUE(text.contains("<BuildTarget>Default</BuildTarget>"));

    QFile written(MainWindow::localStateFileName(demo));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(
        "<!DOCTYPE LocalState>\n<LocalState><OpenedProjectFiles><Uuid>{00000000-0000-0000-0000-000000000002}</Uuid>"
        "<Uuid>{00000000-0000-0000-0000-000000000001}</Uuid></OpenedProjectFiles>"
        "<UserOptions><Toolchain>clang</Toolchain></UserOptions></LocalState>");
    // Closed before loading, so that the load finds the complete text on disk.
    written.close();
    window().loadLocalState(demo);
    EXPECT_EQ(window().openedFiles().size(), 2);
    EXPECT_FALSE(window().noOpenedFilesRecorded());
    EXPECT_EQ(window().localToolchain(), "clang");
    // The loaded file lists opened files but has no Programmer, so the P2 chosen earlier is
    // dropped and not kept.
    EXPECT_TRUE(window().localProgrammer().isNull());
}

TEST_F(LocalStateTest, MissingOpenedFilesKeepsTheSelections)
{
    const QString demo = project("Demo.kro");
    window().openProject(demo);
    programmer()->setCurrentIndex(1);
    window().flushLocalState();
    ASSERT_EQ(window().localProgrammer(), "P2");
    QFile written(MainWindow::localStateFileName(demo));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("<LocalState><UserOptions><Programmer>P9</Programmer></UserOptions></LocalState>");
    written.close();
    window().loadLocalState(demo);
    // This file has no OpenedProjectFiles element, so its P9 is ignored and the earlier selection
    // stays.
    EXPECT_EQ(window().localProgrammer(), "P2");
    EXPECT_TRUE(window().openedFiles().isEmpty());
    EXPECT_TRUE(window().noOpenedFilesRecorded());
}

TEST_F(LocalStateTest, ABurstOfChangesIsWrittenOnceAfterTheLast)
{
    const QString demo = project("Demo.kro");
    window().openProject(demo);
    const QString state = MainWindow::localStateFileName(demo);
    programmer()->setCurrentIndex(1);
    programmer()->setCurrentIndex(0);
    // No events are processed between the changes and this check, so a delayed save has had no
    // chance to run.
    EXPECT_FALSE(QFileInfo::exists(state)) << "nothing is written at once";
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(state); }));
    QFile file(state);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // P1 belongs to the last change, index 0; the P2 in between is not what ends up in the file.
    EXPECT_TRUE(file.readAll().contains("<Programmer>P1</Programmer>"));
}

TEST_F(LocalStateTest, PendingStateIsWrittenOnCloseAndBeforeASwitch)
{
    const QString a = project("A.kro");
    const QString b = project("B.kro");
    window().openProject(a);
    programmer()->setCurrentIndex(1);
    window().openProject(b);
    EXPECT_TRUE(QFileInfo::exists(MainWindow::localStateFileName(a))) << "flushed before the switch";
    EXPECT_FALSE(QFileInfo::exists(MainWindow::localStateFileName(b))) << "A's pending save never lands in B's file";
    QCoreApplication::processEvents();

    programmer()->setCurrentIndex(0);
    // Nothing waits for the delay after the last change, so closing has to write B's file itself.
    window().close();
    EXPECT_TRUE(QFileInfo::exists(MainWindow::localStateFileName(b))) << "flushed on close";
}

} // namespace
