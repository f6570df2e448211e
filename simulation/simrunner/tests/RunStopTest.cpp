/*
 * Runs small C programs in a runner inside the test process and checks how they start, report and
 * stop. The program tests build a source, send Run, wait for a log line if the program must first
 * reach a certain point, then stop it and look at the host's logs and the runner's state. An empty
 * terminations list means the runner never asked to end the process. The last test builds nothing
 * and calls the emulator's log callback directly.
 */
#include "HostSymbols.h"
#include "RunnerFixture.h"

#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QElapsedTimer>

#include <thread>

namespace {

class RunnerRun : public RunnerFixture
{
protected:
    // Puts the hook declarations in front of the body, so the programs can call the hooks
    // undeclared. Each call overwrites the same prog/main.c, so a later build in one test replaces
    // the earlier program.
    void buildProgram(QByteArray const& body)
    {
        QString const path = writeFile(QStringLiteral("prog/main.c"), QByteArray(runnerHooksC) + body);
        ASSERT_EQ(buildFiles({path}), BuildSucceeded);
    }
    // Waits for the job thread after sending, so a test can check the runner's state right after
    // it.
    void stop()
    {
        host->sendPlain(PortalMessageType::Stop);
        drainJobs();
    }
};

TEST_F(RunnerRun, ExitCodesOfMain)
{
    struct Case
    {
        char const* body;
        char const* expected; // null: no RUN line
    };
    // The first body returns 9 if its arguments are not as expected, which would show up as an
    // exit code line; a return of 0 logs nothing. The third body must still build, because a
    // lacking main is reported only at the run.
    Case const cases[] = {
        {"int main(int argc, char **argv) { return argc == 1 && argv[1] == 0 && argv[0][0] == 'K' ? 0 : 9; }", nullptr},
        {"int main(void) { return 3; }", "Simulation main function exit code '3'"},
        {"int not_main(void) { return 0; }", "Symbol 'main' not found"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.body);
        // Lines left from the case before could satisfy or spoil this one's checks.
        host->messages.clear();
        buildProgram(c.body);
        host->sendPlain(PortalMessageType::Run);
        drainJobs();
        stop();
        if (c.expected)
            EXPECT_TRUE(waitForRunLog(QString::fromLatin1(c.expected)));
        else
            EXPECT_TRUE(host->logs().isEmpty());
    }
    EXPECT_TRUE(terminations.isEmpty());
}

TEST_F(RunnerRun, CooperativeProgramStopsAtOnce)
{
    // The program runs its own loop and leaves it when Vx_Main__Running__KRO turns false. Its wr
    // helper sends three address bytes, the first with the top bit set, then the value low byte
    // first: 0x302070 and 5 go out as B0 20 70, 05 00 00 00.
    buildProgram(R"(
static void wr(QB2XXEMU_Emulator *e, unsigned a, unsigned v) {
    QB2XXEMU_chipSelect(e, 1);
    QB2XXEMU_transfer(e, 0x80 | ((a >> 16) & 0x3F)); QB2XXEMU_transfer(e, a >> 8); QB2XXEMU_transfer(e, a);
    for (int i = 0; i < 4; ++i) QB2XXEMU_transfer(e, v >> (8 * i));
    QB2XXEMU_chipSelect(e, 0);
}
int main(void) {
    QB2XXEMU_EmulatorParameters p;
    QB2XXEMU_Emulator *e = 0;
    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &p, QB2XXEMU_MODE_QB215);
    p.flags = QB2XXEMU_FLAG_COPROCESSOR;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    if (!e) return 2;
    Vx_MainReady__KRO(e);
    wr(e, 0x302070, 5);
    LogMessage__KRO("running");
    while (Vx_Main__Running__KRO()) { Vx_Main__Update__KRO(); Vx_Sleep__KRO(1); }
    QB2XXEMU_destroy(e);
    return 0;
}
)");
    host->sendPlain(PortalMessageType::Run);
    ASSERT_TRUE(waitForRunLog(QStringLiteral("running")));
    QElapsedTimer timer;
    timer.start();
    stop();
    EXPECT_FALSE(host->hasLog(QStringLiteral("WATCHDOG"), QString()));
    EXPECT_EQ(runner->trackedEmulator.load(), nullptr);
    EXPECT_EQ(runner->mainThread, nullptr);
    EXPECT_TRUE(terminations.isEmpty());
}

TEST_F(RunnerRun, ProgramIgnoringTheRunningFlagIsStoppedByForce)
{
    // The loop asks only QB2XXEMU_isRunning and never Vx_Main__Running__KRO, so it ends only once
    // the emulator itself is stopped.
    buildProgram(R"(
static void mainLoop(QB2XXEMU_Emulator *e, void *context) {
    Vx_MainReady__KRO(e);
    LogMessage__KRO("inside");
    while (QB2XXEMU_isRunning(e)) Vx_Sleep__KRO(1);
}
int main(void) {
    QB2XXEMU_EmulatorParameters p;
    QB2XXEMU_Emulator *e = 0;
    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &p, QB2XXEMU_MODE_QB215);
    p.flags = QB2XXEMU_FLAG_COPROCESSOR;
    p.mainCallback = mainLoop;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    return 0;
}
)");
    host->sendPlain(PortalMessageType::Run);
    ASSERT_TRUE(waitForRunLog(QStringLiteral("inside")));
    stop();
    EXPECT_TRUE(host->waitUntil([&] {
        return host->hasLog(
            QStringLiteral("WATCHDOG"), QStringLiteral("Timeout while waiting for simulation to stop, forced stop"));
    }));
    // A hard reset would end the whole process; here stopping the emulator has to be enough.
    EXPECT_FALSE(host->hasLog(QStringLiteral("WATCHDOG"), QStringLiteral("hard reset")));
    EXPECT_EQ(runner->trackedEmulator.load(), nullptr);
    // The watchdog of that stop has nothing to do: the stop finished.
    host->waitUntil([] { return false; }, 3500);
    EXPECT_TRUE(terminations.isEmpty());
}

