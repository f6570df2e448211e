// Building, saving and loading a tree of about 100,000 objects: a document
// root with 100 containers of 999 nodes each. Each benchmark reports objects
// per second as items_per_second; the goal for loading is 500,000 objects/s.
// Loading the file also reports a bare QXmlStreamReader pass over it, made
// in the same iterations, as its yardstick (`reader_ms`, `ratio`).
#include "ReaderYardstick.h"

#include "BaseObject.h"
#include "ContainerObject.h"
#include "MetaLibrary.h"
#include "MetaObject.h"
#include "XmlDocument.h"

#include <benchmark/benchmark.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// With the root this makes 1 + 100 × (1 + 999) = 100,001 objects.
int const kContainers = 100;
int const kNodesPerContainer = 999;

// Describes the two types the tree is made of. The benchmarks declare the catalogue before any
// tree, so it is destroyed after them.
std::unique_ptr<MetaLibrary> makeCatalogue()
{
    auto library = std::make_unique<MetaLibrary>();
    auto node = QSharedPointer<MetaObject>::create();
    node->displayName = QStringLiteral("Node");
    node->builtinPropertyX();
    node->builtinPropertyY();
    // Two properties of different kinds, a number with a default and a text without one, so that
    // saving and loading handle both.
    MetaProperty count;
    count.type = QStringLiteral("int");
    count.defaultValue = 0;
    node->properties[QStringLiteral("count")] = count;
    MetaProperty label;
    label.type = QStringLiteral("char *");
    node->properties[QStringLiteral("label")] = label;
    library->add(QStringLiteral("_Node"), QStringLiteral("_Node"), node);

    auto container = QSharedPointer<MetaObject>::create();
    container->displayName = QStringLiteral("Container");
    // Containers need a factory of their own because buildTree casts them to ContainerObject
    // without a check; any other class made for this type would make that cast undefined
    // behaviour.
    container->factory = [](MetaLibrary const* lib, QString const& type, QString const& super) {
        return (new ContainerObject(lib, type, super))->getSharedPointer();
    };
    library->add(QStringLiteral("_Container"), QStringLiteral("_Container"), container);
    return library;
}

// Gives the root and sets `objects` to the size of the tree. The count is overwritten, not added
// to, so repeated calls in a loop leave the size of one tree.
QSharedPointer<BaseObject> buildTree(MetaLibrary const* library, int& objects)
{
    auto root = library->createObject(QStringLiteral("_Container")).staticCast<ContainerObject>();
    root->setName(QStringLiteral("root"));
    objects = 1;
    for (int c = 0; c < kContainers; ++c) {
        auto container = library->createObject(QStringLiteral("_Container")).staticCast<ContainerObject>();
        container->setName(QStringLiteral("group %1").arg(c));
        for (int n = 0; n < kNodesPerContainer; ++n) {
            auto node = library->createObject(QStringLiteral("_Node"));
            node->setName(QStringLiteral("node %1").arg(n));
            node->setX(n * 10);
            node->setY(c * 10);
            node->setProperty(QStringLiteral("count"), n);
            // Labels go to n = 0, 4, ... 996, which is 250 nodes in a container and 25,000 in the
            // tree, so the nodes do not all carry the same set of properties.
            if (n % 4 == 0)
                node->setProperty(QStringLiteral("label"), QStringLiteral("label %1").arg(n));
            container->add(node);
        }
        // A container joins the root only after it has been filled.
        root->add(container);
        objects += 1 + kNodesPerContainer;
    }
    return root;
}

