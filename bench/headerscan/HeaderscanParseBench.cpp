// Reads annotated headers into a catalogue: a 5,000-line header of the mix
// widget libraries have (types, enumerations, functions with parameters,
// widgets with inputs, variables and connectors, comments and plain C
// between them), and large ones (1, 10 and 100 MB) as a project with many
// images gives, where the image converter's cell functions, one annotation
// each, make up most of the catalogue.
//
// The large headers are read beside `tcc -E` on the same file, the
// yardstick (`tcc_ms`, and `ratio`, reading over tcc): the goal is a ratio
// below 1 at every size, for the first reading of a fresh process
// (BM_FirstReading, each made by a process of its own, which also reports
// the memory the reading leaves in the catalogue and its peak) as well as
// for a reading into a new catalogue in a process that has read before
// (BM_Reading).
#include <MetaLibrary.h>
#include <MetaParser.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr int kLines = 5000;

// Meta descriptions take colours from the palette: they want an application.
// It lives until the process ends (destroying it among the static
// destructors would outlive parts of Qt).
void ensureApplication()
{
    static QGuiApplication* application = nullptr;
    if (application)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "HeaderscanParseBench";
    static char* argv[] = {name, nullptr};
    application = new QGuiApplication(argc, argv);
}

QStringList block(int n)
{
    QString const id = QString::number(n);
    return {
        QStringLiteral("/*"),
        QStringLiteral(" * Gauge widget number %1: shows a value between its limits").arg(id),
        QStringLiteral(" * and signals when it changes."),
        QStringLiteral(" */"),
        QStringLiteral("KRO_WIDGET(Gauge_%1, Width = 120, Height = 40, DisplayName = \"Gauge %1, \\\"round\\\"\")")
            .arg(id),
        QStringLiteral("typedef struct"),
        QStringLiteral("{"),
        QStringLiteral("\tunion { void *Owner; Vx_Kro_Widget Widget; };"),
        QStringLiteral("\t// The value shown"),
        QStringLiteral("\tKRO_INPUT(Value, Type = vx_int16_t, Default = 5, Min = 0, Max = 100, SingleStep = 1)"),
        QStringLiteral("\tvx_int16_t (*Value)(void *context);"),
        QStringLiteral("\tKRO_INPUT(Style, Type = Gauge_Style_%1, Default = GAUGE_%1_ROUND)").arg(id),
        QStringLiteral("\tvx_uint8_t (*Style)(void *context);"),
        QStringLiteral("\tKRO_VARIABLE(Count, Type = int, ReadOnly)"),
        QStringLiteral("\tint Count;"),
        QStringLiteral("\tKRO_SIGNAL(Changed) // Sent when the value changes"),
        QStringLiteral("\tvoid (*Changed)(void *context);"),
        QStringLiteral("} Gauge_%1;").arg(id),
        QStringLiteral("KRO_SLOT(Render)"),
        QStringLiteral("KRO_SLOT(Update)"),
        QStringLiteral("KRO_END()"),
        QStringLiteral("void Gauge_%1__Initializer(Gauge_%1 *context);").arg(id),
        QStringLiteral(""),
        QStringLiteral("KRO_ENUM(Gauge_Style_%1, Type = vx_uint8_t)").arg(id),
        QStringLiteral("enum Gauge_Style_%1_e").arg(id),
        QStringLiteral("{"),
        QStringLiteral("\tGAUGE_%1_FLAT = 1, // flat").arg(id),
        QStringLiteral("\tGAUGE_%1_ROUND = 2,").arg(id),
        QStringLiteral("};"),
        QStringLiteral("KRO_END()"),
        QStringLiteral(""),
        QStringLiteral("// Draws the scale of a gauge"),
        QStringLiteral("KRO_RENDER(Gauge_%1_DrawScale, Type = void)").arg(id),
        QStringLiteral("\tKRO_PARAMETER(x, Type = vx_int16_t, Default = 0)"),
        QStringLiteral("\tKRO_PARAMETER(y, Type = vx_int16_t, Default = 0)"),
        QStringLiteral("\tKRO_PARAMETER(color, Type = vx_rgb32_t, Default = \"#ff8000\")"),
        QStringLiteral("void Gauge_%1_DrawScale(vx_int16_t x, vx_int16_t y, vx_rgb32_t color);").arg(id),
        QStringLiteral("KRO_TYPE(gauge_%1_handle_t, Native = pointer, Edit = library)").arg(id),
        QStringLiteral("typedef void *gauge_%1_handle_t;").arg(id),
        QStringLiteral(""),
    };
}

