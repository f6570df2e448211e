// The bitmap converter as a real process on temporary folders, driven by
// .properties fixtures.
#include "ConverterRun.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// The build passes the program's path in as a string literal, so each test starts the built
// executable and sees only its exit code, its output and its files.
QString const kProgram = QStringLiteral(BITMAPCONVERTER);

// Each 4 by 4 block has one colour, while alpha alternates by column between 255 and 155. Pixel
// (5, 9), for example, gets red 40, green 120, blue 90 and alpha 155. Nothing is random, so a
// conversion can be repeated with the same input.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x / 4) * 40 % 256, (y / 4) * 60 % 256, 90, 255 - (x % 2) * 100));
    }
    return image;
}

// A missing golden file is recorded as a failure and read as empty text. EXPECT is used because
// ASSERT needs a function that returns void.
QString golden(QString const& file)
{
    QFile f(QStringLiteral(GOLDEN_DIR "/") + file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The middle third of a file overwritten with fixed noise.
QByteArray scrambledMiddle(QByteArray bytes)
{
    // The seed is fixed so that a damaged file has the same bytes in each run, and a failure can
    // be repeated. Unsigned arithmetic wraps at 32 bits by definition.
    quint32 noise = 12345;
    // The first and last thirds stay as they are, and so does the length: of 90 bytes, those at 30
    // to 59 are replaced. The damage is therefore in the data, not in the signature or the file
    // size.
    for (int i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i) {
        noise = noise * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // period.
        bytes[i] = char(noise >> 24);
    }
    return bytes;
}

// The data of an earlier conversion, which a failed one leaves alone.
void writeOldData(ConverterRun& run)
{
    // The file closes when this function returns, so the bytes are on disk before the converter
    // starts. A failing ASSERT leaves only this function, not the calling test.
    QFile old(run.data("pic.bin"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
}

void expectNothingWritten(ConverterRun const& run)
{
    // Needs writeOldData before the conversion: the old pic.bin must be the only data file left,
    // with its content unchanged. The list, header and source must not exist at all, which holds
    // only if no earlier run in the same folder succeeded.
    EXPECT_FALSE(QFileInfo::exists(run.cache("pic.files")));
    EXPECT_FALSE(QFileInfo::exists(run.generated("pic.h")));
    EXPECT_FALSE(QFileInfo::exists(run.generated("pic.c")));
    EXPECT_EQ(run.dataFiles(), QStringList{"pic.bin"});
    EXPECT_EQ(run.text(run.data("pic.bin")), QStringLiteral("old"));
}

// The value of one field of the generated bitmap record.
QString field(QString const& source, QString const& name)
{
    // The leading tab and dot and the trailing equals sign keep a name from matching inside a
    // longer one. A missing field gives an empty text, which fails against the expected value.
    int const at = source.indexOf(QStringLiteral("\t.") + name + QStringLiteral(" = "));
    if (at < 0)
        return {};
    // The 5 covers the tab, the dot and the three characters of " = ". In "\t.Size = 120," found
    // at 0, the value starts at 4 + 5 = 9 and ends before the comma at 12, giving "120". A value
    // that holds a comma itself would be cut at it.
    int const start = at + name.size() + 5;
    return source.mid(start, source.indexOf(QLatin1Char(','), start) - start);
}

// One row of the golden table. The name serves as the converter's --name, as the base of the three
// golden files and as the suffix of the test's name.
struct GoldenCase
{
    char const* fixture;
    char const* name;
    char const* resource;
    int width, height;
};

// GoogleTest finds this by argument lookup and prints the name in messages; without it the struct
// would be shown as raw bytes.
void PrintTo(GoldenCase const& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state, because each case builds its own temporary project in the test body.
class GoldenTest : public ::testing::TestWithParam<GoldenCase>
{ };

TEST_P(GoldenTest, GeneratedTextsAndFilesList)
{
    GoldenCase const c = GetParam();
    ConverterRun run;
    run.saveImage(picture(c.width, c.height), QLatin1String(c.resource));
    // Comes after saveImage, whose path is filled in as the resource.
    run.writeProperties(QLatin1String(c.fixture), QLatin1String(c.name));
    // Stops here on failure and shows the converter's output, since comparing texts that were
    // never written would only add noise.
    ASSERT_EQ(run.run(kProgram, QLatin1String(c.name)), 0) << run.output().toStdString();
    QString const n = QLatin1String(c.name);
    EXPECT_EQ(run.text(run.generated(n + ".h")), golden(n + ".h"));
    EXPECT_EQ(run.text(run.generated(n + ".c")), golden(n + ".c"));
    QString files = run.text(run.cache(n + ".files"));
    // The list holds absolute paths in a temporary folder that differs in each run. Cutting the
    // "x" from "/tmp/abc/x" leaves "/tmp/abc/", slash included, so in the golden file the relative
    // path follows @DIR@ directly.
    files.replace(run.path(QStringLiteral("x")).chopped(1), QStringLiteral("@DIR@"));
    EXPECT_EQ(files, golden(n + ".files"));
}

// The last argument names each test after its case, so names must be unique and made of letters,
// digits or underscores. The 30 by 17 photo is deliberately no multiple of DXT1's 4 by 4 blocks in
// either direction.
INSTANTIATE_TEST_SUITE_P(Table, GoldenTest,
    ::testing::Values(GoldenCase{"single_png.properties", "logo", "logo.png", 20, 10},
        GoldenCase{"cells_paletted.properties", "lamp", "lamp.png", 16, 24},
        GoldenCase{"dxt1.properties", "photo", "photo.png", 30, 17}),
    [](::testing::TestParamInfo<GoldenCase> const& info) { return std::string(info.param.name); });

TEST(BitmapConverterTest, CompressedByDefaultElseRaw)
{
    // An absent element and an empty one both mean compressed; "FALSE" in capitals and "0" both
    // turn it off. The choice shows in the file's extension as well as in the record.
    struct Case
    {
        char const* more;
        char const* file;
        char const* compressed;
    } const cases[] = {
        {"", "pic.bin", "1"},
        {"<Compressed></Compressed>", "pic.bin", "1"},
        {"<Compressed>FALSE</Compressed>", "pic.raw", "0"},
        {"<Compressed>0</Compressed>", "pic.raw", "0"},
    };
    for (Case const& c : cases) {
        ConverterRun run;
        run.saveImage(picture(10, 6), QStringLiteral("pic.png"));
        // MORE is XML placed into the fixture as it stands, so a case can add whole elements; an
        // empty text adds none.
        run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"),
            {{"FORMAT", "RGB565"}, {"MORE", QLatin1String(c.more)}});
        ASSERT_EQ(run.run(kProgram, QStringLiteral("pic")), 0) << run.output().toStdString();
        EXPECT_EQ(run.dataFiles(), QStringList{QLatin1String(c.file)}) << c.more;
        QString const source = run.text(run.generated("pic.c"));
        EXPECT_EQ(field(source, "Compressed"), QLatin1String(c.compressed));
        EXPECT_EQ(field(source, "File"), QStringLiteral("\"%1\"").arg(QLatin1String(c.file)));
        // Size and stride describe the unpacked pixels and are the same for both files: 10 pixels
        // of 2 bytes make a stride of 20, and 6 rows make 120 bytes.
        EXPECT_EQ(field(source, "Size"), QStringLiteral("120"));
        EXPECT_EQ(field(source, "Stride"), QStringLiteral("20"));
        // The data folder is passed with a trailing slash and the list adds another, so the
        // expected path has two slashes before the file name.
        EXPECT_TRUE(
            run.text(run.cache("pic.files"))
                .contains(
                    QStringLiteral("<DataFile>%1</DataFile>").arg(run.path("data/") + "/" + QLatin1String(c.file))));
    }
}

TEST(BitmapConverterTest, CellCountsFromCellHeights)
{
    // The image is 100 pixels high. A cell height of 32 gives 100 / 32 = 3 cells, with the last 4
    // rows belonging to none. Zero, empty and non-numeric heights mean one cell as high as the
    // image, while 200 still gives one cell but is kept as its height. PNG and L8 show that the
    // count does not depend on the format.
    struct Case
    {
        char const* cellHeight;
        char const* format;
        int cells;
        int height;
    } const cases[] = {
        {"0", "PNG", 1, 100},
        {"", "PNG", 1, 100},
        {"32", "PNG", 3, 32},
        {"200", "PNG", 1, 200},
        {"abc", "PNG", 1, 100},
        {"32", "L8", 3, 32},
    };
    for (Case const& c : cases) {
        ConverterRun run;
        run.saveImage(picture(8, 100), QStringLiteral("pic.png"));
        run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"),
            {{"FORMAT", QLatin1String(c.format)},
                {"MORE", QStringLiteral("<CellHeight>%1</CellHeight>").arg(QLatin1String(c.cellHeight))}});
        ASSERT_EQ(run.run(kProgram, QStringLiteral("pic")), 0) << run.output().toStdString();
        QString const source = run.text(run.generated("pic.c"));
        QString const header = run.text(run.generated("pic.h"));
        EXPECT_EQ(field(source, "Cells"), QString::number(c.cells)) << c.cellHeight;
        // The record's height is that of one cell, not of the whole image: 32 for the three-cell
        // case.
        EXPECT_EQ(field(source, "Height"), QString::number(c.height)) << c.cellHeight;
        // Only a bitmap of several cells declares the function with the
        // cell parameter; the prototype is always there.
        EXPECT_EQ(header.contains(QStringLiteral("KRO_PARAMETER(cell")), c.cells > 1);
        EXPECT_TRUE(header.contains(QStringLiteral("Vx_Kro_BitmapCell pic(vx_uint16_t cell);")));
        // Cells without a name are numbered from 0, so the last of three is pic_2 and a single one
        // is pic_0.
        EXPECT_TRUE(header.contains(QStringLiteral("#define pic_%1()").arg(c.cells - 1)));
    }
}

// Names and categories from the project reach the generated C only as
// identifiers or as escaped string contents, line breaks included.
TEST(BitmapConverterTest, CellNamesAndCategoriesAreSafeInTheGeneratedHeader)
{
    // The character references become real line breaks once the XML is read. In an identifier each
    // unfit character turns into one underscore, a leading digit included: 1st "cat", a line feed
    // and x give _st__cat__x. In a display name the same characters are escaped instead, so the
    // text survives unchanged.
    struct Case
    {
        char const* more;
        char const* expected;
    } const cases[] = {
        {"<Category>1st \"cat\"&#10;x</Category>", "Category = _st__cat__x,"},
        {"<CellHeight>8</CellHeight><CellNames><li>a&#10;b</li><li>c&#13;&#10;\"d\"\\</li></CellNames>",
            "DisplayName = \"pic (a\\nb)\""},
        {"<CellHeight>8</CellHeight><CellNames><li>a&#10;b</li><li>c&#13;&#10;\"d\"\\</li></CellNames>",
            "KRO_FUNCTION(pic_c___d__, Type = Vx_Kro_BitmapCell, DisplayName = \"pic (c\\r\\n\\\"d\\\"\\\\)\""},
        {"<CellHeight>8</CellHeight><Category>My Icons;</Category>", "Category = My_Icons_,"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.more);
        ConverterRun run;
        // At 16 rows, a cell height of 8 gives two cells, one for each name in the list.
        run.saveImage(picture(8, 16), QStringLiteral("pic.png"));
        run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"),
            {{"FORMAT", "RGB565"}, {"MORE", QString::fromUtf8(c.more)}});
        ASSERT_EQ(run.run(kProgram, QStringLiteral("pic")), 0) << run.output().toStdString();
        QString const header = run.text(run.generated("pic.h"));
        EXPECT_TRUE(header.contains(QString::fromUtf8(c.expected))) << header.toStdString();
        // No line of the header is broken by a name.
        for (QString const& line : header.split(QLatin1Char('\n'))) {
            // A raw line feed in a name would end the line early, without its closing parenthesis.
            // A lone carriage return is not caught by the split, so it is looked for separately.
            if (line.startsWith(QStringLiteral("KRO_FUNCTION"))) {
                EXPECT_TRUE(line.endsWith(QLatin1Char(')')) && !line.contains(QLatin1Char('\r'))) << line.toStdString();
            }
        }
    }
}

TEST(BitmapConverterTest, PassThroughDecidedByTheFileContent)
{
    ConverterRun run;
    // A PNG configured as JPEG is delivered as a PNG, dated by this run.
    QString const resource = run.writeResource(QStringLiteral("pic.jpg"), TestImages::encoded(picture(12, 8), "PNG"));
    // The modification time can be set only through an open file.
    QFile file(resource);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The resource is made two days old so that a delivered file which merely kept its time would
    // fail the check against the start of this run.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    file.close();
    // Two seconds of slack, since a file system may store times more coarsely than the clock gives
    // them.
    QDateTime const start = QDateTime::currentDateTime().addSecs(-2);
    run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", "JPEG"}});
    ASSERT_EQ(run.run(kProgram, QStringLiteral("pic")), 0) << run.output().toStdString();
    EXPECT_EQ(run.dataFiles(), QStringList{"pic.png"});
    EXPECT_EQ(field(run.text(run.generated("pic.c")), "Format"), QStringLiteral("PNG"));
    EXPECT_GE(QFileInfo(run.data("pic.png")).lastModified(), start);

    // A JPEG configured as PNG is delivered as a JPEG.
    QImage(12, 8, QImage::Format_RGB32).save(resource, "JPEG");
    // The second conversion uses the same project and resource path, so the pic.png delivered by
    // the first must also be gone from the data folder.
    run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", "PNG"}});
    ASSERT_EQ(run.run(kProgram, QStringLiteral("pic")), 0) << run.output().toStdString();
    EXPECT_EQ(run.dataFiles(), QStringList{"pic.jpg"});
    EXPECT_EQ(field(run.text(run.generated("pic.c")), "Format"), QStringLiteral("JPEG"));
}

TEST(BitmapConverterTest, AResourceInTheDataFolderSurvivesItsOwnDelivery)
{
    ConverterRun run;
    QByteArray const png = TestImages::encoded(picture(12, 8), "PNG");
    // Source and target of the delivery are the same file here. Clearing out old data files, or
    // emptying the target before reading the source, would destroy the only copy.
    QString const resource = run.path("data/pic.png");
    QFile file(resource);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    // The resource is given explicitly because it lies outside the res folder, where saveImage and
    // writeResource would have put and remembered it.
    run.writeProperties(
        QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", "PNG"}, {"RESOURCE", resource}});
    ASSERT_EQ(run.run(kProgram, QStringLiteral("pic")), 0) << run.output().toStdString();
    EXPECT_EQ(run.dataFiles(), QStringList{"pic.png"});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file being present is not enough; its bytes must equal those written before the run.
    EXPECT_EQ(file.readAll(), png);
}

// Only the kinds of image a bitmap resource can be made of are taken, by
// their content: a GIF file fails on either path, named.
TEST(BitmapConverterTest, UnsupportedInputFailsWithoutFilesList)
{
    // PNG takes the pass-through and RGB565 the path through an image tool; each has its own first
    // line, but both must quote the resource's path.
    struct Case
    {
        char const* format;
        char const* firstLine;
    } const cases[] = {
        {"PNG", "Unsupported input file format\n"},
        {"RGB565", "Could not load image '"},
    };
    for (Case const& c : cases) {
        ConverterRun run;
        // The length is given because the bytes include zeros, at which a plain C string would
        // end. The .png extension must not help the file get accepted.
        QString const resource = run.writeResource(QStringLiteral("pic.png"), QByteArray("GIF89a\x01\x00\x01\x00", 10));
        run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", c.format}});
        EXPECT_EQ(run.run(kProgram, QStringLiteral("pic")), 1);
        EXPECT_TRUE(run.output().startsWith(QLatin1String(c.firstLine))) << run.output().toStdString();
        EXPECT_TRUE(run.output().contains(QStringLiteral("'%1'").arg(resource))) << run.output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(run.cache("pic.files")));
        EXPECT_FALSE(QFileInfo::exists(run.generated("pic.c")));
    }
}

TEST(BitmapConverterTest, StaleDataFilesOfAnotherFormatAreRemoved)
{
    // One project is kept for all four steps, so each conversion finds the data files of the one
    // before it and must remove those it does not write itself.
    ConverterRun run;
    run.saveImage(picture(16, 8), QStringLiteral("pic.png"));
    // The expected names are in alphabetical order, because dataFiles sorts by name and the
    // comparison is of one joined text.
    char const* const steps[][2] = {{"PNG", "pic.png"}, {"DXT1", "pic_b0.bin pic_b1.bin pic_c0.bin pic_c1.bin"},
        {"PALETTED8", "pic_index.bin pic_lut.raw"}, {"RGB565", "pic.bin"}};
    for (auto const& step : steps) {
        run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", step[0]}});
        ASSERT_EQ(run.run(kProgram, QStringLiteral("pic")), 0) << run.output().toStdString();
        EXPECT_EQ(run.dataFiles().join(' '), QLatin1String(step[1])) << step[0];
    }
}

// Every kind of image file the converter takes, whole and damaged, into
// the pass-through and both tool paths: a damaged file fails with a
// message naming it, and nothing of an earlier conversion is touched.
TEST(BitmapConverterTest, DamagedImagesFailWithAMessageAndNothingWritten)
{
    QImage const image = picture(40, 30);
    // The four inputs with their damages and three formats make 66 runs, each in a fresh folder.
    struct Input
    {
        char const* name;
        char const* file;
        QByteArray bytes;
        bool compressed; // damage inside the data shows
    } const inputs[] = {
        {"PNG", "pic.png", TestImages::encoded(image, "PNG"), true},
        {"JPEG", "pic.jpg", TestImages::encoded(image, "JPEG"), true},
        {"BMP", "pic.bmp", TestImages::encoded(image, "BMP"), false},
        {"BMP RLE8", "pic.bmp", TestImages::rle8Bitmap(), false},
    };
    // The lambdas capture nothing, so they fit a plain function pointer. The garbage case keeps
    // two bytes, which for a BMP is its whole "BM" mark.
    struct Damage
    {
        char const* name;
        QByteArray (*apply)(QByteArray const&);
        bool onlyCompressed;
    } const damages[] = {
        {"whole", [](QByteArray const& b) { return b; }, false},
        {"zero-size", [](QByteArray const&) { return QByteArray(); }, false},
        {"cut in half", [](QByteArray const& b) { return b.left(b.size() / 2); }, false},
        {"last bytes missing", [](QByteArray const& b) { return b.chopped(2); }, false},
        {"header kept, rest garbage", [](QByteArray const& b) { return b.left(2) + QByteArray(b.size() - 2, 'x'); },
            false},
        {"middle overwritten", [](QByteArray const& b) { return scrambledMiddle(b); }, true},
    };
    for (Input const& input : inputs) {
        for (Damage const& damage : damages) {
            // Overwritten pixels in an uncompressed BMP are just other pixels, and the file would
            // still convert. Such a case would have no failure to check.
            if (damage.onlyCompressed && !input.compressed)
                continue;
            // JPEG stands for the pass-through, RGB565 and DXT1 for the two image tools.
            for (char const* format : {"JPEG", "RGB565", "DXT1"}) {
                SCOPED_TRACE(std::string(input.name) + ", " + damage.name + ", " + format);
                ConverterRun run;
                QString const resource = run.writeResource(QLatin1String(input.file), damage.apply(input.bytes));
                run.writeProperties(
                    QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", QLatin1String(format)}});
                // Must be there before the run, as expectNothingWritten compares against it.
                writeOldData(run);
                int const code = run.run(kProgram, QStringLiteral("pic"));
                // A whole BMP has no pass-through.
                bool const whole = QByteArray(damage.name) == "whole";
                // A whole file must convert, with one exception: a BMP set to JPEG falls through
                // to the failure checks, because it can be delivered neither as a PNG nor as a
                // JPEG.
                if (whole && !(QByteArray(format) == "JPEG" && !input.compressed)) {
                    EXPECT_EQ(code, 0) << run.output().toStdString();
                    // A successful conversion replaces the old data, so the checks below would not
                    // hold for it.
                    continue;
                }
                EXPECT_EQ(code, 1) << run.output().toStdString();
                EXPECT_TRUE(run.output().contains(QStringLiteral("'%1'").arg(resource))) << run.output().toStdString();
                expectNothingWritten(run);
            }
        }
    }
}

TEST(BitmapConverterTest, ImagesTooLargeForTheChipFail)
{
    // The pixels are those of a 40 by 30 image, yet the message must quote 16384 x 16384, so the
    // limit is judged by the announced size. Decoding that many pixels at 4 bytes each would take
    // 1 GiB.
    QByteArray const huge = TestImages::withAnnouncedSize(TestImages::encoded(picture(40, 30), "PNG"), 16384, 16384);
    for (char const* format : {"PNG", "RGB565", "DXT1"}) {
        SCOPED_TRACE(format);
        ConverterRun run;
        run.writeResource(QStringLiteral("pic.png"), huge);
        run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", format}});
        writeOldData(run);
        EXPECT_EQ(run.run(kProgram, QStringLiteral("pic")), 1);
        EXPECT_TRUE(run.output().contains(QStringLiteral("is too large: 16384 x 16384 pixels")))
            << run.output().toStdString();
        expectNothingWritten(run);
    }
}

TEST(BitmapConverterTest, MissingOrMalformedPropertiesFail)
{
    ConverterRun run;
    // No properties file has been written yet, so this run covers the missing one.
    EXPECT_EQ(run.run(kProgram, QStringLiteral("pic")), 1);
    QFile f(run.cache("pic.properties"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The Format element is never closed, which makes the XML malformed even though a format could
    // be read from it.
    f.write("<Properties><Format>PNG</Properties>");
    f.close();
    EXPECT_EQ(run.run(kProgram, QStringLiteral("pic")), 1);
    EXPECT_FALSE(QFileInfo::exists(run.cache("pic.files")));
}

TEST(BitmapConverterTest, UnknownFormatNameRunsTheToolWithFormatZeroAndFails)
{
    ConverterRun run;
    run.saveImage(picture(8, 8), QStringLiteral("pic.png"));
    run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", "RGB888"}});
    EXPECT_EQ(run.run(kProgram, QStringLiteral("pic")), 1);
    // The whole output is compared, so neither the converter nor the tool may print anything else.
    // A tool that ends with code 0 but writes no files leads to the same message.
    EXPECT_EQ(run.output(), QStringLiteral("Failed to open RAWH file\n"));
    EXPECT_FALSE(QFileInfo::exists(run.cache("pic.files")));
}

// Cell names that come out as one C name, or as a name the generated text
// defines itself, would give C that does not build: the conversion fails
// naming both, on every path.
TEST(BitmapConverterTest, CellNamesClashingInCFailNamingBoth)
{
    // The expected parts quote the cell's index and its name as written in the project, since the
    // C name alone would not tell the user which entry to change. "a b" and "a-b" clash because
    // both become a_b. Unnamed cells still count in the index but do not clash with each other, so
    // the third case reports cells 1 and 3.
    struct Case
    {
        char const* format;
        char const* names;
        char const* first;
        char const* second;
    } const cases[] = {
        {"RGB565", "<li>On</li><li>On</li>", "cell 0 \"On\"", "cell 1 \"On\""},
        {"RGB565", "<li>a b</li><li>a-b</li>", "cell 0 \"a b\"", "cell 1 \"a-b\""},
        {"PNG", "<li></li><li>x</li><li></li><li>x</li>", "cell 1 \"x\"", "cell 3 \"x\""},
        {"RGB565", "<li>_Info</li>", "cell 0 \"_Info\"", "the bitmap's record"},
        {"RGB565", "<li></li><li>_H</li>", "cell 1 \"_H\"", "the header's guard"},
        {"DXT1", "<li>_AdditionalInfo</li>", "cell 0 \"_AdditionalInfo\"", "the bitmap's second record"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.names);
        ConverterRun run;
        run.saveImage(picture(8, 16), QStringLiteral("pic.png"));
        // A cell height of 4 cuts the 16 rows into four cells, enough for the longest list of
        // names.
        run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"),
            {{"FORMAT", QLatin1String(c.format)},
                {"MORE", QStringLiteral("<CellHeight>4</CellHeight><CellNames>%1</CellNames>").arg(c.names)}});
        writeOldData(run);
        EXPECT_EQ(run.run(kProgram, QStringLiteral("pic")), 1);
        EXPECT_TRUE(run.output().contains(QLatin1String(c.first))) << run.output().toStdString();
        EXPECT_TRUE(run.output().contains(QLatin1String(c.second))) << run.output().toStdString();
        expectNothingWritten(run);
    }
}

// Every generated source names constants and fields the framework's
// headers define, and cell names that differ in C stay apart: it compiles.
TEST(BitmapConverterTest, GeneratedSourcesCompileAgainstTheFramework)
{
    // The three cells are named On, on and _info. They differ from each other, and from the _Info
    // that is refused elsewhere, only by case or spelling, which is enough in C. A width of 13
    // also leaves a DXT1 block partly filled.
    for (char const* format : {"ARGB1555", "L1", "L2", "L4", "L8", "RGB332", "ARGB2", "ARGB4", "RGB565", "PALETTED",
             "PALETTED565", "PALETTED4444", "PALETTED8", "PNG", "DXT1"}) {
        ConverterRun run;
        run.saveImage(picture(13, 12), QStringLiteral("pic.png"));
        run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"),
            {{"FORMAT", QLatin1String(format)},
                {"MORE", "<CellHeight>4</CellHeight><CellNames><li>On</li><li>on</li><li>_info</li></CellNames>"}});
        ASSERT_EQ(run.run(kProgram, QStringLiteral("pic")), 0) << format << run.output().toStdString();
        QProcess cc;
        cc.setProcessChannelMode(QProcess::MergedChannels);
        // Only the syntax and types are checked, so no object file is written and nothing is
        // linked. Any warning counts as an error. The gen folder is on the include path for the
        // generated pic.h.
        cc.start(QStringLiteral("gcc"),
            {"-std=c11", "-fsyntax-only", "-Wall", "-Werror", "-DKRO_SIMULATION", "-I" FRAMEWORK_DIR,
                "-I" + run.path("gen"), run.generated("pic.c")});
        // Also false when gcc cannot be started, so the test needs it on the PATH.
        ASSERT_TRUE(cc.waitForFinished(120000));
        EXPECT_EQ(cc.exitCode(), 0) << format << ": " << cc.readAll().toStdString();
    }
}

} // namespace
