// The source manager on a project of 100 pages of 20 widgets with their
// logic (designer/BenchPage.h), with the widget libraries in the catalogue:
// opening it with nothing generated yet until everything is handed to the
// simulation, and one property edit of an open page until its two files are
// handed over. Goals: opening under 1 s; the edit under 10 ms.
#include "BenchApplication.h"
#include "designer/BenchPage.h"
#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaParser.h>
#include <ProblemLog.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <SourceFile.h>
#include <SourceManager.h>
#include <SourceSink.h>
#include <WidgetDocument.h>
#include <WorkcoreMetaObjects.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

// Measures the time from a change in a project until SourceManager hands the generated files to
// its sink. CountingSink stands in for the simulation and records the updates, while
// waitForHandOver() runs the event loop until a new one arrives. One benchmark sets a freshly
// saved project on a new manager each time; the other keeps one manager and edits a page again and
// again. Both share the Catalogue, so the widget libraries are read once.
QApplication& application()
{
    return benchApplication<QApplication>("DesignerSourcesManagerBench");
}

// updates grows with each call, while lastAdded holds the size of the latest call only and is not
// a total.
class CountingSink : public SourceSink
{
public:
    void updateSourceFiles(const QStringList& added, const QStringList&) override
    {
        ++updates;
        lastAdded = added.size();
    }
    void setDataPath(const QString&) override { }
    void stopAndEmpty() override { }

    int updates = 0;
    int lastAdded = 0;
};

struct Catalogue
{
    Catalogue()
    {
        application();
        registerWorkcoreMetaObjects(&library);
        LogicDocument::registerMetaObjects(&library);
        SourceFile::registerMetaObjects(&library);
        ActorDocument::registerMetaObjects(&library);
        WidgetDocument::registerMetaObjects(&library);
        ApplicationDocument::registerMetaObjects(&library);
        readWidgetLibraries(&library, QStringLiteral(LOOMWRIGHT_LIBRARIES_DIR));
        log = std::make_unique<ProblemLog>();
        problems = log.get();
    }
    MetaLibrary library;
    // Created in the constructor body, because a plain member would be constructed before
    // application() has run.
    std::unique_ptr<ProblemLog> log;
    ProblemLog* problems = nullptr;
};

Catalogue& catalogue()
{
    static Catalogue instance;
    return instance;
}

// A saved project of `count` saved pages in a fresh folder.
QSharedPointer<ProjectFileLink> makeProject(
    const QString& folder, int count, QList<QSharedPointer<ProjectFileLink>>* links = nullptr)
{
    MetaLibrary* library = &catalogue().library;
    auto project = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    project->setFileName(folder + QStringLiteral("/Bench.kro"));
    project->setObject(library->createObject(QStringLiteral("_ProjectRoot")));
    project->save();
    auto root = project->getObject().dynamicCast<ProjectFolder>();
    for (int i = 0; i < count; ++i) {
        auto link = library->createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFileLink>();
        link->setFileName(root, folder + QStringLiteral("/Page%1.page").arg(i));
        root->add(link);
        auto page = library->createObject(QStringLiteral("_WidgetDocument")).dynamicCast<WidgetDocument>();
        fillBenchPage(library, page);
        link->setObject(page);
        link->save();
        // The page is on disk now, and the link lets go of its object. A link therefore has no
        // document until it is opened again.
        link->setObject(QSharedPointer<BaseObject>());
        // Links are appended in page order, so links.at(50) is the link of Page50.
        if (links)
            links->append(link);
    }
    return project;
}

// False when nothing was handed over within ten seconds.
bool waitForHandOver(CountingSink& sink, int before)
{
    QElapsedTimer clock;
    clock.start();
    // The caller passes the count from before its change, so a hand-over made during the change
    // itself is noticed too and the loop ends at once.
    while (sink.updates == before) {
        if (clock.elapsed() > 10000)
            return false;
        // No exec() is running, so events are delivered only if this wait delivers them.
        QCoreApplication::processEvents();
    }
    return true;
}

void BM_Open100DocumentsFromScratch(benchmark::State& state)
{
    Catalogue& shared = catalogue();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto project = makeProject(folder.path(), 100);
        CountingSink sink;
        SourceManager manager(&shared.library, shared.problems, &sink, nullptr);
        state.ResumeTiming();

        manager.setProject(project);
        bool const handedOver = waitForHandOver(sink, 0);

        state.PauseTiming();
        // 100 pages give a source and a header each, and the last update seen has to carry all
        // 200. A hand-over split into two updates of 100 would not pass.
        if (!handedOver || sink.lastAdded != 200)
            state.SkipWithError("not every document was handed over");
        manager.setProject({});
        state.ResumeTiming();
    }
    countBenchPages(state, 100);
}
// The count is fixed because each iteration also writes a new project of 100 pages, outside the
// measured time.
BENCHMARK(BM_Open100DocumentsFromScratch)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PropertyEditToHandOver(benchmark::State& state)
{
    Catalogue& shared = catalogue();
    QTemporaryDir folder;
    QList<QSharedPointer<ProjectFileLink>> links;
    auto project = makeProject(folder.path(), 100, &links);
    CountingSink sink;
    SourceManager manager(&shared.library, shared.problems, &sink, nullptr);
    manager.setProject(project);
    // Gets the first hand-over of the whole project out of the way, so it is not taken for the
    // result of an edit.
    waitForHandOver(sink, 0);

    // The document is open in an editor; the user edits one property.
    QSharedPointer<ProjectFileLink> edited = links.at(50);
    edited->open();
    // Has to follow open(), as makeProject() left the link without an object.
    QSharedPointer<BaseObject> document = edited->getObject();
    // Lets work started by opening the page finish, or its update could be counted as that of the
    // first edit.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        int const before = sink.updates;
        // The growing number makes each name differ from the one before (Edited1, Edited2), so
        // each iteration is a real change.
        document->setProperty(QStringLiteral("_name"), QStringLiteral("Edited%1").arg(++round));
        bool const handedOver = waitForHandOver(sink, before);
        // Just the edited page's source and header may arrive; 200 would mean that the whole
        // project was handed over again.
        if (!handedOver || sink.lastAdded != 2) {
            state.SkipWithError("the edit did not hand over the document's two files");
            break;
        }
    }
    manager.setProject({});
    countBenchPages(state, 100);
}
BENCHMARK(BM_PropertyEditToHandOver)->Unit(benchmark::kMillisecond);

} // namespace
