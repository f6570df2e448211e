// Dragging a selection over a large page in the screen editor's canvas, as
// the user sees it: each mouse move is followed by the runner's next frame
// and the repaint of the canvas it brings (the paint events are counted:
// `paints_per_move`). The yardstick is a repaint of the same canvas with
// nothing moved (`repaintOnly`), which shows what the painting alone costs.
#include "BenchApplication.h"
#include "WidgetLayoutDesigner.h"
#include "WidgetView.h"

#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicEditor.h>
#include <SimPortal.h>
#include <WidgetDocument.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication& application()
{
    static QApplication& app = []() -> QApplication& {
        QApplication& made = benchApplication<QApplication>("StagepaneDragBench");
        HeadlessRules::apply();
        return made;
    }();
    return app;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A host link that records nothing and talks to no runner.
class QuietPortal : public SimPortal
{
public:
    void setSyncInt(int) override { }
    void touchSetXY(int, int, int, int) override { }
    void touchResetXY(int) override { }
};

// 500 widgets: 25 layout panels in a 5 x 5 grid, each holding 19 widgets.
// The first 50 plain widgets are selected.
struct LargePage
{
    explicit LargePage(bool followRendered)
        : documents(catalogue.library())
        , followRendered(followRendered)
    {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
            if (type == QtFatalMsg)
                abort();
        });
        screen = documents.page();
        auto container = screen->getWidgetContainer();
        for (int p = 0; p < 25; ++p) {
            const QPoint origin((p % 5) * 160, (p / 5) * 96);
            auto panel = add(container, QStringLiteral("TestLayout"), QRect(origin, QSize(150, 90)), QPoint());
            for (int i = 0; i < 19; ++i) {
                const QRect local((i % 5) * 28 + 4, (i / 5) * 20 + 4, 24, 16);
                auto w = add(panel.dynamicCast<ContainerObject>(), QStringLiteral("TestWidget"), local, origin);
                if (selected.size() < 50)
                    selected << w;
            }
        }
        editor = std::make_unique<LogicEditor>(screen);
        designer = std::make_unique<WidgetLayoutDesigner>(screen, editor.get(), &portal);
        designer->resize(1024, 640);
        HeadlessRules::showActive(designer.get());
        designer->setSceneRect(QRectF(0, 0, 800, 480));
        designer->syncSelectedItems(selected);
        // The runner's frames: the canvas draws only once it has answered
        // both sync requests.
        for (int i = 0; i < 2; ++i) {
            frames[i] = QPixmap(800, 480);
            frames[i].fill(i ? Qt::darkGray : Qt::gray);
        }
        emit portal.resSyncInt(designer->getSyncIdA());
        emit portal.resSyncInt(designer->getSyncIdB());
        emit portal.graphics(frames[0], true, false);
        QCoreApplication::processEvents();
        // The press inside the first selected widget starts the drag.
        const QRect first = selected.first()->getProperty(QStringLiteral("_widgetGlobalRect")).toRect();
        pressAt = designer->mapFromScene(QPointF(first.center()));
        send(QEvent::MouseButtonPress, pressAt, Qt::LeftButton, Qt::LeftButton);
    }

    ~LargePage()
    {
        send(QEvent::MouseButtonRelease, pressAt, Qt::LeftButton, Qt::NoButton);
        designer.reset();
        editor.reset();
    }

    QSharedPointer<BaseObject> add(
        const QSharedPointer<ContainerObject>& parent, const QString& type, QRect local, QPoint origin)
    {
        static int count = 0;
        auto w = PanelDocuments::addWidget(
            parent, type, QStringLiteral("w%1").arg(++count), local.x(), local.y(), local.width(), local.height());
        w->setProperty(QStringLiteral("_widgetGlobalRect"), local.translated(origin));
        origins.insert(w.data(), origin);
        return w;
    }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* viewport = designer->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    // One mouse move of the drag; with followRendered, also the rectangles
    // the running program would report for the moved widgets. Then the
    // runner's next frame (a new picture when the program follows the
    // widgets, else the same one), on which the canvas repaints what the
    // move changed, and the repaint itself, as the event loop makes it.
    void moveTo(QPoint at)
    {
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        if (followRendered) {
            for (const auto& w : selected) {
                const QRect local(w->getProperty(QStringLiteral("_widgetX")).toInt(),
                    w->getProperty(QStringLiteral("_widgetY")).toInt(),
                    w->getProperty(QStringLiteral("_widgetWidth")).toInt(),
                    w->getProperty(QStringLiteral("_widgetHeight")).toInt());
                w->setProperty(QStringLiteral("_widgetGlobalRect"), local.translated(origins.value(w.data())));
            }
        }
        if (followRendered)
            frameIndex = 1 - frameIndex;
        emit portal.graphics(frames[frameIndex], followRendered, false);
        QCoreApplication::processEvents();
    }

    PanelCatalogue catalogue;
    PanelDocuments documents;
    QSharedPointer<WidgetDocument> screen;
    QuietPortal portal;
    std::unique_ptr<LogicEditor> editor;
    std::unique_ptr<WidgetLayoutDesigner> designer;
    QList<QSharedPointer<BaseObject>> selected;
    QHash<BaseObject*, QPoint> origins;
    QPoint pressAt;
    bool followRendered;
    QPixmap frames[2];
    int frameIndex = 0;
};

void dragMove(benchmark::State& state)
{
    application();
    LargePage page(state.range(0) != 0);
    const int startX = page.selected.first()->getProperty(QStringLiteral("_widgetX")).toInt();
    page.moveTo(page.pressAt + QPoint(7, 3));
    if (page.selected.first()->getProperty(QStringLiteral("_widgetX")).toInt() != startX + 7) {
        state.SkipWithError("the drag does not move the selection");
        return;
    }
    PaintCounter paints(page.designer->viewport());
    int step = 0;
    for (auto _ : state) {
        ++step;
        page.moveTo(page.pressAt + QPoint(step % 40, (step / 40) % 30));
    }
    if (paints.count < step)
        state.SkipWithError("a mouse move was not repainted");
    state.counters["paints_per_move"] = double(paints.count) / step;
    state.SetLabel(state.range(0) ? "with rendered rectangles" : "positions only");
}

// The yardstick: the same canvas, with the same selection held by the same
// pressed button, repainted whole with nothing moved.
void repaintOnly(benchmark::State& state)
{
    application();
    LargePage page(false);
    PaintCounter paints(page.designer->viewport());
    for (auto _ : state)
        page.designer->viewport()->repaint();
    if (paints.count < state.iterations())
        state.SkipWithError("the canvas was not repainted");
}

} // namespace

// Goal: under 8 ms per mouse move, repaint included.
BENCHMARK(dragMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintOnly)->Unit(benchmark::kMillisecond);
