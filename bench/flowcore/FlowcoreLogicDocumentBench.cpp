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

// Everything the benchmarks of one size share: the catalogue and the saved
// document. Made once per size; building takes a while.
struct Fixture
{
    std::unique_ptr<MetaLibrary> library;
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
        application();
        library = std::make_unique<MetaLibrary>();
        registerWorkcoreMetaObjects(library.get());
        LogicDocument::registerMetaObjects(library.get());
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

    QSharedPointer<BaseObject> node(QSharedPointer<ContainerObject> const& nodes, char const* type, int index,
        std::initializer_list<std::pair<char const*, QVariant>> properties)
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

    QSharedPointer<LogicDocument> build(int const nodeCount)
    {
        int const wireCount = nodeCount / 2;
        auto document = library->createObject(QStringLiteral("_LogicDocument")).dynamicCast<LogicDocument>();
        document->setProperty(QStringLiteral("displayName"), QStringLiteral("Large"));
        QSharedPointer<ContainerObject> nodes = document->getNodeContainer();
        QSharedPointer<ContainerObject> wires = document->getConnectionContainer();
        char const* const operators[] = {"+", "-", "*", "<<", "|", "&", "^", "=="};
        QList<QSharedPointer<BaseObject>> made;
        made.reserve(nodeCount);
        // Groups of ten nodes: an input, a variable, five operators in a
        // chain, a condition, a variable writer and an output.
        for (int i = 0; i < nodeCount; i += 10) {
            made << node(nodes, "_LogicBlockInput", i, {{"_type", "int"}, {"default", i % 100}});
            made << node(nodes, "_LogicBlockVariable", i + 1, {{"_type", "int"}, {"value", 0}});
            for (int k = 0; k < 5; ++k) {
                made << node(nodes, "_LogicOperatorBinary", i + 2 + k,
                    {{"operator", operators[(i / 10 + k) % 8]}, {"_type", "int"}, {"right", k + 1}});
            }
            made << node(nodes, "_LogicCondition", i + 7, {});
            made << node(nodes, "_LogicVariableWriter", i + 8, {{"_type", "int"}});
            made << node(nodes, "_LogicBlockOutput", i + 9, {{"_type", "int"}});
        }
        // Five wires per group: input into the chain, along the chain and
        // out to the output.
        char const* const sourceConnectors[] = {"value", "result", "result", "result", "result"};
        for (int w = 0; w < wireCount; ++w) {
            int const group = (w / 5) * 10;
            int const step = w % 5;
            int const source = step == 0 ? group : group + 1 + step;
            int const target = step == 4 ? group + 9 : group + 2 + step;
            auto connection = library->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
            connection->setConnectionType(Connection::OutputInput);
            connection->setSourceObject(made.at(source)->getUuid());
            connection->setSourceConnector(QString::fromLatin1(sourceConnectors[step]));
            connection->setTargetObject(made.at(target)->getUuid());
            connection->setTargetConnector(step == 4 ? QStringLiteral("value") : QStringLiteral("left"));
            wires->add(connection);
        }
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
        QSharedPointer<BaseObject> document = BaseObject::internaliseFile(fixture.library.get(), fixture.path, {});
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
        MetaLibrary* library = fixture.library.get();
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

} // namespace
