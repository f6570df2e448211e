// Generating a document of 200 nodes: inputs, variables, chains of
// operators, outputs, slots, signals, conditions and variable writers, all
// wired. Reports documents per second as items_per_second; the goal is
// 2,000 documents/s. Generate is one whole generation through the
// generator's entry point, both files included (unchanged after the first
// round, so they are compared and left alone). The last two split the time:
// the emitters without the type-dependency walk, and that walk alone.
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

#include <memory>

namespace {

QGuiApplication& application()
{
    return benchApplication<QGuiApplication>("CodesmithGenerateBench");
}

std::unique_ptr<MetaLibrary> makeCatalogue()
{
    application();
    auto library = std::make_unique<MetaLibrary>();
    LogicDocument::registerMetaObjects(library.get());
    ActorDocument::registerMetaObjects(library.get());
    WidgetDocument::registerMetaObjects(library.get());
    ApplicationDocument::registerMetaObjects(library.get());
    MetaParser parser(library.get());
    QDir const framework(QStringLiteral(LOOMWRIGHT_FRAMEWORK_DIR));
    for (QString const& header : framework.entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name))
        parser.parseFile(framework.filePath(header));
    return library;
}

class DocumentBuilder
{
public:
    explicit DocumentBuilder(MetaLibrary* library)
        : m_Library(library)
        , m_Document(library->createObject(QStringLiteral("_ActorDocument")).dynamicCast<LogicDocument>())
    { }

    QSharedPointer<BaseObject> node(QString const& type, QString const& name,
        std::initializer_list<std::pair<char const*, QVariant>> properties = {})
    {
        QSharedPointer<BaseObject> object = m_Library->createObject(type);
        object->setName(name);
        object->setY(m_Row++);
        for (auto const& property : properties)
            object->setProperty(QString::fromLatin1(property.first), property.second);
        m_Document->getNodeContainer()->add(object);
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
        m_Document->getConnectionContainer()->add(connection);
    }

    QSharedPointer<LogicDocument> document() const { return m_Document; }
    int nodes() const { return m_Nodes; }

private:
    MetaLibrary* m_Library;
    QSharedPointer<LogicDocument> m_Document;
    int m_Row = 0;
    int m_Nodes = 0;
};

// Ten groups of twenty nodes: two inputs, two variables, eight operators in
// a chain, two outputs, a slot, a signal, a condition and two variable
// writers, and a watcher.
QSharedPointer<LogicDocument> makeDocument(MetaLibrary* library, int& nodes)
{
    using C = Connection;
    DocumentBuilder b(library);
    for (int g = 0; g < 10; ++g) {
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
    nodes = b.nodes();
    return b.document();
}

void Generate(benchmark::State& state)
{
    auto library = makeCatalogue();
    int nodes = 0;
    auto document = makeDocument(library.get(), nodes);
    LogicCodesmith codesmith(library.get());
    int errors = 0;
    QObject::connect(&codesmith, &LogicCodesmith::log,
        [&errors](QString const&, ErrorType type, QString const&) { errors += type == ErrorTypeError ? 1 : 0; });
    QTemporaryDir dir;
    QString const source = dir.filePath(QStringLiteral("Bench.c"));
    QString const header = dir.filePath(QStringLiteral("Bench.h"));
    for (auto _ : state)
        codesmith.generate(document, QStringLiteral("Bench"), source, header);
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = nodes;
    state.counters["errors"] = errors;
    state.counters["chars_per_document"] = double(QFileInfo(source).size() + QFileInfo(header).size());
}
BENCHMARK(Generate)->Unit(benchmark::kMicrosecond);

void GenerateTextWithoutIncludes(benchmark::State& state)
{
    auto library = makeCatalogue();
    int nodes = 0;
    auto document = makeDocument(library.get(), nodes);
    WidgetPropertyTables const tables;
    GenerationRun run(library.get(), tables, [](ErrorType, QString const&) {}, {});
    for (auto _ : state) {
        GenerationRun::Output const output = run.run(document, QStringLiteral("Bench"), QStringLiteral("Bench.h"));
        benchmark::DoNotOptimize(output);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GenerateTextWithoutIncludes)->Unit(benchmark::kMicrosecond);

void TypeDependencies(benchmark::State& state)
{
    auto library = makeCatalogue();
    int nodes = 0;
    auto document = makeDocument(library.get(), nodes);
    LogicCodesmith codesmith(library.get());
    for (auto _ : state) {
        QSet<QString> headerNames;
        QSet<QString> sourceNames;
        codesmith.listTypeDependencies(document, headerNames, sourceNames);
        benchmark::DoNotOptimize(headerNames);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TypeDependencies)->Unit(benchmark::kMicrosecond);

} // namespace
