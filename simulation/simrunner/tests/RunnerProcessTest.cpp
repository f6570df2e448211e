// The ways the runner process ends, each in a process of its own: the real
// program for connection loss, bad messages and the stop watchdog, and a
// forked test child for a stalled main thread.
#include "ProcessPriority.h"
#include "RunnerExitCode.h"
#include "RunnerFixture.h"
#include "TestHost.h"

#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Runs the real SimRunner against a test host.
class RunnerProcess : public ::testing::Test
{
protected:
    // May be called again in one test, but only after the previous process has ended, since both
    // use the same QProcess.
    void start(QStringList const& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KRO30_TINYCC"), QStringLiteral(SIMRUNNER_TINYCC_DIR));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(SIMRUNNER_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForStarted(30000));
        host.setRunnerPid(process.processId());
    }
    void connect()
    {
        start({host.serverName()});
        ASSERT_TRUE(host.waitConnected(30000));
        ASSERT_TRUE(host.waitForType(RunnerMessageType::EmulatorVersion));
    }
    // The exit code, or -1 when the runner did not end in time.
    int exitCode(int milliseconds = 30000)
    {
        // Waits through the host, so that the runner's last log lines are still received while it
        // ends.
        if (!host.waitUntil([&] { return process.state() == QProcess::NotRunning; }, milliseconds))
            return -1;
        // A crash or a signal gives -2, which keeps it apart from a timeout and from the runner's
        // own exit codes.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    // A failed ASSERT leaves a test early with the runner still alive, so it is killed here.
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    TestHost host;
    QProcess process;
};

TEST_F(RunnerProcess, WithoutAServerTheRunnerEndsAsDisconnected)
{
    start({});
    EXPECT_EQ(exitCode(), RunnerExitCode::ConnectionLost);
    start({QStringLiteral("no-such-server-name")});
    EXPECT_EQ(exitCode(), RunnerExitCode::ConnectionLost);
}

TEST_F(RunnerProcess, ClosingTheServerSideEndsTheRunnerEvenWhileItCompiles)
{
    connect();
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("big.c"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Keeps the compiler busy long enough for the connection to close in the middle of its work.
    // For i = 7 the line is "int f7(int x) { return x * 7 + (x > 3 ? x - 1 : x + 2); }".
    for (int i = 0; i < 200000; ++i)
        file.write(QByteArray("int f") + QByteArray::number(i) + "(int x) { return x * " + QByteArray::number(i)
            + " + (x > 3 ? x - 1 : x + 2); }\n");
    file.close();
    SimMessageWriter update(PortalMessageType::UpdateFile);
    host.send(update.string(path).finish());
    host.sendPlain(PortalMessageType::Build);
    // Closing before this status arrives would test an idle runner instead of a compiling one.
    ASSERT_TRUE(host.waitUntil([&] { return host.buildStatuses().contains(Building); }, 60000));
    host.closeConnection();
    EXPECT_EQ(exitCode(), RunnerExitCode::ConnectionLost);
    // A success here would mean the build had finished before the connection was closed.
    EXPECT_FALSE(host.buildStatuses().contains(BuildSucceeded));
}

TEST_F(RunnerProcess, LengthBreakingTheSizeRuleEndsTheRunner)
{
    connect();
    // Sent as raw bytes, because SimMessageWriter would build a well-formed message.
    host.send(QByteArray::fromHex("ffffffff00000001"));
    EXPECT_EQ(exitCode(), RunnerExitCode::BadMessage);
}

TEST_F(RunnerProcess, EndlessMainIsEndedByTheStopWatchdog)
{
    connect();
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("main.c"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The loop calls no hook and starts no emulator, so there is nothing through which it could be
    // stopped short of ending the process. The volatile variable keeps the compiler from assuming
    // the loop's condition.
    file.write("void LogMessage__KRO(const char *);\n"
               "int main(void) { volatile int spin = 1; LogMessage__KRO(\"spinning\"); while (spin) {} return 0; }\n");
    file.close();
    SimMessageWriter update(PortalMessageType::UpdateFile);
    host.send(update.string(path).finish());
    host.sendPlain(PortalMessageType::Build);
    ASSERT_TRUE(host.waitUntil([&] { return host.buildStatuses().contains(BuildSucceeded); }, 60000));
    host.sendPlain(PortalMessageType::Run);
    // Ensures that main is already running when Stop is sent.
    ASSERT_TRUE(host.waitUntil([&] { return host.hasLog(QStringLiteral("RUN"), QStringLiteral("spinning")); }, 60000));
    host.sendPlain(PortalMessageType::Stop);
    EXPECT_EQ(exitCode(60000), RunnerExitCode::StopWatchdog);
    EXPECT_TRUE(
        host.hasLog(QStringLiteral("WATCHDOG"), QStringLiteral("Timeout while waiting for emulator to stop (")));
    EXPECT_TRUE(host.hasLog(QStringLiteral("WATCHDOG"), QStringLiteral("), hard reset")));
}

// A runner whose main thread blocks for the given time, then serves events
// for eight seconds and leaves with code 0.
void blockMainThread(int milliseconds)
{
    TestHost host;
    // Built without Options, unlike in RunnerFixture, which switches the heartbeat off and only
    // records a termination.
    SimRunner runner(host.serverName());
    host.waitConnected(30000);
    // Sleeping keeps this thread from serving events, which is the stall the heartbeat has to
    // notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    host.waitUntil([] { return false; }, 8000);
    // _exit does not flush the stdio buffers and runs no destructors, so pending output is written
    // out first.
    std::fflush(stdout);
    ::_exit(0);
}

TEST(RunnerHeartbeat, StalledMainThreadEndsTheProcess)
{
    // In this style the child runs the test program anew instead of going on from a bare fork,
    // which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A runner that survived the 12 second stall would leave with code 0 and fail the test. With
    // the 1.5 seconds of the next test, it pins the limit between the two.
    EXPECT_EXIT(blockMainThread(12000), ::testing::ExitedWithCode(RunnerExitCode::MainThreadStalled), "");
}

TEST(RunnerHeartbeat, ShortStallIsSurvived)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(blockMainThread(1500), ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// Lowest priority on a larger machine, one processor on a small one.
void applyPriorityAndCheck()
{
    QString report;
    // Read before apply, which may cut the process down to one processor and so change the number.
    int const processors = ProcessPriority::usableProcessors();
    if (!ProcessPriority::apply(report))
        ::_exit(2); // refused: nothing to check here
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    // With 8 usable processors the nice value must be 19, the lowest priority; with 2 the affinity
    // mask must hold exactly one processor.
    bool const ok = processors > 2 ? getpriority(PRIO_PROCESS, 0) == 19 : CPU_COUNT(&set) == 1;
    ::_exit(ok ? 0 : 1);
}

TEST(RunnerPriority, TheRunnerKeepsOutOfTheDesignersWay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a child because the changed priority or affinity would otherwise stay with the test
    // process and slow the tests after it.
    EXPECT_EXIT(applyPriorityAndCheck(), ::testing::ExitedWithCode(0), "");
}

} // namespace
