// Image tools that fail, crash, write nothing or write empty files make
// the conversion fail; the tools are taken from the configured folders
// only, never from PATH.
#include "ConverterRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

QString const kProgram = QStringLiteral(BITMAPCONVERTER);

// Writes a shell script that stands in for an image tool.
void writeScript(QString const& path, QString const& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    // Closed before anyone runs it, since Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(ToolFaultTest, FailingToolsGiveAMessageAndNoFilesList)
{
    // Each script plays a tool that goes wrong in one way. Those that write a .rawh give a
    // believable header, with a stride of 8 for 4 pixels of 2 bytes or 4 for 4 pixels of 1 byte,
    // so that the conversion gets past it and fails on the empty or absent data file instead.
    struct Case
    {
        char const* name;
        char const* format;
        char const* script;
        char const* message;
    } const cases[] = {
        {"exit code", "RGB565", "echo broken >&2; exit 3", "failed with exit code 3"},
        {"crash", "RGB565", "kill -SEGV $$", "crashed"},
        {"no outputs", "RGB565", "exit 0", "Failed to open RAWH file"},
        {"empty outputs", "RGB565",
            "mkdir -p pic_RGB565; printf \"/*('file properties: ', 'resolution ', 4, 'x', 4, 'format ', 'RGB565', "
            "'stride ', 8\" > pic_RGB565/pic.rawh; : > pic_RGB565/pic.raw; : > pic_RGB565/pic.bin",
            "The image tool wrote an empty 'pic.raw'"},
        {"missing palette", "PALETTED8",
            "mkdir -p pic_PALETTED8; printf \"/*('file properties: ', 'resolution ', 4, 'x', 4, 'format ', "
            "'PALETTED8', "
            "'stride ', 4\" > pic_PALETTED8/pic_index.rawh; echo x > pic_PALETTED8/pic_index.raw; "
            "echo x > pic_PALETTED8/pic_index.bin",
            "The image tool wrote no 'pic_lut.raw'"},
        {"dxt1 missing part", "DXT1", "for p in b0 b1 c0; do echo x > pic_$p.raw; done", "wrote no 'pic_c1.raw'"},
        {"dxt1 exit code", "DXT1", "exit 2", "failed with exit code 2"},
    };
    for (Case const& c : cases) {
        ConverterRun run;
        // The pixels are left unset because no script reads them.
        run.saveImage(QImage(4, 4, QImage::Format_RGB32), QStringLiteral("pic.png"));
        QDir().mkpath(run.path("tools"));
        // DXT1 goes to one tool and the other formats to another, so the script must carry the
        // matching file name. QByteArray compares the text, not the pointers.
        writeScript(
            run.path(c.format == QByteArray("DXT1") ? "tools/texsquash" : "tools/rasterkit"), QLatin1String(c.script));
        // The path is absolute, as a configured folder must be, and has to win over the Tools
        // folder beside the program.
        run.environment().insert(QStringLiteral("KRO30_TOOLS"), run.path("tools"));
        // The data of an earlier conversion stays untouched.
        QFile old(run.data("pic.bin"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        // The object lives until the end of the loop body, so without this the bytes might not be
        // on disk when the converter runs.
        old.close();
        run.writeProperties(
            QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", QLatin1String(c.format)}});
        // The converter's own code is 1 whatever the tool returned, such as 3 or 2.
        EXPECT_EQ(run.run(kProgram, QStringLiteral("pic")), 1) << c.name;
        EXPECT_TRUE(run.output().contains(QLatin1String(c.message))) << c.name << ": " << run.output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(run.cache("pic.files"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(run.generated("pic.c"))) << c.name;
        EXPECT_EQ(run.dataFiles(), QStringList{"pic.bin"}) << c.name;
        EXPECT_EQ(run.text(run.data("pic.bin")), QStringLiteral("old")) << c.name;
    }
}

// Takes the converter's whole time limit of 30 seconds.
TEST(ToolFaultTest, AToolRunningTooLongIsEndedAndTheConversionFails)
{
    ConverterRun run;
    run.saveImage(QImage(4, 4, QImage::Format_RGB32), QStringLiteral("pic.png"));
    QDir().mkpath(run.path("tools"));
    // With exec the shell becomes the sleep itself, so ending the tool ends it. A sleep left
    // behind as a child could hold the output open and keep the test waiting.
    writeScript(run.path("tools/rasterkit"), QStringLiteral("exec sleep 120"));
    run.environment().insert(QStringLiteral("KRO30_TOOLS"), run.path("tools"));
    run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", "RGB565"}});
    EXPECT_EQ(run.run(kProgram, QStringLiteral("pic")), 1);
    EXPECT_TRUE(run.output().contains(QStringLiteral("did not finish within 30 seconds")))
        << run.output().toStdString();
    EXPECT_FALSE(QFileInfo::exists(run.cache("pic.files")));
}

TEST(ToolFaultTest, ToolsOnPathOrInTheWorkingFolderAreNeverStarted)
{
    ConverterRun run;
    run.saveImage(QImage(4, 4, QImage::Format_RGB32), QStringLiteral("pic.png"));
    QDir().mkpath(run.path("evil"));
    // The decoy ends with code 3, so starting it would make the conversion fail; the expected 0
    // shows that another tool did the work.
    writeScript(run.path("evil/rasterkit"), QStringLiteral("exit 3"));
    // Placed in front, so a search through PATH would find the decoy first.
    run.environment().insert(QStringLiteral("PATH"), run.path("evil") + ":" + run.environment().value("PATH"));
    // A relative folder is no configured tool folder.
    run.environment().insert(QStringLiteral("KRO30_TOOLS"), QStringLiteral("evil"));
    run.writeProperties(QStringLiteral("format.properties"), QStringLiteral("pic"), {{"FORMAT", "RGB565"}});
    QProcessEnvironment const env = run.environment();
    EXPECT_EQ(run.run(kProgram, QStringLiteral("pic")), 0) << run.output().toStdString();
    EXPECT_EQ(run.dataFiles(), QStringList{"pic.bin"});
}

} // namespace
