// Realistic large logic documents: nodes of the built-in kinds (inputs,
// variables, operators, conditions, writers, outputs) and half as many wires
// between them, at 10,000, 100,000 and 200,000 nodes (about 15,000, 150,000
// and 300,000 objects).
//
// LoadLogicDocument opens the saved file as the designer does and reports
// its time beside a bare QXmlStreamReader pass over the same file, the
// yardstick, made in the same iterations (`reader_ms`, and `ratio`, load over
// pass; `cpu_ratio` is the same in processor time, which a busy machine
// disturbs less): the goal is a ratio of at most 1.3 at every size. The Link* cases
// hand the loaded 100,000-node document to a file link of a project (attach,
// close, remove from the link); the goal is a time that depends on what
// changes, not on the size of the document.
//
// BuildNodeByNode makes documents of 2,000, 5,000 and 10,000 nodes the way
// the editors and the clipboard do, asking the document for its node and
// wire containers for every object it adds; time_per_node stays the same at
// every size when adding costs the same however full the document is.
#include "BenchApplication.h"
#include "ReaderYardstick.h"
#include <BaseObject.h>
#include <Connection.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <LogicNodeCatalogue.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <WorkcoreMetaObjects.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

namespace {

// Node counts of the documents; each has half as many wires.
int const kSmallNodes = 10000;
int const kLinkNodes = 100000;
int const kLargeNodes = 200000;

QGuiApplication& application()
{
    return benchApplication<QGuiApplication>("FlowcoreLogicDocumentBench");
}

// The catalogue of the project model and the logic documents, made once.
MetaLibrary* catalogue()
{
    static std::unique_ptr<MetaLibrary> const library = [] {
        application();
        auto made = std::make_unique<MetaLibrary>();
        registerWorkcoreMetaObjects(made.get());
        LogicDocument::registerMetaObjects(made.get());
        return made;
    }();
    return library.get();
}

QSharedPointer<BaseObject> addNode(MetaLibrary* library, QSharedPointer<ContainerObject> const& nodes, char const* type,
    int index, std::initializer_list<std::pair<char const*, QVariant>> properties)
{
    QSharedPointer<BaseObject> object = library->createObject(QString::fromLatin1(type));
    object->setName(QStringLiteral("%1_%2").arg(QString::fromLatin1(type + 6)).arg(index));
    object->setX((index % 40) * 180);
    object->setY((index / 40) * 60);
    for (auto const& property : properties)
        object->setProperty(QString::fromLatin1(property.first), property.second);
    nodes->add(object);
    return object;
}

// Adds the group of ten nodes from `first` on: an input, a variable, five
// operators in a chain, a condition, a variable writer and an output; and
// its five wires: input into the chain, along the chain and out to the
// output. The containers are asked for before each object is added.
void addGroup(MetaLibrary* library, int first, std::function<QSharedPointer<ContainerObject>()> const& nodes,
    std::function<QSharedPointer<ContainerObject>()> const& wires)
{
    char const* const operators[] = {"+", "-", "*", "<<", "|", "&", "^", "=="};
    QSharedPointer<BaseObject> made[10];
    made[0] = addNode(library, nodes(), "_LogicBlockInput", first, {{"_type", "int"}, {"default", first % 100}});
    made[1] = addNode(library, nodes(), "_LogicBlockVariable", first + 1, {{"_type", "int"}, {"value", 0}});
    for (int k = 0; k < 5; ++k) {
        made[2 + k] = addNode(library, nodes(), "_LogicOperatorBinary", first + 2 + k,
            {{"operator", operators[(first / 10 + k) % 8]}, {"_type", "int"}, {"right", k + 1}});
    }
    made[7] = addNode(library, nodes(), "_LogicCondition", first + 7, {});
    made[8] = addNode(library, nodes(), "_LogicVariableWriter", first + 8, {{"_type", "int"}});
    made[9] = addNode(library, nodes(), "_LogicBlockOutput", first + 9, {{"_type", "int"}});
    char const* const sourceConnectors[] = {"value", "result", "result", "result", "result"};
    for (int step = 0; step < 5; ++step) {
        int const source = step == 0 ? 0 : 1 + step;
        int const target = step == 4 ? 9 : 2 + step;
        auto connection = library->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
        connection->setConnectionType(Connection::OutputInput);
        connection->setSourceObject(made[source]->getUuid());
        connection->setSourceConnector(QString::fromLatin1(sourceConnectors[step]));
        connection->setTargetObject(made[target]->getUuid());
        connection->setTargetConnector(step == 4 ? QStringLiteral("value") : QStringLiteral("left"));
        wires()->add(connection);
    }
}

// Everything the loading benchmarks of one size share: the saved document.
// Made once per size; building takes a while.
struct Fixture
{
    MetaLibrary* library = catalogue();
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    int objects = 0;

