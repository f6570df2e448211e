// The runner process: restarts with back-off, a missing program, its
// output, and its end with the host link.
#include "PortalTestKit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

namespace {

// SIMPORTAL_STUB belongs to the whole process and is inherited by the runners started from it, so
// it is cleared on both sides of a test. TearDown also runs after a failed ASSERT, which keeps one
// test's mode out of the next.
class RunnerLifetime : public ::testing::Test
{
protected:
    void SetUp() override { qunsetenv("SIMPORTAL_STUB"); }
    void TearDown() override { qunsetenv("SIMPORTAL_STUB"); }
};

// The policy sets a first delay of 50 ms, a ceiling of 200 ms and 4000 ms as a healthy run.
// Doubling gives 50, 100 and 200, and the ceiling then holds the fourth and fifth delays at 200.
TEST_F(RunnerLifetime, DyingRunnerIsRestartedWithGrowingDelaysResetAfterAHealthyRun)
{
    qputenv("SIMPORTAL_STUB", "exit:4");
    TestPortal portal;
    portal.setRestartPolicy({50, 200, 4000});
    PortalRecorder recorder(&portal);
    portal.start();
    ASSERT_TRUE(waitUntil([&] { return recorder.restartDelays().size() >= 5; }, 60000));
    EXPECT_EQ(recorder.restartDelays().mid(0, 5), (QList<int>{50, 100, 200, 200, 200}));
    for (auto const& log : recorder.logs) {
        SCOPED_TRACE(qPrintable(log.message));
        EXPECT_EQ(log.group, QStringLiteral("SimRunner"));
        EXPECT_TRUE(log.message.contains(QStringLiteral("exit code 4 (main thread stalled)")));
    }

    // A runner that lives long enough resets the sequence: its end restarts
    // at once, and the next quick death waits the first delay again.
    qunsetenv("SIMPORTAL_STUB");
    ASSERT_TRUE(waitUntil([&] { return portal.runnerPid() > 0; }, 60000));
    qint64 const healthy = portal.runnerPid();
    // 4500 ms is past the 4000 ms healthy limit, and the unchanged pid below shows that one runner
    // lived through all of it.
    waitUntil([] { return false; }, 4500);
    ASSERT_EQ(portal.runnerPid(), healthy);
    // Set before the kill, because the runner started in the dead one's place takes its mode from
    // the environment it inherits.
    qputenv("SIMPORTAL_STUB", "exit:5");
    int const before = recorder.restartDelays().size();
    ::kill(pid_t(healthy), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return recorder.restartDelays().size() >= before + 2; }, 60000));
    EXPECT_EQ(recorder.restartDelays().mid(before, 2), (QList<int>{0, 50}));
    EXPECT_TRUE(recorder.hasLog(QStringLiteral("crashed (signal 9)")));
    EXPECT_TRUE(recorder.hasLog(QStringLiteral("exit code 5 (stop did not finish)")));
}

TEST_F(RunnerLifetime, HardResetKillsAndRestartsAtOnce)
{
    TestPortal portal;
    PortalRecorder recorder(&portal);
    portal.start();
    ASSERT_TRUE(waitUntil([&] { return portal.runnerPid() > 0; }));
    qint64 const first = portal.runnerPid();
    portal.hardReset();
    // The pid must be both non-zero and different, since zero stands for no runner and may show
    // between the two.
    ASSERT_TRUE(waitUntil([&] { return portal.runnerPid() > 0 && portal.runnerPid() != first; }));
    EXPECT_EQ(recorder.restartDelays(), QList<int>{0});
    // An end the portal caused is logged as killed; the test above, which sends the same signal
    // itself, expects crashed.
    EXPECT_TRUE(recorder.hasLog(QStringLiteral("killed (signal 9)")));
}

