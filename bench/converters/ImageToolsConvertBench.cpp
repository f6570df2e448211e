/*
 * Times image conversion from the smallest step up to the whole program: a plain Qt decode, the
 * in-process load, encode and deflate chains, their encoding and deflating steps alone, palette
 * reduction, and finally the converter run as a child process. Nearly all cases start from the
 * same PNG, which is drawn on first use and then shared for the rest of the process, so their
 * times can be set side by side. The cases for single steps prepare their input before the timed
 * loop, while the chains repeat the loading in each iteration. Reduction also scores the quality
 * of its last result, outside the loop.
 */
#include "ChipEncoder.h"
#include "ChipFormat.h"
#include "Dxt1Encoder.h"
#include "ImageInput.h"
#include "PaletteQuantiser.h"
#include "TestImages.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// An 800×480 screen-like picture: gradients, shapes and text edges.
struct Fixture
{
    // Owns the folder that holds the PNG, so the path in `png` is good only as long as the fixture
    // lives.
    QTemporaryDir dir;
    QString png;

    Fixture()
    {
        // The pixels start uninitialised; the opaque gradient over the whole rectangle gives each
        // of them a value before the shapes are blended on top.
        QImage image(800, 480, QImage::Format_ARGB32);
        QPainter p(&image);
        QLinearGradient back(0, 0, 800, 480);
        back.setColorAt(0, QColor(20, 40, 90));
        back.setColorAt(1, QColor(200, 120, 40));
        p.fillRect(image.rect(), back);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 40; ++i) {
            // The factors 37 and 53 scatter the centres by wrapping at the edges: i = 30 gives x =
            // 1110 % 800 = 310 and y = 1590 % 480 = 150. The hue moves 9 degrees a step and ends
            // at 351, so no two shapes share one.
            QRadialGradient g(QPointF(37 * i % 800, 53 * i % 480), 30 + i);
            g.setColorAt(0, QColor::fromHsv(i * 9 % 360, 200, 250, 220));
            g.setColorAt(1, QColor::fromHsv(i * 9 % 360, 200, 90, 0));
            p.setBrush(g);
            p.setPen(QPen(QColor::fromHsv(i * 9 % 360, 120, 255), 2));
            p.drawEllipse(QPointF(37 * i % 800, 53 * i % 480), 30 + i, 20 + i);
        }
        // Painting has to be finished before the image is saved.
        p.end();
        png = dir.filePath(QStringLiteral("screen.png"));
        image.save(png);
    }
};

Fixture& fixture()
{
    // Built by the first caller, not at program start, so the drawing happens after main() has
    // made the application object.
    static Fixture f;
    return f;
}

