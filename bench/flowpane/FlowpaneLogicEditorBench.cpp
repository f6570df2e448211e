// Opening a large logic document in the logic editor (closing it reported
// apart), and repainting it.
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
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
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

// 2,000 nodes of the usual kinds on a grid over the canvas, and 3,000 wires
// between neighbours.
struct LargeDocument
{
    LargeDocument()
        : documents(catalogue.library())
    {
        document = documents.logic();
        QList<QSharedPointer<BaseObject>> nodes;
        const char* kinds[] = {"TestCompact", "_LogicOperatorBinary", "TestFnValue", "_LogicConditionBinary",
            "TestCompact", "TestFnVoid", "_LogicOperatorUnary", "TestCompact", "TestFnInline", "TestAllKinds"};
        for (int i = 0; i < 2000; ++i) {
            const int column = i % 40;
            const int row = i / 40;
            nodes << PanelDocuments::addNode(document, QString::fromLatin1(kinds[i % 10]),
                QStringLiteral("node %1").arg(i), -4800 + column * 240, -1950 + row * 78);
        }
        auto container = document->getConnectionContainer();
        for (int i = 0; i < 3000; ++i) {
            const auto& from = nodes.at(i % 2000);
            const auto& to = nodes.at((i % 2000 + 1 + i / 2000) % 2000);
            auto c = catalogue.library()->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
            c->setSourceObject(from->getUuid());
            c->setSourceConnector(from->getTypeName() == QLatin1String("TestCompact") ? QStringLiteral("out")
                                                                                      : QStringLiteral("_return"));
            c->setTargetObject(to->getUuid());
            c->setTargetConnector(QStringLiteral("value"));
            container->add(c);
        }
    }

    PanelCatalogue catalogue;
    PanelDocuments documents;
    QSharedPointer<LogicDocument> document;
};

LargeDocument& largeDocument()
{
    application();
    static LargeDocument large;
    return large;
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

} // namespace
