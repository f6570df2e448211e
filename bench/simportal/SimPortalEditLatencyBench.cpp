// Property edit to changed frame: a previewed library rectangle in the
// middle of an 800×480 page changes colour; the time runs from the edit to
// the first frame the designer receives whose pixels show the new colour
// (the setter travels to the runner, is applied between frames, the
// program draws, the emulator renders, the frame is read out of the
// runner's memory).
#include "BenchApplication.h"
#include "LivePreview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

QApplication& application()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return benchApplication<QApplication>("SimPortalEditLatencyBench");
}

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
    QObject::connect(
        live.portal.get(), &SimPortal::graphics, live.portal.get(), [&](QPixmap const& pixmap, bool changed, bool) {
            if (changed && !seen
                && (pixmap.toImage().pixel(pixmap.width() / 2, pixmap.height() / 2) & 0xFFFFFF) == expected)
                seen = true;
        });
    std::vector<double> latencies;
    quint32 color = 0x000080;
    for (auto _ : state) {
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
}
BENCHMARK(BM_PropertyEditToChangedFrame)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace
