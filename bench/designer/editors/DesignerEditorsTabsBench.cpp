// Building the tabs of a project whose 100 documents are open.
#include "BenchApplication.h"
#include "EditorTabs.h"

#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <LogicDocument.h>
#include <WidgetDocument.h>
#include <ProjectFileLink.h>

#include <QApplication>
#include <QTabWidget>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times EditorTabs building the tabs for a project whose documents are all open. The application
// is set up once, with Qt's messages silenced; LargeProject then creates the documents, and the
// benchmark passes their project link to setProject(). The tab count is checked and the tabs are
// cleared while the timer is paused, so only the building is measured.
QApplication& application()
{
    static QApplication& app = []() -> QApplication& {
        QApplication& made = benchApplication<QApplication>("DesignerEditorsTabsBench");
        HeadlessRules::apply();
        // Drops Qt's messages, so printing them costs no time in the measurement; a fatal one
        // still ends the process.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
            if (type == QtFatalMsg)
                abort();
        });
        return made;
    }();
    return app;
}

// 100 documents, 20 of each kind, each with a few nodes.
struct LargeProject
{
    LargeProject()
        : documents(catalogue.library())
    {
        for (int i = 0; i < 20; ++i) {
            const QString n = QString::number(i);
            // One document of each of the five kinds per round, so 20 rounds make the 100 that the
            // benchmark expects. Round 0 makes P0, W0, A0, M0 and L0.
            QSharedPointer<LogicDocument> made[] = {
                QSharedPointer<LogicDocument>(documents.page(QStringLiteral("pages/P") + n + QStringLiteral(".page"))),
                QSharedPointer<LogicDocument>(
                    documents.widget(QStringLiteral("widgets/W") + n + QStringLiteral(".widget"))),
                QSharedPointer<LogicDocument>(
                    documents.application(QStringLiteral("apps/A") + n + QStringLiteral(".main"))),
                QSharedPointer<LogicDocument>(
                    documents.actor(QStringLiteral("actors/M") + n + QStringLiteral(".actor"))),
                QSharedPointer<LogicDocument>(
                    documents.logic(QStringLiteral("logic/L") + n + QStringLiteral(".logic"))),
            };
            for (const QSharedPointer<LogicDocument>& document : made)
                for (int k = 0; k < 5; ++k)
                    PanelDocuments::addNode(document, QStringLiteral("TestAllKinds"),
                        QStringLiteral("Node") + QString::number(k), 200 * k, 0);
        }
    }

    // Must stay declared before documents, which is constructed from this catalogue's library;
    // members are built in order of declaration.
    PanelCatalogue catalogue;
    PanelDocuments documents;
};

void BM_FollowProjectOf100OpenDocuments(benchmark::State& state)
{
    application();
    LargeProject project;
    QWidget window;
    window.resize(1280, 800);
    auto* tabWidget = new QTabWidget(&window);
    EditorTabs tabs(tabWidget, project.catalogue.library(), &window);
    for (auto _ : state) {
        tabs.setProject(project.documents.projectLink());
        benchmark::DoNotOptimize(tabWidget->count());
        state.PauseTiming();
        if (tabWidget->count() != 100)
            state.SkipWithError("not every document got its tab");
        // Each timed setProject() has to start without tabs. Events left over from the clearing
        // are handled here, before the timer runs again.
        tabs.clearProject();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["tabs"] = 100;
}
BENCHMARK(BM_FollowProjectOf100OpenDocuments)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
