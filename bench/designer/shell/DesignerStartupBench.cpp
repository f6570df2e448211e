// Start-up of the designer: from starting the process to the first paint of
// its main window (goal: under 1 s). Run it under an X server so the paint
// is a real one:
//   xvfb-run -a -s "-screen 0 1400x900x24" build/bench/DesignerStartupBench
// Without DISPLAY it falls back to the offscreen platform. The simulation
// runner starts in the background during start-up; the counter runner_ms is
// the mean time from process start until the runner has connected and its
// emulator version is in the title (not part of the goal).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void BM_DesignerStartToFirstPaint(benchmark::State& state)
{
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("LOOMWRIGHT_UNATTENDED", "1");
    double runnerSeconds = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        process.setReadChannel(QProcess::StandardError);
        process.start(LOOMWRIGHT_DESIGNER, QStringList());
        QByteArray log;
        bool painted = false;
        while (!painted && process.waitForReadyRead(30000)) {
            log += process.readAllStandardError();
            painted = log.contains("Main window painted");
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.PauseTiming();
        bool runnerReady = log.contains("Window title: ");
        while (!runnerReady && process.waitForReadyRead(30000)) {
            log += process.readAllStandardError();
            runnerReady = log.contains("Window title: ");
        }
        runnerSeconds += timer.nsecsElapsed() / 1e9;
        // Ended as a session would end it, so its runner ends too.
        process.terminate();
        if (!process.waitForFinished(30000))
            process.kill();
        process.waitForFinished(30000);
        state.ResumeTiming();
        if (!runnerReady) {
            state.SkipWithError("the runner did not report its emulator version");
            break;
        }
        if (!painted) {
            state.SkipWithError("the designer did not paint its window");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["runner_ms"] = benchmark::Counter(runnerSeconds * 1000, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_DesignerStartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
