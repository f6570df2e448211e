// Property edit to changed frame: a previewed library rectangle in the
// middle of an 800×480 page changes colour; the time runs from the edit to
// the first frame the designer receives whose pixels show the new colour
// (the setter travels to the runner, is applied between frames, the
// program draws, the emulator renders, the frame is read out of the
// runner's memory).
//
// A user's edit lands at any point of the frame period, so each edit waits a
// random time first (seeded, so that runs compare): an edit issued just
// after a frame arrived would measure only the favourable phase. The frame
// period is reported beside the latencies, since it bounds them.
#include "BenchApplication.h"
#include "LivePreview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <random>
#include <vector>

namespace {

QApplication& application()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return benchApplication<QApplication>("SimPortalEditLatencyBench");
}

// The longest wait before an edit: about two frame periods, so that every
// phase of the period is met alike.
constexpr int kMaxPhaseMilliseconds = 40;

void BM_PropertyEditToChangedFrame(benchmark::State& state)
{
    application();
    LivePreview live(800, 480, 0x000080);
    QString const problem = live.start();
    if (!problem.isEmpty() || !live.waitForColor(0x000080, 120000)) {
        state.SkipWithError("the preview did not start");
        return;
    }
    quint32 expected = 0;
    bool seen = false;
    QElapsedTimer sinceStart;
    sinceStart.start();
    std::vector<qint64> frameTimes;
    QObject::connect(
        live.portal.get(), &SimPortal::graphics, live.portal.get(), [&](QPixmap const& pixmap, bool changed, bool) {
            frameTimes.push_back(sinceStart.nsecsElapsed());
            if (changed && !seen
                && (pixmap.toImage().pixel(pixmap.width() / 2, pixmap.height() / 2) & 0xFFFFFF) == expected)
                seen = true;
        });
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> phase(0, kMaxPhaseMilliseconds);
    std::vector<double> latencies;
    quint32 color = 0x000080;
    for (auto _ : state) {
        // A timer of its own ends the wait: waking with the next frame would
        // favour the phase just after one.
        bool waited = false;
        QTimer::singleShot(phase(random), Qt::PreciseTimer, live.portal.get(), [&waited] { waited = true; });
        waitUntil([&] { return waited; }, 1000);
        color = color == 0x000080 ? 0x008000 : 0x000080;
        expected = color;
        seen = false;
        QElapsedTimer timer;
        timer.start();
        live.setColor(color);
        if (!waitUntil([&] { return seen; }, 30000)) {
            state.SkipWithError("no changed frame");
            return;
        }
        double const seconds = double(timer.nsecsElapsed()) / 1e9;
        latencies.push_back(seconds * 1000.0);
        state.SetIterationTime(seconds);
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies[std::min(latencies.size() - 1, size_t(q * double(latencies.size())))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = latencies.back();
    std::vector<double> intervals;
    for (size_t i = 1; i < frameTimes.size(); ++i)
        intervals.push_back(double(frameTimes[i] - frameTimes[i - 1]) / 1e6);
    if (!intervals.empty()) {
        std::sort(intervals.begin(), intervals.end());
        state.counters["frame_period_ms"] = intervals[intervals.size() / 2];
    }
}
BENCHMARK(BM_PropertyEditToChangedFrame)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace
