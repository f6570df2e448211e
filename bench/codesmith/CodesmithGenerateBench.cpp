// Generating a document of nodes of every common kind: inputs, variables,
// chains of operators, outputs, slots, signals, conditions and variable
// writers, all wired, in groups of twenty. Each case runs at 200 nodes (the
// size a page's logic usually has; items_per_second is documents per second
// there, the goal being 5,000) and at 2,000, 5,000 and 10,000 nodes, where
// time_per_node shows whether the time grows in proportion to the size (the
// goal: the same figure at every size).
//
// Generate is one whole generation through the generator's entry point,
// both files included (unchanged after the first round, so they are
// compared and left alone). The next two split the time: the emitters
// without the type-dependency walk, and that walk alone. ReadDocumentOnce is
// the yardstick for the growth with size: one bare reading of the document.
#include "BenchApplication.h"
#include "GenerationRun.h"
#include "LogicCodesmith.h"
#include "WidgetPropertyTables.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <Connection.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaParser.h>
#include <WidgetDocument.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

QGuiApplication& application()
{
    return benchApplication<QGuiApplication>("CodesmithGenerateBench");
}

// The catalogue with the framework's headers, made once for the program.
MetaLibrary* catalogue()
{
    static std::unique_ptr<MetaLibrary> const library = [] {
        application();
        auto made = std::make_unique<MetaLibrary>();
        LogicDocument::registerMetaObjects(made.get());
        ActorDocument::registerMetaObjects(made.get());
        WidgetDocument::registerMetaObjects(made.get());
        ApplicationDocument::registerMetaObjects(made.get());
        MetaParser parser(made.get());
        QDir const framework(QStringLiteral(LOOMWRIGHT_FRAMEWORK_DIR));
        for (QString const& header : framework.entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name))
            parser.parseFile(framework.filePath(header));
        return made;
    }();
    return library.get();
}

class DocumentBuilder
{
public:
    explicit DocumentBuilder(MetaLibrary* library)
        : m_Library(library)
        , m_Document(library->createObject(QStringLiteral("_ActorDocument")).dynamicCast<LogicDocument>())
        , m_NodeContainer(m_Document->getNodeContainer())
        , m_ConnectionContainer(m_Document->getConnectionContainer())
    { }

    QSharedPointer<BaseObject> node(QString const& type, QString const& name,
        std::initializer_list<std::pair<char const*, QVariant>> properties = {})
    {
        QSharedPointer<BaseObject> object = m_Library->createObject(type);
        object->setName(name);
        object->setY(m_Row++);
        for (auto const& property : properties)
            object->setProperty(QString::fromLatin1(property.first), property.second);
        m_NodeContainer->add(object);
        ++m_Nodes;
        return object;
    }

    void wire(QSharedPointer<BaseObject> const& source, char const* sc, QSharedPointer<BaseObject> const& target,
        char const* tc, Connection::ConnectionType kind)
    {
        auto connection = m_Library->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
        connection->setConnectionType(kind);
        connection->setSourceObject(source->getUuid());
        connection->setSourceConnector(QString::fromLatin1(sc));
        connection->setTargetObject(target->getUuid());
        connection->setTargetConnector(QString::fromLatin1(tc));
        m_ConnectionContainer->add(connection);
    }

    QSharedPointer<LogicDocument> document() const { return m_Document; }
    int nodes() const { return m_Nodes; }

private:
    MetaLibrary* m_Library;
    QSharedPointer<LogicDocument> m_Document;
    // Held, not looked up per node: building is not what is measured here.
    QSharedPointer<ContainerObject> m_NodeContainer;
    QSharedPointer<ContainerObject> m_ConnectionContainer;
    int m_Row = 0;
    int m_Nodes = 0;
};

// Groups of twenty nodes: two inputs, two variables, eight operators in a
// chain, two outputs, a slot, a signal, a condition and two variable
// writers, and a watcher.
constexpr int kGroupNodes = 20;

QSharedPointer<LogicDocument> makeDocument(MetaLibrary* library, int groups)
{
    using C = Connection;
    DocumentBuilder b(library);
    for (int g = 0; g < groups; ++g) {
        QString const n = QString::number(g);
        auto in1 = b.node("_LogicBlockInput", "In" + n, {{"_type", "int"}, {"default", g}});
        auto in2 = b.node("_LogicBlockInput", "Gain" + n, {{"_type", "vx_fixed16_t"}, {"default", 1.5}});
        auto var1 = b.node("_LogicBlockVariable", "Total" + n, {{"_type", "int"}, {"value", 0}, {"access", "Public"}});
        auto var2 = b.node("_LogicBlockVariable", "Scaled" + n, {{"_type", "vx_fixed16_t"}, {"value", 0}});
        QSharedPointer<BaseObject> previous = in1;
        char const* const ops[] = {"+", "*", "-", "<<", "|", "&", "^", "+"};
        for (int i = 0; i < 8; ++i) {
            auto op = b.node("_LogicOperatorBinary", "Op" + n + "_" + QString::number(i),
                {{"operator", ops[i]}, {"_type", i == 1 ? "vx_fixed16_t" : "int"}, {"right", i + 1}});
            b.wire(previous, previous == in1 ? "value" : "result", op, "left", C::OutputInput);
            if (i == 1)
                b.wire(in2, "value", op, "right", C::OutputInput);
            previous = op;
        }
        auto out1 = b.node("_LogicBlockOutput", "Result" + n, {{"_type", "int"}});
        b.wire(previous, "result", out1, "value", C::OutputInput);
        auto out2 = b.node("_LogicBlockOutput", "Current" + n, {{"_type", "int"}});
        b.wire(var1, "value", out2, "value", C::VariableInput);
        auto slot = b.node("_LogicBlockSlot", "Step" + n);
        auto signal = b.node("_LogicBlockSignal", "Stepped" + n);
        auto condition = b.node("_LogicCondition", "Check" + n);
        auto write1 = b.node("_LogicVariableWriter", "Store" + n, {{"_type", "int"}});
        auto write2 = b.node("_LogicVariableWriter", "Keep" + n, {{"_type", "vx_fixed16_t"}});
        auto watcher = b.node("_LogicWatcher", "Watch" + n, {{"variables", QVariantList{"int"}}});
        b.wire(slot, "signal", condition, "call", C::SignalSlot);
        b.wire(in1, "value", condition, "if", C::OutputInput);
        b.wire(condition, "then", write1, "write", C::SignalSlot);
        b.wire(condition, "else", write2, "write", C::SignalSlot);
        b.wire(previous, "result", write1, "value", C::OutputInput);
        b.wire(write1, "target", var1, "value", C::WriterVariable);
        b.wire(in2, "value", write2, "value", C::OutputInput);
        b.wire(write2, "target", var2, "value", C::WriterVariable);
        b.wire(slot, "signal", watcher, "check", C::SignalSlot);
        b.wire(var1, "value", watcher, "variables:0", C::VariableInput);
        b.wire(watcher, "changed", signal, "slot", C::SignalSlot);
    }
    Q_ASSERT(b.nodes() == groups * kGroupNodes);
    return b.document();
}