QByteArray header()
{
    QStringList lines = {QStringLiteral("#ifndef GAUGES_H"), QStringLiteral("#define GAUGES_H"),
        QStringLiteral("#include \"Vx_Kro_Widget.h\""), QString()};
    for (int n = 0; lines.size() < kLines; ++n)
        lines += block(n);
    lines = lines.mid(0, kLines - 1);
    lines.append(QStringLiteral("#endif /* GAUGES_H */"));
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// The annotations the image converter writes for an image of `cells`
// cells: one function for the whole image and one macro function per cell.
void appendImage(QByteArray& text, int n, int cells)
{
    QByteArray const name = "Image_" + QByteArray::number(n);
    text += "KRO_FUNCTION(" + name + ", Type = Vx_Kro_BitmapCell, Include = \"" + name
        + ".h\", Category = Images, Icon = \":/icons/images-stack.png\")\n"
          "KRO_PARAMETER(cell, Type = vx_uint16_t, Default = 0)\n"
          "KRO_END()\n\n";
    for (int i = 0; i < cells; ++i) {
        QByteArray const cell = name + "_" + QByteArray::number(i);
        text += "KRO_FUNCTION(" + cell + ", Type = Vx_Kro_BitmapCell, DisplayName = \"" + name + " cell "
            + QByteArray::number(i) + "\", Include = \"" + name
            + ".h\", Category = Images, Icon = \":/icons/image.png\", Macro)\n"
              "#define "
            + cell + "() ((Vx_Kro_BitmapCell){ .Info = &" + name + "__Info, .Cell = " + QByteArray::number(i)
            + " })\n\n";
    }
}

// Writes the header piece by piece, so that making it leaves no peak of
// its own in the process's memory.
qint64 writeLargeHeader(QString const& path, qint64 bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#ifndef IMAGES_H\n#define IMAGES_H\n#include \"Vx_Kro_Widget.h\"\n\n");
    QByteArray piece;
    for (int n = 0; file.size() < bytes; ++n) {
        piece.clear();
        if (n % 8 == 0)
            piece += block(n).join(QLatin1Char('\n')).toUtf8() + '\n';
        appendImage(piece, n, 12);
        file.write(piece);
    }
    file.write("#endif /* IMAGES_H */\n");
    return file.size();
}

std::size_t heapInUse()
{
    struct mallinfo2 const info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

long peakResidentKiB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ParseAnnotatedHeader(benchmark::State& state)
{
    ensureApplication();
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("Gauges.h"));
    QByteArray const text = header();
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    MetaLibrary library;
    MetaParser parser(&library);
    int problems = 0;
    QObject::connect(&parser, &MetaParser::log, [&problems] { ++problems; });
    for (auto _ : state) {
        bool const ok = parser.parseFile(path);
        benchmark::DoNotOptimize(ok);
    }
    if (problems != 0)
        state.SkipWithError("the header did not read cleanly");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
    state.counters["lines"] = kLines;
    state.counters["types"] = library.list(path).size();
}
BENCHMARK(BM_ParseAnnotatedHeader)->Unit(benchmark::kMillisecond);

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A large header of `megabytes` MB in a folder of its own, with the file it
// includes (empty) beside it for tcc. Made once per size.
struct LargeHeader
{
    explicit LargeHeader(int megabytes)
    {
        path = dir.filePath(QStringLiteral("Images.h"));
        size = writeLargeHeader(path, qint64(megabytes) * 1024 * 1024);
        QFile included(dir.filePath(QStringLiteral("Vx_Kro_Widget.h")));
        included.open(QIODevice::WriteOnly);
    }
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;

    static LargeHeader const& get(int megabytes)
    {
        static std::map<int, std::unique_ptr<LargeHeader>> headers;
        std::unique_ptr<LargeHeader>& header = headers[megabytes];
        if (!header)
            header = std::make_unique<LargeHeader>(megabytes);
        return *header;
    }
};

// The yardstick: the wall-clock seconds of `tcc -E` on the file, output
// thrown away; negative when tcc is missing or fails.
double tccSeconds(QString const& path)
{
    static QString const tcc = QStandardPaths::findExecutable(QStringLiteral("tcc"));
    if (tcc.isEmpty())
        return -1;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    auto const start = std::chrono::steady_clock::now();
    process.start(
        tcc, {QStringLiteral("-E"), QStringLiteral("-xc"), path, QStringLiteral("-o"), QStringLiteral("/dev/null")});
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return secondsSince(start);
}

// What a first reading in a process of its own reports: seconds, and the
// catalogue's and the peak's MB.
struct FirstReading
{
    double seconds = -1;
    double catalogueMB = 0;
    double peakMB = 0;
};

// Reads `path` once into a new catalogue and prints what FirstReading holds;
// the benchmark program does this alone when started with --first-reading.
int readOnce(char const* path)
{
    ensureApplication();
    std::size_t const heapBefore = heapInUse();
    long const peakBefore = peakResidentKiB();
    MetaLibrary library;
    MetaParser parser(&library);
    int problems = 0;
    QObject::connect(&parser, &MetaParser::log, [&problems] { ++problems; });
    auto const start = std::chrono::steady_clock::now();
    bool const ok = parser.parseFile(QString::fromLocal8Bit(path));
    double const seconds = secondsSince(start);
    if (!ok || problems != 0)
        return 1;
    std::printf("%.6f %.3f %.3f\n", seconds, (heapInUse() - heapBefore) / 1e6, (peakResidentKiB() - peakBefore) / 1e3);
    return 0;
}

FirstReading firstReadingOf(QString const& path)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-reading"), path});
    FirstReading reading;
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return reading;
    QList<QByteArray> const fields = process.readAllStandardOutput().simplified().split(' ');
    if (fields.size() == 3) {
        reading.seconds = fields.at(0).toDouble();
        reading.catalogueMB = fields.at(1).toDouble();
        reading.peakMB = fields.at(2).toDouble();
    }
    return reading;
}

