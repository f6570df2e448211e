// Opening a large logic document in the logic editor (closing it reported
// apart), repainting it, and closing editors of 2,000 to 20,000 nodes.
#include "BenchApplication.h"
#include "LogicEditor.h"

#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"

#include <BaseObject.h>
#include <Connection.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

namespace {

QApplication& application()
{
    static QApplication& app = []() -> QApplication& {
        QApplication& made = benchApplication<QApplication>("FlowpaneLogicEditorBench");
        HeadlessRules::apply();
        return made;
    }();
    return app;
}

// `count` nodes of the usual kinds on a grid over the canvas, and one and a
// half wires per node between neighbours. Beyond 2,000 nodes the grid lies
// over itself again, a little shifted: no canvas holds more apart.
struct LargeDocument
{
    explicit LargeDocument(int count = 2000)
        : documents(catalogue.library())
    {
        document = documents.logic();
        const char* kinds[] = {"TestCompact", "_LogicOperatorBinary", "TestFnValue", "_LogicConditionBinary",
            "TestCompact", "TestFnVoid", "_LogicOperatorUnary", "TestCompact", "TestFnInline", "TestAllKinds"};
        MetaLibrary* library = catalogue.library();
        const auto nodeContainer = document->getNodeContainer();
        QList<QSharedPointer<BaseObject>> nodes;
        for (int i = 0; i < count; ++i) {
            auto node = library->createObjectEx(QString::fromLatin1(kinds[i % 10]), QString());
            node->setName(QStringLiteral("node %1").arg(i));
            node->setX(-4800 + (i % 40) * 240 + (i / 2000) * 7);
            node->setY(-1950 + (i / 40) % 50 * 78 + (i / 2000) * 5);
            nodeContainer->add(node);
            nodes << node;
        }
        const auto connections = document->getConnectionContainer();
        for (int i = 0; i < count * 3 / 2; ++i) {
            const auto& from = nodes.at(i % count);
            const auto& to = nodes.at((i % count + 1 + i / count) % count);
            auto c = library->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
            c->setSourceObject(from->getUuid());
            c->setSourceConnector(from->getTypeName() == QLatin1String("TestCompact") ? QStringLiteral("out")
                                                                                      : QStringLiteral("_return"));
            c->setTargetObject(to->getUuid());
            c->setTargetConnector(QStringLiteral("value"));
            connections->add(c);
        }
        wires = count * 3 / 2;
    }

    PanelCatalogue catalogue;
    PanelDocuments documents;
    QSharedPointer<LogicDocument> document;
    int wires = 0;
};

LargeDocument& largeDocument(int count = 2000)
{
    application();
    static std::map<int, std::unique_ptr<LargeDocument>> made;
    auto& slot = made[count];
    if (!slot)
        slot = std::make_unique<LargeDocument>(count);
    return *slot;
}

// The open alone is the measured time; closing the editor again (its
// destruction, with the events it leaves) is reported beside it as
// `close_ms`.
void BM_OpenLogicDocument(benchmark::State& state)
{
    LargeDocument& large = largeDocument();
    double closing = 0;
    for (auto _ : state) {
        auto const opened = std::chrono::steady_clock::now();
        auto editor = std::make_unique<LogicEditor>(large.document);
        editor->init();
        QApplication::processEvents();
        benchmark::DoNotOptimize(editor->getNodes().size());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count());
        auto const closed = std::chrono::steady_clock::now();
        editor.reset();
        QApplication::processEvents();
        closing += std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
    }
    state.counters["nodes"] = 2000;
    state.counters["wires"] = 3000;
    state.counters["close_ms"] = 1e3 * closing / double(state.iterations());
}
BENCHMARK(BM_OpenLogicDocument)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Opening a document whose one sequence node has as many branches as the
// range argument: each branch is a pin the node lays out.
void BM_OpenSequenceOfManyBranches(benchmark::State& state)
{
    application();
    PanelCatalogue catalogue;
    PanelDocuments documents(catalogue.library());
    auto document = documents.logic();
    auto sequence = PanelDocuments::addNode(document, QStringLiteral("_LogicSequence"), QStringLiteral("Steps"), 0, 0);
    sequence->setProperty(QStringLiteral("count"), int(state.range(0)));
    for (auto _ : state) {
        LogicEditor editor(document);
        editor.init();
        benchmark::DoNotOptimize(editor.getNodes().size());
    }
    state.counters["branches"] = double(state.range(0));
}
BENCHMARK(BM_OpenSequenceOfManyBranches)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// Every visible item painted afresh into a picture of the viewport's size.
void BM_RepaintAtZoom1(benchmark::State& state)
{
    LargeDocument& large = largeDocument();
    LogicEditor editor(large.document);
    editor.init();
    editor.resize(1600, 1000);
    editor.show();
    QApplication::processEvents();
    editor.centerOn(QPointF(0, 0));
    QImage image(editor.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        editor.render(&painter, QRectF(image.rect()), editor.viewport()->rect());
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintAtZoom1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The view repainting itself on screen, as after an expose; node pictures
// cached by the items since the previous paint are reused.
void BM_ViewportRepaintAtZoom1(benchmark::State& state)
{
    LargeDocument& large = largeDocument();
    LogicEditor editor(large.document);
    editor.init();
    editor.resize(1600, 1000);
    editor.show();
    QApplication::processEvents();
    editor.centerOn(QPointF(0, 0));
    editor.viewport()->repaint();
    for (auto _ : state)
        editor.viewport()->repaint();
}
BENCHMARK(BM_ViewportRepaintAtZoom1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Closing an editor that has been open and on screen: every node, wire and
// the scene go. Beside it, as a yardstick, the time the same editor took to
// build its scene (`open_ms`, the scene filled by init) in the same
// iterations.
void BM_CloseLogicEditor(benchmark::State& state)
{
    LargeDocument& large = largeDocument(int(state.range(0)));
    qint64 opening = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<LogicEditor>(large.document);
        QElapsedTimer clock;
        clock.start();
        editor->init();
        opening += clock.nsecsElapsed();
        editor->resize(1600, 1000);
        editor->show();
        QApplication::processEvents();
        editor->viewport()->repaint();
        state.ResumeTiming();
        editor.reset();
    }
    state.counters["nodes"] = double(state.range(0));
    state.counters["wires"] = large.wires;
    state.counters["open_ms"] = benchmark::Counter(double(opening) / 1e6 / double(state.iterations()));
}
BENCHMARK(BM_CloseLogicEditor)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The yardstick of closing: a plain scene of as many plain items as the
// editor has nodes and wires, deleted at once.
void BM_DeletePlainScene(benchmark::State& state)
{
    application();
    const int items = int(state.range(0)) * 5 / 2;
    for (auto _ : state) {
        state.PauseTiming();
        auto* scene = new QGraphicsScene;
        for (int i = 0; i < items; ++i)
            scene->addRect(QRectF((i % 40) * 240, (i / 40) % 50 * 78, 200, 60));
        scene->itemAt(QPointF(0, 0), QTransform());
        QApplication::processEvents();
        state.ResumeTiming();
        delete scene;
    }
    state.counters["items"] = items;
}
BENCHMARK(BM_DeletePlainScene)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