    static Fixture& get(int nodes)
    {
        static std::map<int, std::unique_ptr<Fixture>> fixtures;
        std::unique_ptr<Fixture>& fixture = fixtures[nodes];
        if (!fixture)
            fixture.reset(new Fixture(nodes));
        return *fixture;
    }

private:
    explicit Fixture(int nodes)
    {
        path = dir.filePath(QStringLiteral("Large.logic"));
        QSharedPointer<LogicDocument> document = build(nodes - nodes % 10);
        objects = 0;
        document->recurse(
            [this](QSharedPointer<BaseObject>) {
                ++objects;
                return true;
            },
            true);
        document->externaliseFile(path);
        bytes = QFileInfo(path).size();
    }

    QSharedPointer<LogicDocument> build(int const nodeCount)
    {
        auto document = library->createObject(QStringLiteral("_LogicDocument")).dynamicCast<LogicDocument>();
        document->setProperty(QStringLiteral("displayName"), QStringLiteral("Large"));
        QSharedPointer<ContainerObject> const nodes = document->getNodeContainer();
        QSharedPointer<ContainerObject> const wires = document->getConnectionContainer();
        for (int i = 0; i < nodeCount; i += 10)
            addGroup(
                library, i, [&nodes] { return nodes; }, [&wires] { return wires; });
        return document;
    }
};

void counters(benchmark::State& state, Fixture const& fixture)
{
    state.counters["objects"] = fixture.objects;
    state.counters["file_MB"] = double(fixture.bytes) / 1e6;
}

// The load is the measured time; the reader pass runs in every iteration
// too, first or second by turns, so that both meet the same machine.
void LoadLogicDocument(benchmark::State& state)
{
    Fixture& fixture = Fixture::get(static_cast<int>(state.range(0)));
    LoadAgainstReader times;
    bool readerFirst = false;
    for (auto _ : state) {
        readerFirst = !readerFirst;
        if (readerFirst && !times.timeReaderPass(fixture.path))
            state.SkipWithError("read failed");
        Stopwatch const watch;
        QSharedPointer<BaseObject> document = BaseObject::internaliseFile(fixture.library, fixture.path, {});
        state.SetIterationTime(times.addLoad(watch));
        if (!document)
            state.SkipWithError("load failed");
        document.reset();
        if (!readerFirst && !times.timeReaderPass(fixture.path))
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * fixture.objects);
    counters(state, fixture);
    times.report(state);
}
BENCHMARK(LoadLogicDocument)
    ->ArgName("nodes")
    ->Arg(kSmallNodes)
    ->Arg(kLinkNodes)
    ->Arg(kLargeNodes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A project with one file link, and the large document loaded beside it.
struct LinkSetup
{
    QSharedPointer<ProjectFileLink> project;
    QSharedPointer<ProjectFileLink> link;
    QSharedPointer<BaseObject> document;

    explicit LinkSetup(Fixture& fixture)
    {
        MetaLibrary* library = fixture.library;
        project = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
        project->setFileName(fixture.dir.filePath(QStringLiteral("Bench.kro")));
        project->setObject(library->createObject(QStringLiteral("_ProjectRoot")));
        auto root = project->getObject().dynamicCast<ProjectFolder>();
        link = library->createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFileLink>();
        link->setFileName(root, fixture.path);
        root->add(link);
        document = BaseObject::internaliseFile(library, fixture.path, link);
    }
};

void LinkSetObject(benchmark::State& state)
{
    Fixture& fixture = Fixture::get(kLinkNodes);
    LinkSetup setup(fixture);
    for (auto _ : state) {
        setup.link->setObject(setup.document);
        state.PauseTiming();
        setup.link->setObject({});
        state.ResumeTiming();
    }
    counters(state, fixture);
}
BENCHMARK(LinkSetObject)->Unit(benchmark::kMillisecond);

void LinkClose(benchmark::State& state)
{
    Fixture& fixture = Fixture::get(kLinkNodes);
    LinkSetup setup(fixture);
    for (auto _ : state) {
        state.PauseTiming();
        setup.link->setObject(setup.document);
        state.ResumeTiming();
        setup.link->close();
    }
    counters(state, fixture);
}
BENCHMARK(LinkClose)->Unit(benchmark::kMillisecond);

void LinkRemove(benchmark::State& state)
{
    Fixture& fixture = Fixture::get(kLinkNodes);
    LinkSetup setup(fixture);
    for (auto _ : state) {
        state.PauseTiming();
        setup.link->setObject(setup.document);
        state.ResumeTiming();
        setup.document->removeFromParent();
    }
    counters(state, fixture);
}
BENCHMARK(LinkRemove)->Unit(benchmark::kMillisecond);

void BuildNodeByNode(benchmark::State& state)
{
    MetaLibrary* library = catalogue();
    int const nodes = int(state.range(0));
    for (auto _ : state) {
        auto document = library->createObject(QStringLiteral("_LogicDocument")).dynamicCast<LogicDocument>();
        for (int i = 0; i < nodes; i += 10)
            addGroup(
                library, i, [&document] { return document->getNodeContainer(); },
                [&document] { return document->getConnectionContainer(); });
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["nodes"] = nodes;
    state.counters["time_per_node"] = benchmark::Counter(
        double(nodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BuildNodeByNode)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
