// A realistic large logic document: 100,000 nodes of the built-in kinds
// (inputs, variables, operators, conditions, writers, outputs) and 50,000
// wires between them, about 150,000 objects in all.
//
// LoadLogicDocument opens the saved file as the designer does and reports
// objects per second; PlainReaderPass is a bare QXmlStreamReader pass over
// the same file, the yardstick: the goal is loading within 1.5 times its
// time. The Link* cases hand the loaded document to a file link of a project
// (attach, close, remove from the link); the goal is a time that depends on
// what changes, not on the size of the document.
//
// BuildNodeByNode makes documents of 2,000, 5,000 and 10,000 nodes the way
// the editors and the clipboard do, asking the document for its node and
// wire containers for every object it adds; time_per_node stays the same at
// every size when adding costs the same however full the document is.
#include "BenchApplication.h"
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
#include <QXmlStreamReader>

#include <functional>
#include <memory>

namespace {

int const kNodes = 100000;
int const kWires = 50000;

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

// Everything the loading benchmarks share: the saved document and a
// project with a link to it. Made once; building takes a while.
struct Fixture
{
    MetaLibrary* library = catalogue();
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    int objects = 0;

    static Fixture& get()
    {
        static Fixture fixture;
        return fixture;
    }

private:
    Fixture()
    {
        path = dir.filePath(QStringLiteral("Large.logic"));
        QSharedPointer<LogicDocument> document = build();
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

    QSharedPointer<LogicDocument> build()
    {
        auto document = library->createObject(QStringLiteral("_LogicDocument")).dynamicCast<LogicDocument>();
        document->setProperty(QStringLiteral("displayName"), QStringLiteral("Large"));
        QSharedPointer<ContainerObject> const nodes = document->getNodeContainer();
        QSharedPointer<ContainerObject> const wires = document->getConnectionContainer();
        static_assert(kWires * 2 == kNodes, "five wires per group of ten nodes");
        for (int i = 0; i < kNodes; i += 10)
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

void LoadLogicDocument(benchmark::State& state)
{
    Fixture& fixture = Fixture::get();
    for (auto _ : state) {
        QSharedPointer<BaseObject> document = BaseObject::internaliseFile(fixture.library, fixture.path, {});
        if (!document)
            state.SkipWithError("load failed");
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * fixture.objects);
    counters(state, fixture);
}
BENCHMARK(LoadLogicDocument)->Unit(benchmark::kMillisecond);

// The yardstick: every token of the file, nothing kept.
void PlainReaderPass(benchmark::State& state)
{
    Fixture& fixture = Fixture::get();
    for (auto _ : state) {
        QFile file(fixture.path);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&file);
        qint64 elements = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        if (reader.hasError())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(elements);
    }
    state.SetItemsProcessed(state.iterations() * fixture.objects);
    counters(state, fixture);
}
BENCHMARK(PlainReaderPass)->Unit(benchmark::kMillisecond);

// The same with the whole file read into memory first (reading included).
void PlainReaderPassInMemory(benchmark::State& state)
{
    Fixture& fixture = Fixture::get();
    for (auto _ : state) {
        QFile file(fixture.path);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(file.readAll());
        qint64 elements = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        if (reader.hasError())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(elements);
    }
    state.SetItemsProcessed(state.iterations() * fixture.objects);
    counters(state, fixture);
}
BENCHMARK(PlainReaderPassInMemory)->Unit(benchmark::kMillisecond);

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
    Fixture& fixture = Fixture::get();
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
    Fixture& fixture = Fixture::get();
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
    Fixture& fixture = Fixture::get();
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
