// Reads annotated headers into a catalogue: a 5,000-line header of the mix
// widget libraries have (types, enumerations, functions with parameters,
// widgets with inputs, variables and connectors, comments and plain C
// between them), and a 10 MB one as a project with many images gives,
// where the image converter's cell functions, one annotation each, make up
// most of the catalogue. The large case also reports the memory the reading
// takes: the catalogue it leaves, and the peak above what the process held
// before.
#include <MetaLibrary.h>
#include <MetaParser.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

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

// Goal: at least 20 MB/s, and memory in proportion to the catalogue, for
// a first reading and for reading the same header again (which replaces the
// group the previous reading left). The first reading's peak is the one that
// counts; run this case alone, in a fresh process, for a meaningful peak:
// --benchmark_filter=Large.
class LargeHeader
{
public:
    LargeHeader()
    {
        ensureApplication();
        path = dir.filePath(QStringLiteral("Images.h"));
        size = writeLargeHeader(path, 10 * 1024 * 1024);
    }
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
};

LargeHeader const& largeHeader()
{
    static LargeHeader const header;
    return header;
}

// Each iteration reads the header into a new catalogue; making and
// destroying the catalogue is not timed.
void BM_ParseLargeHeader(benchmark::State& state)
{
    LargeHeader const& header = largeHeader();
    state.counters["MB"] = header.size / 1e6;
    // The first reading of the process is measured; the framework calls
    // this function more than once.
    static bool measured = false;
    static double catalogueMB = 0;
    static double peakMB = 0;
    static double objects = 0;
    int problems = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::size_t const heapBefore = heapInUse();
        long const peakBefore = peakResidentKiB();
        {
            MetaLibrary library;
            MetaParser parser(&library);
            QObject::connect(&parser, &MetaParser::log, [&problems] { ++problems; });
            state.ResumeTiming();
            bool const ok = parser.parseFile(header.path);
            benchmark::DoNotOptimize(ok);
            state.PauseTiming();
            objects = library.list(header.path).size();
            if (!measured) {
                measured = true;
                peakMB = (peakResidentKiB() - peakBefore) / 1e3;
                catalogueMB = (heapInUse() - heapBefore) / 1e6;
            }
        }
        state.ResumeTiming();
    }
    if (problems != 0)
        state.SkipWithError("the header did not read cleanly");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * header.size);
    state.counters["objects"] = objects;
    state.counters["catalogue_MB"] = catalogueMB;
    state.counters["peak_MB"] = peakMB;
}
BENCHMARK(BM_ParseLargeHeader)->Unit(benchmark::kMillisecond);

// Each iteration reads the header again into a catalogue that holds it
// already, as when a changed library header is read anew.
void BM_RereadLargeHeader(benchmark::State& state)
{
    LargeHeader const& header = largeHeader();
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