// The counters of a large header read beside tcc -E: summed seconds of both.
void reportAgainstTcc(benchmark::State& state, LargeHeader const& header, double reading, double tcc)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * header.size);
    state.counters["MB"] = header.size / 1e6;
    state.counters["tcc_ms"] = 1e3 * tcc / double(state.iterations());
    state.counters["ratio"] = reading / tcc;
}

// The sizes of the large headers; each iteration reads one whole.
void largeSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("MB")->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}

// Each iteration starts a process that reads the header once (its first
// reading, fresh memory and all), and runs tcc -E on it, by turns first or
// second.
void BM_FirstReading(benchmark::State& state)
{
    ensureApplication();
    LargeHeader const& header = LargeHeader::get(static_cast<int>(state.range(0)));
    double reading = 0;
    double tcc = 0;
    FirstReading last;
    bool tccFirst = false;
    for (auto _ : state) {
        tccFirst = !tccFirst;
        double const before = tccFirst ? tccSeconds(header.path) : 0;
        last = firstReadingOf(header.path);
        double const after = tccFirst ? 0 : tccSeconds(header.path);
        double const yardstick = tccFirst ? before : after;
        if (last.seconds < 0 || yardstick < 0) {
            state.SkipWithError(last.seconds < 0 ? "the header did not read cleanly" : "tcc -E failed");
            return;
        }
        state.SetIterationTime(last.seconds);
        reading += last.seconds;
        tcc += yardstick;
    }
    reportAgainstTcc(state, header, reading, tcc);
    state.counters["catalogue_MB"] = last.catalogueMB;
    state.counters["peak_MB"] = last.peakMB;
}
BENCHMARK(BM_FirstReading)->Apply(largeSizes);

// Each iteration reads the header into a new catalogue, in a process that
// has read it before, beside tcc -E; making and destroying the catalogue is
// not timed.
void BM_Reading(benchmark::State& state)
{
    ensureApplication();
    LargeHeader const& header = LargeHeader::get(static_cast<int>(state.range(0)));
    int problems = 0;
    auto readOnceHere = [&] {
        auto library = std::make_unique<MetaLibrary>();
        MetaParser parser(library.get());
        QObject::connect(&parser, &MetaParser::log, [&problems] { ++problems; });
        auto const start = std::chrono::steady_clock::now();
        parser.parseFile(header.path);
        return secondsSince(start);
    };
    readOnceHere();
    double reading = 0;
    double tcc = 0;
    for (auto _ : state) {
        double const seconds = readOnceHere();
        double const yardstick = tccSeconds(header.path);
        if (yardstick < 0) {
            state.SkipWithError("tcc -E failed");
            return;
        }
        state.SetIterationTime(seconds);
        reading += seconds;
        tcc += yardstick;
    }
    if (problems != 0)
        state.SkipWithError("the header did not read cleanly");
    reportAgainstTcc(state, header, reading, tcc);
}
BENCHMARK(BM_Reading)->Apply(largeSizes);

// Each iteration reads the 10 MB header again into a catalogue that holds
// it already, as when a changed library header is read anew.
void BM_RereadLargeHeader(benchmark::State& state)
{
    ensureApplication();
    LargeHeader const& header = LargeHeader::get(10);
    state.counters["MB"] = header.size / 1e6;
    MetaLibrary library;
    MetaParser parser(&library);
    int problems = 0;
    QObject::connect(&parser, &MetaParser::log, [&problems] { ++problems; });
    parser.parseFile(header.path);
    for (auto _ : state) {
        bool const ok = parser.parseFile(header.path);
        benchmark::DoNotOptimize(ok);
    }
    if (problems != 0)
        state.SkipWithError("the header did not read cleanly");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * header.size);
    state.counters["objects"] = library.list(header.path).size();
}
BENCHMARK(BM_RereadLargeHeader)->Unit(benchmark::kMillisecond);

} // namespace

// With --first-reading PATH the program reads that header once and prints
// what it took (see readOnce); otherwise it runs the benchmarks.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--first-reading") == 0)
        return readOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
