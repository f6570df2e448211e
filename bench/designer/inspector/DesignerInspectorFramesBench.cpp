// The inspector receives every live frame on the GUI thread; at 60 frames a
// second a frame must cost well under a millisecond when few words change.
#include <DisplayListDecoder.h>
#include <Inspector.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A page-like list of `length` words (colours, rectangles, vertices).
std::vector<quint32> pageList(int length, quint32 seed)
{
    std::vector<quint32> words(Inspector::ListWords, 0);
    for (int i = 0; i < length; ++i) {
        switch (i % 4) {
        case 0:
            words[size_t(i)] = (4u << 24) | ((seed * 2654435761u + quint32(i)) & 0xFFFFFF);
            break;
        case 1:
            words[size_t(i)] = (31u << 24) | 9u;
            break;
        case 2:
            words[size_t(i)] = 0x40000000u | (quint32(i) << 15) | quint32(i);
            break;
        default:
            words[size_t(i)] = 0x80000000u | (quint32(i & 0x1FF) << 21) | (quint32(i & 0x1FF) << 12);
            break;
        }
    }
    return words;
}

// Frames alternate between two lists that differ in every fourth word of
// the first `length` words.
void BM_LiveFrames(benchmark::State& state)
{
    Inspector inspector;
    const int length = int(state.range(0));
    const std::vector<quint32> a = pageList(length, 1);
    const std::vector<quint32> b = pageList(length, 2);
    bool flip = false;
    for (auto _ : state) {
        inspector.updateDisplayList(0x815, (flip ? a : b).data());
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveFrames)->Arg(64)->Arg(512)->Arg(2047);

void BM_IdenticalFrames(benchmark::State& state)
{
    Inspector inspector;
    const std::vector<quint32> a = pageList(2047, 1);
    inspector.updateDisplayList(0x815, a.data());
    for (auto _ : state)
        inspector.updateDisplayList(0x815, a.data());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdenticalFrames);

// The text of one word alone, over a page's mix of words.
void BM_DecodeWord(benchmark::State& state)
{
    const std::vector<quint32> a = pageList(2047, 1);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DisplayListDecoder::toString(DisplayListDecoder::ThirdGeneration, a[i]));
        i = (i + 1) % 2047;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeWord);

// Recording with a full ring: every frame drops the oldest.
void BM_RecordingAtItsLimit(benchmark::State& state)
{
    Inspector inspector;
    inspector.setRecordingLimit(int(Inspector::DefaultRecordingLimit));
    const std::vector<quint32> a = pageList(512, 1);
    const std::vector<quint32> b = pageList(512, 2);
    inspector.findChild<QObject*>(QStringLiteral("recordButton"))
        ->metaObject()
        ->invokeMethod(inspector.findChild<QObject*>(QStringLiteral("recordButton")), "click");
    for (int i = 0; i < int(Inspector::DefaultRecordingLimit); ++i)
        inspector.updateDisplayList(0x815, a.data());
    bool flip = false;
    for (auto _ : state) {
        inspector.updateDisplayList(0x815, (flip ? a : b).data());
        flip = !flip;
    }
    state.counters["frames kept"] = inspector.recordedFrames();
    state.counters["MB kept"] = double(inspector.recordedFrames()) * sizeof(Inspector::Frame) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RecordingAtItsLimit);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
