// The main window opening a saved project of 100 pages of 20 widgets with
// their logic (designer/BenchPage.h) that links the widget libraries, as
// projects do (all pages recorded as open in the local state, so each gets
// opened after the loading), until the simulation host has been handed the
// generated source and header of every page: everything the designer does
// before the runner can build and draw the first frame. The goal for the
// whole way to the first frame on the canvas is under 2 s.
#include "BenchApplication.h"
#include "designer/BenchPage.h"
#include <MainWindow.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <ProjectOpener.h>
#include <SimulationHost.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

QApplication& application()
{
    return benchApplication<QApplication>("DesignerShellProjectOpenBench");
}

// Counts the files generated for the pages handed over (the libraries'
// sources are handed over too).
class CountingHost : public SimulationHost
{
public:
    void updateSourceFiles(const QStringList& added, const QStringList&) override
    {
        for (const QString& path : added) {
            if (QFileInfo(path).fileName().startsWith(QLatin1String("Page")))
                ++handed;
        }
    }
    int handed = 0;
};

// A saved project of `count` saved pages, all recorded as open, that links
// the widget libraries.
QString makeProject(const QString& folder, MetaLibrary* library, int count)
{
    readWidgetLibraries(library, QStringLiteral(LOOMWRIGHT_DATA_LIBRARIES));
    auto project = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    const QString path = folder + QStringLiteral("/Bench.kro");
    project->setFileName(path);
    project->setObject(library->createObject(QStringLiteral("_ProjectRoot")));
    auto root = project->getObject().dynamicCast<ProjectFolder>();
    root->setProperty(QStringLiteral("_targets"), QVariantList{QStringLiteral("QB215 Generic")});
    for (const QString& name : ProjectOpener::requiredLibraries())
        ProjectOpener::addLibraryLink(library, root, name);
    QByteArray uuids;
    for (int i = 0; i < count; ++i) {
        auto link = library->createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFileLink>();
        link->setFileName(root, folder + QStringLiteral("/Page%1.page").arg(i));
        root->add(link);
        auto page = library->createObject(QStringLiteral("_WidgetDocument")).dynamicCast<WidgetDocument>();
        fillBenchPage(library, page);
        link->setObject(page);
        link->save();
        link->setObject(QSharedPointer<BaseObject>());
        uuids += "<Uuid>" + link->getUuid().toString().toUtf8() + "</Uuid>";
    }
    project->save();
    QFile state(MainWindow::localStateFileName(path));
    if (state.open(QIODevice::WriteOnly))
        state.write("<LocalState><OpenedProjectFiles>" + uuids + "</OpenedProjectFiles></LocalState>");
    return path;
}

void BM_Open100DocumentProjectToHandOver(benchmark::State& state)
{
    application();
    QTemporaryDir settings;
    qputenv("KRO30_SETTINGS", (settings.path() + QStringLiteral("/")).toUtf8());
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    qputenv("KRO30_LIBRARIES", LOOMWRIGHT_DATA_LIBRARIES);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto* host = new CountingHost;
        auto window = std::make_unique<MainWindow>(host);
        const QString path = makeProject(folder.path(), window->metaLibrary(), 100);
        state.ResumeTiming();

        window->openProject(path);
        QElapsedTimer clock;
        clock.start();
        while (host->handed < 200 && clock.elapsed() < 20000)
            QCoreApplication::processEvents();

        state.PauseTiming();
        if (host->handed < 200)
            state.SkipWithError("not every document was handed over");
        window.reset();
        state.ResumeTiming();
    }
    countBenchPages(state, 100);
}
BENCHMARK(BM_Open100DocumentProjectToHandOver)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
