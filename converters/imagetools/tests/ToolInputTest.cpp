// The tools' command line and their answers to bad input.
#include "ImageInput.h"
#include "TestImages.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The assertion returns from this helper alone, so a caller runs on after a failed open. The bytes
// reach the disk when the file object closes at the end of the scope, before a tool is started on
// them.
void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ToolInputTest, UsageTextAndExitCodeForWrongArguments)
{
    QTemporaryDir dir;
    // Each case breaks the command line in one way: no arguments, a missing option, a format value
    // that is refused, or an option that is not known. No x.png is ever created, so exit code 1
    // rather than 2 also shows that the arguments are judged before the image is read.
    struct Case
    {
        char const* program;
        QStringList arguments;
    } const cases[] = {
        {RASTERKIT, {}},
        {RASTERKIT, {"-i", "x.png"}},
        {RASTERKIT, {"-i", "x.png", "-f", "13"}},
        {RASTERKIT, {"-i", "x.png", "-f", "RGB565"}},
        {RASTERKIT, {"-i", "x.png", "-f", "7", "-q"}},
        {TEXSQUASH, {}},
        {TEXSQUASH, {"-f", "x.png"}},
    };
    for (Case const& c : cases) {
        ToolRun const run = ToolRun::run(QString::fromLatin1(c.program), c.arguments, dir.path());
        EXPECT_EQ(run.exitCode, 1) << c.arguments.join(' ').toStdString();
        // The output is both streams merged, so starting with the usage text means that nothing
        // was printed before it.
        EXPECT_TRUE(run.output.startsWith(QStringLiteral("Usage: "))) << run.output.toStdString();
    }
}

TEST(ToolInputTest, BadImagesFailWithAMessageAndNoOutput)
{
    QImage const image(40, 30, QImage::Format_RGB32);
    QByteArray const good = TestImages::encoded(image, "PNG");
    // The decoders would fill in what these lack.
    QByteArray const jpeg = TestImages::encoded(image, "JPEG");
    QByteArray const bmp = TestImages::encoded(image, "BMP");
    struct Case
    {
        // Names the case in failures, and "missing" also steers the loop below: it has the same
        // empty bytes as "zero-size" and differs only in that no file is written.
        char const* name;
        QByteArray bytes;
        // A part of the expected output, not the whole of it.
        char const* message;
    } const cases[] = {
        {"zero-size", QByteArray(), "is empty"},
        {"truncated", good.left(good.size() / 2), "Could not load image"},
        {"corrupt", QByteArray(good.size(), 'x'), "Could not load image"},
        {"truncated jpeg", jpeg.chopped(2), "the file is truncated"},
        {"truncated bmp", bmp.chopped(2), "the file is truncated"},
        {"huge", TestImages::withAnnouncedSize(good, 16384, 16384), "is too large: 16384 x 16384 pixels"},
        {"missing", QByteArray(), "Could not read file"},
    };
    for (Case const& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        if (QByteArray(c.name) != "missing")
            writeFile(dir.filePath(QStringLiteral("in.png")), c.bytes);
        // Both tools run in the same folder one after the other, so whatever the first leaves
        // behind is still there when the second is checked.
        for (auto const& tool : {std::make_pair(RASTERKIT, QStringList{"-i", "in.png", "-f", "7"}),
                 std::make_pair(TEXSQUASH, QStringList{"-i", "in.png"})}) {
            ToolRun const run = ToolRun::run(QString::fromLatin1(tool.first), tool.second, dir.path());
            EXPECT_EQ(run.exitCode, 2) << c.name << ": " << run.output.toStdString();
            EXPECT_TRUE(run.output.contains(QLatin1String(c.message))) << c.name << ": " << run.output.toStdString();
            QStringList const left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            // The one entry allowed for is the input, in.png.
            EXPECT_LE(left.size(), 1) << c.name << ": " << left.join(' ').toStdString();
        }
    }
}

} // namespace