// Times construction alone, with the catalogue made beforehand.
void BM_BuildTree(benchmark::State& state)
{
    auto library = makeCatalogue();
    int objects = 0;
    for (auto _ : state) {
        QSharedPointer<BaseObject> tree = buildTree(library.get(), objects);
        benchmark::DoNotOptimize(tree.data());
        state.PauseTiming();
        // Freeing 100,001 objects takes time of its own, so the tree is dropped while the clock is
        // stopped. Left to the end of the scope, it would be counted.
        tree.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

// One tree is built before the loop and written to the same path each time, so every save after
// the first replaces an existing file.
void BM_SaveTree(benchmark::State& state)
{
    auto library = makeCatalogue();
    int objects = 0;
    QSharedPointer<BaseObject> tree = buildTree(library.get(), objects);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("tree.xml"));
    for (auto _ : state) {
        if (!tree->externaliseFile(path))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * objects);
    // Read after the loop, this is the size of the file left by the last save.
    state.counters["file_bytes"] = double(QFile(path).size());
}

// Each iteration holds a load and a reader pass, but only the load is reported as its time; the
// pass goes into `times` alone.
void BM_LoadTree(benchmark::State& state)
{
    auto library = makeCatalogue();
    int objects = 0;
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("tree.xml"));
    // The tree is a temporary that dies with this statement, so the loads do not run beside a
    // second full tree in memory.
    buildTree(library.get(), objects)->externaliseFile(path);
    LoadAgainstReader times;
    // Flipped before use, so the reader pass comes first in iterations 1, 3, 5 and last in 2, 4,
    // 6.
    bool readerFirst = false;
    for (auto _ : state) {
        // The pass goes first or second by turns, so that both meet the
        // same machine.
        readerFirst = !readerFirst;
        if (readerFirst && !times.timeReaderPass(path))
            state.SkipWithError("read failed");
        // Started right before the load and read right after it, which keeps the reader pass and
        // the freeing of the tree out of the load time.
        Stopwatch const watch;
        QSharedPointer<BaseObject> tree = BaseObject::internaliseFile(library.get(), path, {});
        // Manual timing needs this call once in each iteration; the value is in seconds.
        state.SetIterationTime(times.addLoad(watch));
        if (!tree)
            state.SkipWithError("load failed");
        tree.reset();
        if (!readerFirst && !times.timeReaderPass(path))
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * objects);
    times.report(state);
}

// The tree-building part of loading alone, from an already parsed document.
void BM_LoadTreeFromDom(benchmark::State& state)
{
    auto library = makeCatalogue();
    int objects = 0;
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("tree.xml"));
    buildTree(library.get(), objects)->externaliseFile(path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // The text is held in memory, so the loop does not touch the disk.
    QByteArray const text = file.readAll();
    for (auto _ : state) {
        state.PauseTiming();
        QDomDocument document;
        // Parsed anew for each iteration with the clock stopped, so only the walk from document to
        // objects is timed.
        document.setContent(text);
        state.ResumeTiming();
        QSharedPointer<BaseObject> tree = BaseObject::internaliseDom(library.get(), document, {});
        state.PauseTiming();
        tree.reset();
        // The document would otherwise be freed at the end of the scope, after timing has resumed.
        document.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

// The same from the element tree the file loader reads, parsed beforehand.
void BM_LoadTreeFromXml(benchmark::State& state)
{
    auto library = makeCatalogue();
    int objects = 0;
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("tree.xml"));
    buildTree(library.get(), objects)->externaliseFile(path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray const text = file.readAll();
    for (auto _ : state) {
        state.PauseTiming();
        // Kept behind a pointer so that it can be destroyed at a chosen point, below, while the
        // clock is stopped.
        auto document = std::make_unique<XmlDocument>();
        document->setContent(text);
        state.ResumeTiming();
        QSharedPointer<BaseObject> tree = BaseObject::internaliseXml(library.get(), *document, {});
        state.PauseTiming();
        // As in the DOM case, tree and document are both released before timing resumes, so the
        // two figures cover the same work.
        tree.reset();
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

} // namespace

BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTree)->Unit(benchmark::kMillisecond);
// UseManualTime makes the library take the time given to SetIterationTime in place of its own
// measurement, which would include the reader pass. The two must be kept or removed together.
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LoadTreeFromDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTreeFromXml)->Unit(benchmark::kMillisecond);