TEST_F(RunnerRun, SecondEmulatorAndWrongVersionAreReported)
{
    // c starts as a non-null pointer, so finding it null proves that the call with the wrong
    // version cleared it. Reporting a again after b was started and reported provokes the mismatch
    // line.
    buildProgram(R"(
int main(void) {
    QB2XXEMU_EmulatorParameters p;
    QB2XXEMU_Emulator *a = 0, *b = 0, *c = (QB2XXEMU_Emulator *)1;
    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &p, QB2XXEMU_MODE_QB215);
    p.flags = QB2XXEMU_FLAG_COPROCESSOR;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &a, &p);
    Vx_MainReady__KRO(a);
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &b, &p);
    Vx_MainReady__KRO(b);
    Vx_MainReady__KRO(a);
    QB2XXEMU_run(10, &c, &p);
    LogMessage__KRO(c == 0 ? "null on mismatch" : "not null");
    QB2XXEMU_destroy(b);
    QB2XXEMU_destroy(a);
    while (Vx_Main__Running__KRO()) Vx_Sleep__KRO(1);
    return 0;
}
)");
    host->sendPlain(PortalMessageType::Run);
    // The program logs this after the calls that provoke the other reports, so those are checked
    // without further waiting.
    EXPECT_TRUE(waitForRunLog(QStringLiteral("null on mismatch")));
    stop();
    EXPECT_TRUE(host->hasLog(
        QStringLiteral("RUN"), QStringLiteral("QB2XXEMU started more than once, stopping previous instance")));
    EXPECT_TRUE(host->hasLog(
        QStringLiteral("RUN"), QStringLiteral("Emulator reported by application does not match tracked emulator")));
    EXPECT_TRUE(host->hasLog(QStringLiteral("RUN"), QStringLiteral("QB2XXEMU API version mismatch")));
    EXPECT_TRUE(terminations.isEmpty());
}

TEST_F(RunnerRun, StandardOutputAndDataFolderFiles)
{
    writeFile(QStringLiteral("data/in.txt"), "42");
    writeFile(QStringLiteral("data-sibling/in.txt"), "13");
    SimMessageWriter path(PortalMessageType::DataPath);
    host->send(path.string(dir.filePath(QStringLiteral("data"))).finish());
    // Exit code 7 is the length of "out 42" with its line break, so it proves both the read from
    // the data folder and the working printf. An unread file would give "out 0" and 6. Opening the
    // sibling folder's file or creating new.txt gives 99.
    buildProgram(R"(
#include <stdio.h>
int main(void) {
    FILE *f = fopen("in.txt", "r");
    FILE *g = fopen("../data-sibling/in.txt", "r");
    FILE *h = fopen("new.txt", "w");
    int value = 0;
    if (f) { fscanf(f, "%d", &value); fclose(f); }
    if (g) fclose(g);
    if (h) fclose(h);
    int n = printf("out %d\n", value);
    if (g || h) return 99;
    return n;
}
)");
    host->sendPlain(PortalMessageType::Run);
    EXPECT_TRUE(waitForRunLog(QStringLiteral("Simulation main function exit code '7'")));
    stop();
}

} // namespace

namespace {

TEST_F(RunnerRun, EmulatorLogLinesByType)
{
    // Called on another thread while this one holds the simulation lock, as
    // a stop does: the callback must not wait for it.
    std::atomic<bool> done{false};
    {
        std::lock_guard<std::recursive_mutex> lock(runner->simulationMutex);
        // A second thread is needed because the mutex is recursive: this thread could lock it
        // again and would not notice a callback that waits for it.
        std::thread emulatorThread([&done] {
            HostSymbols::emulatorLog(nullptr, nullptr, QB2XXEMU_LOG_MESSAGE, "chatter");
            HostSymbols::emulatorLog(nullptr, nullptr, QB2XXEMU_LOG_WARNING, "odd <setting>");
            // The first of the five passes at once and the other four are only counted; the flush
            // then adds one summary line whose count includes the first.
            for (int i = 0; i < 5; ++i)
                HostSymbols::emulatorLog(nullptr, nullptr, QB2XXEMU_LOG_ERROR, "bad entry");
            HostSymbols::flushRepeatedEmulatorLines();
            done = true;
        });
        // Polls for about ten seconds instead of joining, so a blocked callback fails the test and
        // does not hang it.
        for (int i = 0; i < 10000 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(done.load());
        emulatorThread.detach(); // were it stuck on the lock, it would go on once the lock is free
    }
    // The detached thread writes to done, a local of this test, so it must finish before the test
    // goes on.
    host->waitUntil([&done] { return done.load(); });
    ASSERT_TRUE(waitForRunLog(QStringLiteral("bad entry (repeated 5 times in one frame)")));
    QList<TestHost::Log> const logs = host->logs();
    int errors = 0;
    bool warning = false;
    for (auto const& log : logs) {
        EXPECT_NE(log.text, QStringLiteral("chatter"));
        // The comparison is exact, so the summary line with its "(repeated 5 times" suffix does
        // not count and the sum stays 1.
        errors += log.type == 0 && log.text == QStringLiteral("bad entry");
        warning |= log.type == 1 && log.text == QStringLiteral("odd &lt;setting&gt;");
    }
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(warning);
}

} // namespace