TEST_F(RunnerLifetime, MissingRunnerProgramIsReportedOnceAndNotRetried)
{
    TestPortal portal;
    portal.program = QStringLiteral("/nonexistent/folder/SimRunner");
    PortalRecorder recorder(&portal);
    portal.start();
    ASSERT_TRUE(waitUntil([&] { return recorder.hasLog(QStringLiteral("Unable to start the simulation runner")); }));
    // A retry would need time to show, so the test serves events for a second before it counts the
    // logs.
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(recorder.logs.size(), 1);
    EXPECT_EQ(recorder.logs[0].group, QStringLiteral("SimPortal"));
    EXPECT_TRUE(recorder.logs[0].message.contains(QStringLiteral("/nonexistent/folder/SimRunner")));
    EXPECT_EQ(portal.runnerPid(), 0);
    // The operations still store state.
    portal.setDataPath(QStringLiteral("/d"));
    portal.setRunState(SimPortal::Running);
    EXPECT_EQ(portal.getRunState(), SimPortal::Running);
}

// Runs a tiny program in the real runner. The program's 3 appears in the RUN message, while the
// runner process itself ends with 7, so the two causes stay apart.
TEST_F(RunnerLifetime, AProgramsOwnExitIsReportedAsTheProgramsStatus)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("main.c"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 3 is also the code the runner ends with when it loses its connection.
    file.write("#include <stdlib.h>\nint main(void) { exit(3); }\n");
    // Closing writes out QFile's buffer, so the runner finds the whole program on disk.
    file.close();
    qputenv("KRO30_TINYCC", SIMRUNNER_TINYCC_DIR);
    TestPortal portal;
    portal.program = QStringLiteral(SIMRUNNER_PROGRAM);
    portal.acceptSelf = false;
    portal.setRestartPolicy({60000, 60000, 60000}); // one run is enough
    PortalRecorder recorder(&portal);
    portal.updateSourceFiles({path}, {});
    portal.setRunState(SimPortal::Running);
    portal.start();
    ASSERT_TRUE(waitUntil([&] { return !recorder.restartDelays().isEmpty(); }, 60000));
    QStringList lines;
    for (auto const& log : recorder.logs)
        if (log.group == QStringLiteral("RUN") || log.group == QStringLiteral("SimRunner"))
            lines << log.group + QStringLiteral(": ") + log.message;
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(),
        "RUN: Simulation program called exit with exit code '3'; the runner restarts\n"
        "SimRunner: Simulation runner ended with exit code 7 (the simulated program called exit), "
        "restarting in 60000 ms");
}

TEST_F(RunnerLifetime, RunnerOutputIsForwardedWithoutCarriageReturns)
{
    // The stub waits after printing, so it does not end and get restarted to print the text a
    // second time, which would upset the exact comparison.
    qputenv("SIMPORTAL_STUB", "print:one\r\ntwo\r\n");
    TestPortal portal;
    PortalRecorder recorder(&portal);
    portal.start();
    ASSERT_TRUE(waitUntil([&] { return recorder.out.contains(QStringLiteral("two")); }));
    EXPECT_EQ(recorder.out, QStringLiteral("one\ntwo\n"));
}

TEST_F(RunnerLifetime, RunnerEndsWithTheHostLinkAndComesFromTheDesignersFolder)
{
    qint64 pid = 0;
    {
        TestPortal portal;
        portal.start();
        ASSERT_TRUE(waitUntil([&] { return portal.runnerPid() > 0; }));
        pid = portal.runnerPid();
        // Signal 0 delivers nothing and only asks whether the process exists. A dead but unreaped
        // child still counts as existing, so the check after the block also needs the portal's
        // destructor to have reaped it.
        ASSERT_EQ(::kill(pid_t(pid), 0), 0);
        // The real program path: next to the designer's own program file.
        QString const path = portal.defaultProcessPath();
        EXPECT_TRUE(QFileInfo(path).isAbsolute());
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("SimRunner"));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QCoreApplication::applicationDirPath());
    }
    // Killed and reaped.
    EXPECT_NE(::kill(pid_t(pid), 0), 0);
}

} // namespace