// One iteration is two full decodes from the file, so the time of a single decode is half the
// figure reported.
void DecodeTwiceWithQt(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            QImage image(fixture().png);
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(DecodeTwiceWithQt)->Unit(benchmark::kMillisecond);

// What rasterkit does: load, encode, compress to the chip's zlib stream.
void ConvertInProcess(benchmark::State& state)
{
    // The result is dereferenced unchecked: byNumber() must know each number that the registration
    // passes.
    ChipFormat const& format = *ChipFormat::byNumber(int(state.range(0)));
    state.SetLabel(format.name);
    for (auto _ : state) {
        QString error;
        QImage const image = ImageInput::load(fixture().png, &error);
        ChipEncoder::Result const r = ChipEncoder::encode(image, format);
        QByteArray const bin = ChipEncoder::deflate(r.data, 6);
        benchmark::DoNotOptimize(bin.constData());
    }
}
// DenseRange includes both ends, so this makes 13 cases, formats 0 to 12.
BENCHMARK(ConvertInProcess)->DenseRange(0, 12)->Unit(benchmark::kMillisecond);

// The parts: encoding alone, and the zlib stream at a level.
void EncodeOnly(benchmark::State& state)
{
    ChipFormat const& format = *ChipFormat::byNumber(int(state.range(0)));
    state.SetLabel(format.name);
    QString error;
    // Loaded once, before the loop, so that reading and decoding the PNG stay out of the encoding
    // time.
    QImage const image = ImageInput::load(fixture().png, &error);
    for (auto _ : state)
        benchmark::DoNotOptimize(ChipEncoder::encode(image, format).data.constData());
}
BENCHMARK(EncodeOnly)->DenseRange(0, 12)->Unit(benchmark::kMillisecond);

// The format is fixed and only the level varies, so the three cases compress the same bytes and
// differ in nothing but effort.
void DeflateOnly(benchmark::State& state)
{
    QString error;
    QImage const image = ImageInput::load(fixture().png, &error);
    QByteArray const data = ChipEncoder::encode(image, *ChipFormat::byNumber(7)).data;
    for (auto _ : state)
        benchmark::DoNotOptimize(ChipEncoder::deflate(data, int(state.range(0))).constData());
    // The label is the compressed size in bytes, which puts the gain of a level beside its time.
    // It comes from one more run after the loop, which is not timed.
    state.SetLabel(QByteArray::number(ChipEncoder::deflate(data, int(state.range(0))).size()).constData());
}
BENCHMARK(DeflateOnly)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

// What texsquash and the converter do: load, block-compress, compress each
// part.
void ConvertDxt1InProcess(benchmark::State& state)
{
    for (auto _ : state) {
        QString error;
        QImage const image = ImageInput::load(fixture().png, &error);
        Dxt1Encoder::Result const r = Dxt1Encoder::encode(image);
        // The four parts become four separate streams, so the time holds one encoding and four
        // compressions at level 6.
        for (QByteArray const* part : {&r.b0, &r.b1, &r.c0, &r.c1})
            benchmark::DoNotOptimize(ChipEncoder::deflate(*part, 6).constData());
    }
}
BENCHMARK(ConvertDxt1InProcess)->Unit(benchmark::kMillisecond);

void Dxt1EncodeOnly(benchmark::State& state)
{
    QString error;
    QImage const image = ImageInput::load(fixture().png, &error);
    for (auto _ : state)
        benchmark::DoNotOptimize(Dxt1Encoder::encode(image).b0.constData());
}
BENCHMARK(Dxt1EncodeOnly)->Unit(benchmark::kMillisecond);

// Reduction to 256 colours, with the mean error of the result (0 to 255
// a channel of premultiplied ARGB) beside two yardsticks: Qt's ordered
// dither to its fixed palette (the former way), and pngquant without
// dithering, a standard reduction, when installed (its time includes its
// process and PNG files).
enum Reducer {
    // The values double as the second benchmark argument and as indexes into `names` in Reduce, so
    // the order here and there must agree.
    Ours,
    QtDither,
    Pngquant
};

void Reduce(benchmark::State& state)
{
    // The first argument picks the picture, 0 for the icon and 1 for the screen; arguments {1, 2}
    // are thus labelled "screen 800x480, pngquant".
    QImage const image
        = state.range(0) == 0 ? TestImages::icon() : QImage(fixture().png).convertToFormat(QImage::Format_ARGB32);
    auto const reducer = Reducer(state.range(1));
    static char const* const names[] = {"ours", "Qt dither", "pngquant"};
    state.SetLabel(std::string(state.range(0) == 0 ? "icon 64x64, " : "screen 800x480, ") + names[reducer]);
    QString const pngquant = QStandardPaths::findExecutable(QStringLiteral("pngquant"));
    if (reducer == Pngquant && pngquant.isEmpty()) {
        // Returning before the loop leaves this case marked as skipped, while the other reducers
        // still run.
        state.SkipWithError("pngquant is not installed");
        return;
    }
    QTemporaryDir dir;
    QString const in = dir.filePath(QStringLiteral("in.png"));
    QString const out = dir.filePath(QStringLiteral("out.png"));
    image.save(in);
    // Outlives the loop, so the error is computed from the picture of the last iteration.
    QImage shown;
    for (auto _ : state) {
        switch (reducer) {
        case Ours: {
            PaletteQuantiser::Result const r = PaletteQuantiser::quantise(image, true);
            benchmark::DoNotOptimize(r.indices.constData());
            // This reducer yields indices, not a picture. Rendering them serves only the error
            // figure, so it is kept out of the time.
            state.PauseTiming();
            shown = PaletteQuantiser::render(r, image.width(), image.height());
            state.ResumeTiming();
            break;
        }
        case QtDither:
            shown = image.convertToFormat(QImage::Format_Indexed8, Qt::OrderedDither | Qt::OrderedAlphaDither);
            break;
        case Pngquant:
            // Blocks until the program ends. Without --force it would refuse to replace the `out`
            // file left by the previous iteration.
            QProcess::execute(pngquant, {"--nofs", "--force", "--output", out, "256", in});
            shown = QImage(out);
            break;
        }
    }
    state.counters["error"] = PaletteQuantiser::meanError(image, shown);
}
BENCHMARK(Reduce)->ArgsProduct({{0, 1}, {Ours, QtDither, Pngquant}})->Unit(benchmark::kMillisecond);

// The whole converter program, with the start of the tool.
void ConverterProgram(benchmark::State& state)
{
    // Indexed by the benchmark argument, so the range in the registration must follow the length
    // of this list.
    static char const* const formats[] = {"RGB565", "PALETTED565", "L4", "DXT1", "PNG"};
    char const* const format = formats[state.range(0)];
    state.SetLabel(format);
    QTemporaryDir dir;
    // The base name has to match the "screen" given to --name below.
    QFile properties(dir.filePath(QStringLiteral("screen.properties")));
    properties.open(QIODevice::WriteOnly);
    // Both values are filled in by one arg() call, so a percent sign in the path cannot be taken
    // for a place marker.
    properties.write(QStringLiteral("<!DOCTYPE Properties>\n<Properties><ResourceFile>%1</ResourceFile>"
                                    "<Format>%2</Format></Properties>\n")
                         .arg(fixture().png, QLatin1String(format))
                         .toUtf8());
    // Closing flushes the text to disk before the child process is started.
    properties.close();
    for (auto _ : state) {
        QProcess process;
        // BITMAPCONVERTER must be defined by the build as a string literal. Each iteration starts
        // a new process, so its start and exit are part of the time.
        process.start(QStringLiteral(BITMAPCONVERTER),
            {"--generatedDir", dir.path(), "--dataDir", dir.path(), "--cacheDir", dir.path(), "--name", "screen"});
        process.waitForFinished(60000);
        if (process.exitCode() != 0)
            state.SkipWithError("conversion failed");
    }
}
BENCHMARK(ConverterProgram)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

// Written out because the application object must exist before the benchmarks start processes and
// load images, and must last until they are done.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