// The document of `nodes` nodes, made once per size for the program.
QSharedPointer<LogicDocument> document(int nodes)
{
    static std::map<int, QSharedPointer<LogicDocument>> documents;
    QSharedPointer<LogicDocument>& made = documents[nodes];
    if (!made)
        made = makeDocument(catalogue(), nodes / kGroupNodes);
    return made;
}

// Documents per second as items_per_second, and the time per node.
void report(benchmark::State& state, int nodes)
{
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = nodes;
    state.counters["time_per_node"] = benchmark::Counter(
        double(nodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(200)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

void Generate(benchmark::State& state)
{
    int const nodes = int(state.range(0));
    MetaLibrary* library = catalogue();
    QSharedPointer<LogicDocument> const document = ::document(nodes);
    LogicCodesmith codesmith(library);
    int errors = 0;
    QObject::connect(&codesmith, &LogicCodesmith::log,
        [&errors](QString const&, ErrorType type, QString const&) { errors += type == ErrorTypeError ? 1 : 0; });
    QTemporaryDir dir;
    QString const source = dir.filePath(QStringLiteral("Bench.c"));
    QString const header = dir.filePath(QStringLiteral("Bench.h"));
    for (auto _ : state)
        codesmith.generate(document, QStringLiteral("Bench"), source, header);
    report(state, nodes);
    state.counters["errors"] = errors;
    state.counters["chars_per_document"] = double(QFileInfo(source).size() + QFileInfo(header).size());
}
BENCHMARK(Generate)->Apply(sizes);

void GenerateTextWithoutIncludes(benchmark::State& state)
{
    int const nodes = int(state.range(0));
    QSharedPointer<LogicDocument> const document = ::document(nodes);
    WidgetPropertyTables const tables;
    GenerationRun run(catalogue(), tables, [](ErrorType, QString const&) {}, {});
    for (auto _ : state) {
        GenerationRun::Output const output = run.run(document, QStringLiteral("Bench"), QStringLiteral("Bench.h"));
        benchmark::DoNotOptimize(output);
    }
    report(state, nodes);
}
BENCHMARK(GenerateTextWithoutIncludes)->Apply(sizes);

void TypeDependencies(benchmark::State& state)
{
    int const nodes = int(state.range(0));
    QSharedPointer<LogicDocument> const document = ::document(nodes);
    LogicCodesmith codesmith(catalogue());
    for (auto _ : state) {
        QSet<QString> headerNames;
        QSet<QString> sourceNames;
        codesmith.listTypeDependencies(document, headerNames, sourceNames);
        benchmark::DoNotOptimize(headerNames);
    }
    report(state, nodes);
}
BENCHMARK(TypeDependencies)->Apply(sizes);

// The yardstick for the growth with size: the least any generator must read,
// each node's name, uuid, place, type and value type and each wire's ends,
// once, in the document's own order. Its time per node grows with the size
// only as far as the memory makes a first reading of a larger document
// slower; the generator's time per node beside it shows how much more of the
// growth is the generator's own.
void ReadDocumentOnce(benchmark::State& state)
{
    int const nodes = int(state.range(0));
    QSharedPointer<LogicDocument> const document = ::document(nodes);
    QString const typeProperty = QStringLiteral("_type");
    for (auto _ : state) {
        qint64 sum = 0;
        document->iterateNodes([&sum, &typeProperty](QSharedPointer<BaseObject> const& node) {
            sum += node->getName().size() + node->getY() + node->getTypeName().size()
                + node->getPropertyText(typeProperty).size() + qint64(node->getUuid().data1);
        });
        for (QSharedPointer<BaseObject> const& child : document->getConnectionContainer()->getChildren()) {
            Connection::EndsInPlace const ends = static_cast<Connection const&>(*child).getEndsInPlace();
            sum += ends.type + qint64(ends.sourceObject.data1) + qint64(ends.targetObject.data1)
                + (ends.sourceConnector ? ends.sourceConnector->size() : 0)
                + (ends.targetConnector ? ends.targetConnector->size() : 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state, nodes);
}
BENCHMARK(ReadDocumentOnce)->Apply(sizes);

} // namespace
