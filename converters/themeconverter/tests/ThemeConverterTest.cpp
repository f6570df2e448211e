// The theme converter as a real process on temporary folders.
#include "ThemeConversion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one, and not in the unnamed one below. Failed comparisons then show
// readable text.
inline void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A file that cannot be opened reads as a null string, which compares equal to an empty one.
QString readText(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One temporary project folder with the converter's three folders in it, deleted with the object.
// Write the properties first, then run, then read the output and the generated files through
// path().
class ThemeRun
{
public:
    ThemeRun()
    {
        for (char const* folder : {"gen", "data", "cache"})
            QDir(m_Dir.path()).mkpath(QLatin1String(folder));
    }

    QString path(QString const& relative) const { return m_Dir.filePath(relative); }

    // The name comes without its suffix and must be the one later given to run(), as the converter
    // is pointed at the cache folder and told only the name.
    void writeProperties(QString const& name, QByteArray const& text)
    {
        QFile f(path("cache/" + name + ".properties"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Returns the converter's exit code, or -1 when it does not finish within two minutes or
    // crashes. After a timeout output() still holds what it held before.
    int run(QString const& name)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The folders are passed with a trailing slash, which filePath keeps.
        process.start(QStringLiteral(THEMECONVERTER),
            {"--generatedDir", path("gen/"), "--dataDir", path("data/"), "--cacheDir", path("cache/"), "--name", name});
        if (!process.waitForFinished(120000))
            return -1;
        m_Output = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString const& output() const { return m_Output; }

private:
    QTemporaryDir m_Dir;
    QString m_Output;
};

TEST(ThemeConverterTest, GoldenTextsAndFilesList)
{
    ThemeRun run;
    run.writeProperties("dark", readText(QStringLiteral(FIXTURES_DIR "/theme.properties")).toUtf8());
    ASSERT_EQ(run.run("dark"), 0);
    EXPECT_EQ(run.output(), QString());
    EXPECT_EQ(readText(run.path("gen/dark.h")), readText(QStringLiteral(GOLDEN_DIR "/dark.h")));
    EXPECT_EQ(readText(run.path("gen/dark.c")), readText(QStringLiteral(GOLDEN_DIR "/dark.c")));
    QString files = readText(run.path("cache/dark.files"));
    // The temporary folder differs on each run, so it is replaced by a fixed mark. Chopping the
    // "x" leaves the folder with its slash: "/tmp/abc/gen/dark.h" becomes "@DIR@gen/dark.h", the
    // form the golden file needs.
    files.replace(run.path("x").chopped(1), QStringLiteral("@DIR@"));
    EXPECT_EQ(files, readText(QStringLiteral(GOLDEN_DIR "/dark.files")));
    // The data folder is left alone.
    EXPECT_TRUE(QDir(run.path("data")).isEmpty());
    // The record's fields are the framework's: the source compiles.
    QProcess cc;
    cc.setProcessChannelMode(QProcess::MergedChannels);
    // Checks the source without producing any file; with -Werror a mere warning fails the test
    // too.
    cc.start(QStringLiteral("cc"),
        {"-std=c11", "-fsyntax-only", "-Wall", "-Werror", "-I" FRAMEWORK_DIR, "-I" + run.path("gen"),
            run.path("gen/dark.c")});
    ASSERT_TRUE(cc.waitForFinished(120000));
    EXPECT_EQ(cc.exitCode(), 0) << cc.readAll().toStdString();
}

TEST(ThemeConverterTest, ColourForms)
{
    // The values carry no leading zeros, so "#000080" gives 0x80. Eight digits are read as alpha
    // first: "#80FF0000" loses its 80 and gives 0xff0000. Black and an invalid colour both come
    // out as 0x0.
    struct Case
    {
        char const* text;
        char const* value;
    } const cases[] = {
        {"#FF8000", "0xff8000"},
        {"#000080", "0x80"},
        {"navy", "0x80"},
        {"#80FF0000", "0xff0000"},
        {"#fff", "0xffffff"},
        {"", "0x0"},
        {"bogus", "0x0"},
        {"#000000", "0x0"},
    };
    for (Case const& c : cases) {
        QColor colour;
        // Empty text leaves the colour as constructed, which is invalid; "bogus" gets there
        // through a failed lookup of the name.
        if (*c.text)
            colour.setNamedColor(QLatin1String(c.text));
        EXPECT_EQ(ThemeConversion::colourValue(colour), QLatin1String(c.value)) << c.text;
    }
}

TEST(ThemeConverterTest, NoColoursGiveZeroAndEmptyCategoryTheDefault)
{
    ThemeRun run;
    // Well-formed but without a single colour, and with a category that is present but empty, so
    // it must not replace the default.
    run.writeProperties("plain", "<!DOCTYPE Properties>\n<Properties><Category></Category></Properties>\n");
    ASSERT_EQ(run.run("plain"), 0);
    QString const source = readText(run.path("gen/plain.c"));
    for (int i = 0; i < ThemeConversion::ColourCount; ++i)
        EXPECT_TRUE(
            source.contains(QStringLiteral("\t.%1 = 0x0,\n").arg(QLatin1String(ThemeConversion::ColourNames[i]))));
    EXPECT_TRUE(readText(run.path("gen/plain.h")).contains(QStringLiteral("Category = _GroupUserResources,")));
}

TEST(ThemeConverterTest, BadPropertiesWriteNothing)
{
    // The empty text stands for a properties file that does not exist; the other is not
    // well-formed, as Properties is closed while ClearColor is still open.
    for (QByteArray const& text : {QByteArray(), QByteArray("<Properties><ClearColor>#fff</Properties>")}) {
        // A new folder for each case, so the checks for absent files cannot be upset by an earlier
        // run.
        ThemeRun run;
        if (!text.isEmpty())
            run.writeProperties("t", text);
        EXPECT_EQ(run.run("t"), 1);
        EXPECT_EQ(run.output(), QString());
        EXPECT_FALSE(QFileInfo::exists(run.path("gen/t.h")));
        EXPECT_FALSE(QFileInfo::exists(run.path("cache/t.files")));
    }
}

} // namespace
