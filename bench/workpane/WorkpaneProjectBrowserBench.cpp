// The project browser on a large project: 500 logic documents, opened, in
// ten folders, about 20,000 objects in all.
#include "BenchApplication.h"
#include "ProjectBrowser.h"

#include "PanelCatalogue.h"
#include "PanelDocuments.h"

#include "LogicDocument.h"
#include "ProjectFileLink.h"

#include "BaseObject.h"

#include "Prompt.h"
#include "PromptResponder.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication& application()
{
    return benchApplication<QApplication>("WorkpaneProjectBrowserBench");
}

// The catalogue must stay declared before the documents, whose initialiser uses its library.
struct LargeProject
{
    PanelCatalogue catalogue;
    PanelDocuments documents{catalogue.library()};
    QSharedPointer<ProjectFileLink> first;
    int objects = 0;

    LargeProject()
    {
        for (int file = 0; file < 500; ++file) {
            // The remainder spreads the files evenly, 50 to a folder: file 17 becomes
            // Folder7/Document17.kro. With 36 nodes each, the loop adds 18,000 nodes.
            const QString name = QStringLiteral("Folder%1/Document%2.kro").arg(file % 10).arg(file);
            QSharedPointer<LogicDocument> document = documents.logic(name);
            for (int node = 0; node < 36; ++node)
                PanelDocuments::addNode(
                    document, QStringLiteral("TestAllKinds"), QStringLiteral("node%1").arg(node), node * 10, 0);
            // This keeps the link of Document0.kro, the file that the rename benchmark works on.
            if (!first)
                first = document->getRootProxy().dynamicCast<ProjectFileLink>();
        }
        documents.saveAll();
        documents.projectLink()->recurse(
            [this](QSharedPointer<BaseObject>) {
                ++objects;
                return true;
            },
            true);
    }
};

// The application must exist before the project is built. The static builds the project once,
// outside the timed loops, and both benchmarks share it.
LargeProject& project()
{
    application();
    static LargeProject large;
    return large;
}

void BM_BuildProjectBrowser(benchmark::State& state)
{
    LargeProject& large = project();
    ProjectBrowser browser(large.catalogue.library(), nullptr);
    for (auto _ : state) {
        browser.setRoot(large.documents.projectLink());
        state.PauseTiming();
        // Emptying the browser is left out of the time, and makes each timed setRoot start without
        // a root.
        browser.setRoot(nullptr);
        state.ResumeTiming();
    }
    state.counters["objects"] = large.objects;
}
BENCHMARK(BM_BuildProjectBrowser)->Unit(benchmark::kMillisecond);

// Answers the rename dialog with the other of two names each time.
class Renamer : public PromptResponder
{
public:
    PromptAnswer answer(const PromptRequest& request) override
    {
        PromptAnswer answer;
        if (request.kind == PromptRequest::Text) {
            answer.accepted = true;
            // The answer depends on the current name, not on a counter. A run that ends after an
            // odd number of renames leaves Renamed.kro, and the next run still gets a real change
            // from its first rename.
            answer.text = request.value == QLatin1String("Document0.kro") ? QStringLiteral("Renamed.kro")
                                                                          : QStringLiteral("Document0.kro");
        } else {
            answer.button = QMessageBox::Cancel;
        }
        return answer;
    }
};

void BM_RenameOneFile(benchmark::State& state)
{
    LargeProject& large = project();
    ProjectBrowser browser(large.catalogue.library(), nullptr);
    browser.setRoot(large.documents.projectLink());
    Renamer renamer;
    PromptResponder* previous = Prompt::setResponder(&renamer);
    for (auto _ : state)
        browser.renameFiles({large.first});
    // The renamer is a local object, so the former responder must be back in place before this
    // function returns.
    Prompt::setResponder(previous);
    state.counters["objects"] = large.objects;
}
BENCHMARK(BM_RenameOneFile)->Unit(benchmark::kMillisecond);

} // namespace
