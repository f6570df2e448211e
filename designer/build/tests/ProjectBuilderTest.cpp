// The build queue with fake tools: shell scripts that log their command
// lines, print diagnostics, fail, crash, or cannot be started at all.
#include "BuilderFixture.h"

#include <ScriptedPrompts.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QDateTime>

namespace {

// Logs its arguments; a source holding BROKEN fails with a diagnostic,
// one holding CRASH crashes; otherwise it writes the object.
const QByteArray kCompiler = R"SH(echo "cc $*" >> "$LOG"
out=""; src=""
while [ $# -gt 0 ]; do case "$1" in -o) out="$2"; shift;; *.c) src="$1";; esac; shift; done
if grep -q BROKEN "$src"; then
  printf '%s: In function f:\n' "$src" >&2
  printf "%s:3:5: error: 'x' undeclared\n" "$src" >&2
  exit 1
fi
if grep -q CRASH "$src"; then kill -SEGV $$; fi
echo "compiled $(basename "$src")"
: > "$out"
)SH";
// Creates an empty program file at its second argument, so a template for it has to begin with "-o
// $(OutputFile)". The objects are not opened, so their names need not exist on disk.
const QByteArray kLinker = R"SH(echo "ld $*" >> "$LOG"
: > "$2"
)SH";

// The assignment comes before the body because the body appends to $LOG from its first line on.
QByteArray withLog(const QByteArray& body, const QString& log)
{
    return "LOG='" + log.toUtf8() + "'\n" + body;
}

} // namespace

// Adds one toolchain with a fake compiler and a fake linker to the fixture. Both append their
// command lines to one log in the test's own folder, so the log gives the order in which tools
// ran.
class ProjectBuilderTest : public BuilderFixture
{
protected:
    // The builder already holds a pointer to the toolchain settings, so what is added here, or
    // changed later by a test, counts from the next build on.
    ProjectBuilderTest()
    {
        log = path(QStringLiteral("tools.log"));
        ToolchainEntry tools;
        // Must equal the name the fixture's toolchainName hook returns, and is also the last part
        // of the build folder.
        tools.Name = QStringLiteral("Tools");
        tools.Definition = QStringList{QStringLiteral("TOOL")};
        tools.IncludePath = QStringList{QStringLiteral("/opt/inc")};
        // The template itself adds ".o", -I and -D here. The desktop test below uses one without
        // them.
        tools.CompilerCommand = QStringList{script(QStringLiteral("cc.sh"), withLog(kCompiler, log))
            + QStringLiteral(" -o $(OutputFile).o -I$(IncludePaths) -D$(Definitions) $(SourceFile)")};
        tools.LinkerCommand = QStringList{script(QStringLiteral("ld.sh"), withLog(kLinker, log))
            + QStringLiteral(" -o $(OutputFile) $(ObjectFiles).o")};
        toolchains.toolchains.append(tools);
        // The two forms come out differently: "MODE=(1)" is passed as -DMODE, while "SIZE=2" keeps
        // its value as -DSIZE=2.
        request.definitions = QStringList{QStringLiteral("MODE=(1)"), QStringLiteral("SIZE=2")};
    }
    // A reference into the list, so a test edits the entry that the builder reads. The list must
    // not be empty.
    ToolchainEntry& tools() { return toolchains.toolchains.first(); }
    // Empty parts are skipped, so the final line feed does not count as a line and a missing log
    // gives an empty list.
    QStringList logLines() const { return readText(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QString buildDir() const { return path(QStringLiteral("Build/Default/Tools")); }

    QString log;
};

// A compile that reports an error and exits 1 fails the build: its old
// object is gone, nothing is linked, and the build ends with "Failed"; the
// next build after the fix drops the entry and links both objects.
TEST_F(ProjectBuilderTest, AFailedCompileSkipsLinkingUntilItIsFixed)
{
    const QString good = path(QStringLiteral("src/good.c"));
    const QString bad = path(QStringLiteral("src/bad.c"));
    writeText(good, "int good;\n");
    writeText(bad, "BROKEN\n");
    writeText(path(QStringLiteral("inc/x.h")), "\n");
    // An object left from an earlier build. If it survived the failed compile, a later link could
    // pick it up.
    writeText(buildDir() + QStringLiteral("/Obj/bad.o"), "stale object\n");
    // The header is not compiled but brings its folder into the include paths; the text file adds
    // neither a step nor a folder.
    request.sources = QStringList{good, path(QStringLiteral("inc/x.h")), bad, path(QStringLiteral("notes.txt"))};

    build();
    // The view shows the command line with "*" in place of the object and the source. The
    // project's include folder comes before the toolchain's, and the toolchain's definition before
    // the project's.
    const QString display = tools().CompilerCommand.first().section(QLatin1Char(' '), 0, 0)
        + QStringLiteral(" -o *.o -I") + path(QStringLiteral("inc"))
        + QStringLiteral(" -I/opt/inc -DTOOL -DMODE -DSIZE=2 *");
    // The compiler writes two error lines, but the first ends with a colon and waits for the
    // second, so they make one entry.
    ASSERT_EQ(entries().size(), 1);
    // The number at the end is the index of the compiler template.
    EXPECT_EQ(entries()[0].group, QStringLiteral("TOOLCHAIN:") + bad + QStringLiteral(":0"));
    EXPECT_EQ(entries()[0].type, int(ErrorTypeError));
    EXPECT_EQ(entries()[0].message,
        QStringLiteral("<i>bad.c:3:5: error: 'x' undeclared</i><br><br>") + bad + QStringLiteral(": In function f:<br>")
            + bad + QStringLiteral(":3:5: error: 'x' undeclared"));
    EXPECT_FALSE(QFileInfo::exists(buildDir() + QStringLiteral("/Obj/bad.o")));
    EXPECT_TRUE(QFileInfo::exists(buildDir() + QStringLiteral("/Obj/good.o")));
    // One line for each of the two compiles. A third would mean that the linker had run.
    EXPECT_EQ(logLines().size(), 2) << readText(log).toStdString();
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("cc.sh ended with exit code 1")));
    EXPECT_EQ(viewLines().first(), display);
    EXPECT_EQ(viewLines().last(), QStringLiteral("Failed"));
    EXPECT_EQ(statusMessages.last(), QStringLiteral("Failed"));
    EXPECT_TRUE(statusMessages.contains(QStringLiteral("Compiling bad.c")));
    // The Bin folder is opened after a failed build as well.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(buildDir() + QStringLiteral("/Bin/"))});
    // Two compiles and one link. The link step counts although it is skipped in the end.
    EXPECT_EQ(progressMaximum, 3);
    EXPECT_TRUE(progress->isHidden());
    // One lock and one release: a failure must not leave the user interface locked.
    EXPECT_EQ(locks, (QList<bool>{true, false}));
    EXPECT_EQ(statusChanges, (QList<bool>{true, false}));

    writeText(bad, "int bad;\n");
    // Leaves just the second build's commands in the log.
    QFile::remove(log);
    build();
    EXPECT_TRUE(entries().isEmpty());
    const QString objects = buildDir() + QStringLiteral("/Obj/");
    // The linker gets the objects in the order of the sources.
    EXPECT_EQ(logLines().last(),
        QStringLiteral("ld -o ") + buildDir() + QStringLiteral("/Bin/Demo ") + objects + QStringLiteral("good.o ")
            + objects + QStringLiteral("bad.o"));
    // The whole view is compared, so nothing of the first build may be left in it. Each source
    // path is the heading of its compile step, with the tool's own output below.
    EXPECT_EQ(viewLines(),
        (QStringList{display, good, QStringLiteral("compiled good.c"), bad, QStringLiteral("compiled bad.c"),
            tools().LinkerCommand.first().section(QLatin1Char(' '), 0, 0) + QStringLiteral(" -o ") + buildDir()
                + QStringLiteral("/Bin/Demo *.o"),
            QStringLiteral("Linking ..."), QStringLiteral("Ready")}));
    EXPECT_TRUE(QFileInfo::exists(buildDir() + QStringLiteral("/Bin/Demo")));
}

// Two compiler templates and three sources (two named main.c): six compile
// steps, both templates of a source before the next source, each with its
// own group; the objects main, main2 and util; two upload steps with their
// own groups; the tools see the toolchain's folders first in PATH.
TEST_F(ProjectBuilderTest, StepsGroupsObjectsAndUploads)
{
    // Its arguments are a tag, the output and the source. Each run gives one warning, so each
    // compile step leaves an entry in its own group.
    const QByteArray warner = R"SH(echo "$1 $2 $3 PATH=$PATH" >> "$LOG"
echo "$3:1:1: warning: from $1" >&2
: > "$2"
)SH";
    const QString cc = script(QStringLiteral("warn.sh"), withLog(warner, log));
    // Both templates name the same output file, so the tag is what tells their runs apart in the
    // log.
    tools().CompilerCommand = QStringList{
        cc + QStringLiteral(" A $(OutputFile) $(SourceFile)"), cc + QStringLiteral(" B $(OutputFile) $(SourceFile)")};
    // Each folder is put in front of the ones before it, so the tools see /second ahead of /first.
    tools().EnvironmentPath = QStringList{QStringLiteral("/first"), QStringLiteral("/second")};
    // Writes its progress with carriage returns and no line feed until 100%, then an info line on
    // the error stream, which becomes a message entry.
    const QByteArray uploader = R"SH(echo "up $*" >> "$LOG"
echo "<b>up</b> & away"
printf 'Writing [#   ] 10%%\r'
printf '[##  ] 50%%\r'
printf '[####] 100%%\r\n'
echo "up info: verified $2" >&2
)SH";
    const QString up = script(QStringLiteral("up.sh"), withLog(uploader, log));
    // The fixture's programmer index is 0, so this entry is the one used. Its two templates make
    // two upload steps.
    programmers.programmers.append({QStringLiteral("Board"), {},
        {up + QStringLiteral(" first $(InputFile)"), up + QStringLiteral(" second $(InputFile)")}});
    const QStringList sources{
        path(QStringLiteral("x/main.c")), path(QStringLiteral("y/main.c")), path(QStringLiteral("util.c"))};
    for (const QString& source : sources)
        writeText(source, "int x;\n");
    request.sources = sources;

    build(true);
    const QString obj = buildDir() + QStringLiteral("/Obj/");
    QStringList expectedLog;
    // The second main.c lives in another folder, but the objects share one folder, so it needs a
    // name of its own.
    const QStringList objects{
        obj + QStringLiteral("main"), obj + QStringLiteral("main2"), obj + QStringLiteral("util")};
    for (int i = 0; i < 3; ++i) {
        for (const char* tag : {"A", "B"})
            expectedLog
                << QStringLiteral("%1 %2 %3 PATH=/second:/first:").arg(QLatin1String(tag), objects[i], sources[i]);
    }
    QStringList logged = logLines();
    // Keeps 20 characters from "PATH=" on, the length of "PATH=/second:/first:". What follows is
    // the PATH of the machine and differs from one to the next.
    for (QString& line : logged) {
        if (line.contains(QLatin1String("PATH=")))
            line = line.left(line.indexOf(QLatin1String("PATH=")) + 20);
    }
    EXPECT_EQ(logged.mid(0, 6), expectedLog);
    EXPECT_EQ(logged.mid(6, 1),
        QStringList{QStringLiteral("ld -o ") + buildDir() + QStringLiteral("/Bin/Demo ")
            + objects.join(QStringLiteral(".o ")) + QStringLiteral(".o")});
    // Reads to the end of the log, so a further tool run would fail the comparison.
    EXPECT_EQ(logged.mid(7),
        (QStringList{QStringLiteral("up first ") + buildDir() + QStringLiteral("/Bin/Demo"),
            QStringLiteral("up second ") + buildDir() + QStringLiteral("/Bin/Demo")}));

    // Group and type in one text: =1 stands for the compiler's warnings, =2 for the uploader's
    // messages.
    QStringList groups;
    for (const Entry& entry : entries())
        groups << entry.group + QLatin1Char('=') + QString::number(entry.type);
    QStringList expectedGroups;
    for (const QString& source : sources)
        expectedGroups << QStringLiteral("TOOLCHAIN:") + source + QStringLiteral(":0=1")
                       << QStringLiteral("TOOLCHAIN:") + source + QStringLiteral(":1=1");
    expectedGroups << QStringLiteral("TOOLCHAIN:Uploading:0=2") << QStringLiteral("TOOLCHAIN:Uploading:1=2");
    // Both lists are sorted because the order of entries in the problem log is not what is checked
    // here.
    groups.sort();
    expectedGroups.sort();
    EXPECT_EQ(groups, expectedGroups);
    // Three sources times two templates, one link and two uploads: 6 + 1 + 2. The final step is
    // not counted.
    EXPECT_EQ(progressMaximum, 9);
    // Each upload's progress indicator stays on one line, with its last
    // state; a tool's text is shown as written, never as markup.
    const QString verified = QStringLiteral("up info: verified ") + buildDir() + QStringLiteral("/Bin/Demo");
    const QString away = QStringLiteral("<b>up</b> & away");
    // Four lines for each upload and the closing "Ready". The states 10% and 50% have been
    // replaced by 100%.
    EXPECT_EQ(viewLines().mid(viewLines().size() - 9),
        (QStringList{QStringLiteral("Uploading"), away, QStringLiteral("[####] 100%"), verified,
            QStringLiteral("Uploading"), away, QStringLiteral("[####] 100%"), verified, QStringLiteral("Ready")}))
        << view->toPlainText().toStdString();
}

// A tool that cannot be started skips every later tool; a tool that
// crashes fails the build like an error exit.
TEST_F(ProjectBuilderTest, ToolsThatCannotStartOrCrashFailTheBuild)
{
    const QString first = path(QStringLiteral("a.c"));
    const QString second = path(QStringLiteral("b.c"));
    request.sources = QStringList{first, second};

    // A file that is there but cannot be run.
    const QString plain = path(QStringLiteral("tools/plain-file"));
    // Written without the execute permission that script() sets. The file exists, so the tool
    // check lets it pass, and the failure comes when the process is started.
    writeText(plain, "not a program\n");
    tools().CompilerCommand = QStringList{plain + QStringLiteral(" $(SourceFile)")};
    writeText(first, "int a;\n");
    writeText(second, "int b;\n");
    build();
    EXPECT_TRUE(view->toPlainText().contains(plain + QStringLiteral(" cannot be started")))
        << view->toPlainText().toStdString();
    // A skipped step does not even show its heading, so the path of the second source must be
    // absent.
    EXPECT_FALSE(view->toPlainText().contains(second)) << "the second source was compiled after all";
    EXPECT_EQ(viewLines().last(), QStringLiteral("Failed"));
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_TRUE(progress->isHidden());

    // Brings back a working compiler. The source marked CRASH makes the script end itself with a
    // signal, which is not an ordinary exit code.
    tools().CompilerCommand = QStringList{
        script(QStringLiteral("cc.sh"), withLog(kCompiler, log)) + QStringLiteral(" -o $(OutputFile).o $(SourceFile)")};
    writeText(first, "CRASH\n");
    build();
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("cc.sh crashed")));
    EXPECT_EQ(viewLines().last(), QStringLiteral("Failed"));
    // The compiler logs its line before it crashes, so both compiles are counted.
    EXPECT_EQ(logLines().size(), 2) << "the second source is still compiled";
    EXPECT_FALSE(readText(log).contains(QStringLiteral("ld "))) << "a failed build is not linked";
}

TEST_F(ProjectBuilderTest, RefusalsAndMissingToolsStartNothing)
{
    // An empty compiler or linker list has nothing to look for, so that check passes and the row
    // reaches the refusal it is about. The desktop rows show that the definition counts in either
    // letter case and with or without a value. The last one asks for an upload with no programmer
    // set up, yet is told about the linker: a desktop build needs no programmer.
    const struct
    {
        const char* name;
        QStringList compiler;
        QStringList linker;
        QStringList definitions;
        bool upload;
        bool noProgrammer;
        const char* title;
        const char* text;
    } cases[] = {
        {"missing compiler", {"/nonexistent/cc $(SourceFile)"}, {}, {}, false, false, "VX5XX Toolchain not found",
            "VX5XX Toolchain was not found on this system"},
        {"empty template", {"   "}, {}, {}, false, false, "VX5XX Toolchain not found",
            "VX5XX Toolchain was not found on this system"},
        {"undefined variable in the program", {"%H35_UNDEFINED%/cc"}, {}, {}, false, false, "VX5XX Toolchain not found",
            "VX5XX Toolchain was not found on this system"},
        {"missing linker", {}, {"/nonexistent/ld"}, {}, false, false, "VX5XX Toolchain not found",
            "VX5XX Toolchain was not found on this system"},
        {"missing programmer tool", {}, {}, {}, true, false, "VX5XX Toolchain not found",
            "VX5XX Toolchain was not found on this system"},
        {"platform and board", {}, {}, {"vx500_platform=1", "Km113au_Wh50c=(1)"}, false, false, "KRO",
            "Board Target does not support build with toolchain: Tools in KRO. However, you may export and build it."},
        {"upload without a programmer", {}, {}, {}, true, true, "KRO",
            "No programmer is set up, so nothing can be uploaded. Add one to Programmer.config and start the designer "
            "again."},
        {"desktop build, missing compiler", {"/nonexistent/cc"}, {}, {"KV216CU50A"}, false, false,
            "x86 Toolchain Compiler not found", "x86 Toolchain was not found on this system"},
        {"desktop build, missing linker", {}, {"/nonexistent/ld"}, {"kv216c50a=1"}, true, true,
            "x86 Toolchain Linker not found", "x86 Toolchain was not found on this system"},
    };
    for (const auto& c : cases) {
        tools().CompilerCommand = c.compiler;
        tools().LinkerCommand = c.linker;
        request.definitions = c.definitions;
        // Emptied for each row, so that a programmer from the row before does not hide the missing
        // one.
        programmers.programmers.clear();
        if (!c.noProgrammer)
            programmers.programmers.append(
                {QStringLiteral("Board"), {}, {QStringLiteral("/nonexistent/up $(InputFile)")}});
        // Made anew for each row, so the count below covers one refusal.
        ScriptedPrompts prompts;
        // Called directly and without the event loop, since a refusal happens before buildProject
        // returns.
        builder->buildProject(c.upload);
        ASSERT_EQ(prompts.asked().size(), 1) << c.name;
        EXPECT_EQ(prompts.asked()[0].title.toStdString(), c.title) << c.name;
        EXPECT_EQ(prompts.asked()[0].text.toStdString(), c.text) << c.name;
        EXPECT_FALSE(builder->isBuilding()) << c.name;
        // The list is not cleared between rows, so one lock in an earlier row would show up here
        // too.
        EXPECT_TRUE(locks.isEmpty()) << c.name;
        EXPECT_TRUE(view->toPlainText().isEmpty()) << c.name;
    }
    EXPECT_TRUE(statusChanges.isEmpty());
}

// The desktop build: definition items, objects ending in ".o", the emulator
// library and the data files next to the program (replaced when their
// source changed), and the program started only after a build that worked.
TEST_F(ProjectBuilderTest, DesktopBuildCopiesTheRuntimeAndRunsOnlyAfterSuccess)
{
    // The slash at the end matters: the include path below puts "Hdr" straight after the variable.
    const QString libraries = path(QStringLiteral("Libraries")) + QLatin1Char('/');
    qputenv("KRO30_LIBRARIES", libraries.toUtf8());
    const QString runtime = libraries + QStringLiteral("VX_Ixa_Hal/Bin/Linux/");
    writeText(runtime + QStringLiteral("libemu.so"), "library 1");
    writeText(runtime + QStringLiteral("libemu.so.1"), "versioned");
    writeText(runtime + QStringLiteral("README.txt"), "not a library");
    request.dataDir = path(QStringLiteral("Build/Default/Data"));
    writeText(request.dataDir + QStringLiteral("/picture.raw"), "pixels 1");
    // No -D, -I or ".o" in this template: a desktop build puts them into the inserted values
    // itself.
    tools().CompilerCommand = QStringList{script(QStringLiteral("cc.sh"), withLog(kCompiler, log))
        + QStringLiteral(" -c $(Definitions) $(IncludePaths) -o $(OutputFile) $(SourceFile)")};
    tools().IncludePath = QStringList{QStringLiteral("%KRO30_LIBRARIES%Hdr")};
    // The first definition is what makes this a desktop build.
    request.definitions
        = QStringList{QStringLiteral("KV216C50A"), QStringLiteral("NAME=(1)"), QStringLiteral("VALUE=2")};
    const QString first = path(QStringLiteral("one/a.c"));
    const QString second = path(QStringLiteral("two/a.c"));
    writeText(first, "int a;\n");
    writeText(second, "int b;\n");
    request.sources = QStringList{first, second};
    const QString bin = buildDir() + QStringLiteral("/Bin");

    // For a desktop build the upload flag asks for the program to be run.
    builder->buildProject(true);
    progressMaximum = progress->maximum();
    waitForBuild();
    EXPECT_EQ(logLines().first(),
        QStringLiteral("cc -c -DTOOL -DKV216C50A -DNAME -DVALUE=2 -I") + libraries + QStringLiteral("Hdr -o ")
            + buildDir() + QStringLiteral("/Obj/a.o ") + first);
    // The number goes before the suffix: a2.o, not a.o2.
    EXPECT_TRUE(logLines()[1].contains(buildDir() + QStringLiteral("/Obj/a2.o ") + second));
    // The constructor's linker template still adds its own ".o" to names that already end with
    // one, hence a.o.o.
    EXPECT_EQ(logLines().last(),
        QStringLiteral("ld -o ") + bin + QStringLiteral("/Demo ") + buildDir() + QStringLiteral("/Obj/a.o.o ")
            + buildDir() + QStringLiteral("/Obj/a2.o.o"));
    // Two compiles and one link; the run step is not counted.
    EXPECT_EQ(progressMaximum, 3);
    EXPECT_EQ(viewLines().last(), QStringLiteral("Ready"));
    // The program is started once, with the Bin folder as its working folder.
    EXPECT_EQ(started, (QStringList{bin + QStringLiteral("/Demo"), bin}));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(bin)});
    // The exact content of the folder: both library files were copied, the versioned name
    // included, and the text file beside them was not.
    EXPECT_EQ(QDir(bin).entryList(QDir::Files, QDir::Name),
        (QStringList{QStringLiteral("Demo"), QStringLiteral("libemu.so"), QStringLiteral("libemu.so.1"),
            QStringLiteral("picture.raw")}));

    // A rebuilt library replaces its copy; a failed build starts nothing.
    writeText(runtime + QStringLiteral("libemu.so"), "library 2, rebuilt");
    writeText(second, "BROKEN\n");
    // Empties the record of the first run, so that a start after the failed build would be seen.
    started.clear();
    build(true);
    // The new text has 18 bytes and the old copy 9, so the size alone calls for a copy, even if
    // both files carry the same time. The copy is made although the build fails.
    EXPECT_EQ(readText(bin + QStringLiteral("/libemu.so")), QStringLiteral("library 2, rebuilt"));
    EXPECT_EQ(readText(bin + QStringLiteral("/picture.raw")), QStringLiteral("pixels 1"));
    // The run step still takes its turn after the final step, but reports why it does nothing.
    EXPECT_EQ(viewLines().mid(viewLines().size() - 2),
        (QStringList{QStringLiteral("Failed"), QStringLiteral("The program is not started: the build failed.")}));
    EXPECT_TRUE(started.isEmpty());

    // Build Executable never runs the program; a build without any process
    // still runs it when asked.
    writeText(second, "int b;\n");
    build(false);
    EXPECT_TRUE(started.isEmpty());
    // With no templates there is no process step, so nothing can fail and the run step is reached
    // at once. The progress maximum is 0.
    tools().CompilerCommand.clear();
    tools().LinkerCommand.clear();
    build(true);
    EXPECT_EQ(started, (QStringList{bin + QStringLiteral("/Demo"), bin}));
    EXPECT_EQ(progressMaximum, 0);
    qunsetenv("KRO30_LIBRARIES");
}

TEST_F(ProjectBuilderTest, BrowseToExecutableOpensTheBinFolderOnceItExists)
{
    ScriptedPrompts prompts;
    builder->browseToExecutable();
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("No executable available, build the project first"));
    EXPECT_TRUE(opened.urls.isEmpty());

    // An empty folder is enough; no program has to be in it.
    QDir().mkpath(buildDir() + QStringLiteral("/Bin"));
    builder->browseToExecutable();
    // Still the one prompt from the first call.
    EXPECT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(buildDir() + QStringLiteral("/Bin/"))});
}

// A microcontroller build also compiles the file-system library of the
// data folder, with its headers' folder among the include paths.
TEST_F(ProjectBuilderTest, TheFileSystemLibraryIsBuiltWithTheProject)
{
    const QString libraries = path(QStringLiteral("Libraries")) + QLatin1Char('/');
    qputenv("KRO30_LIBRARIES", libraries.toUtf8());
    const QString fatfs = libraries + QStringLiteral("ThirdPartyLib/fatfs");
    // Of these three files just ff.c is compiled. The header brings in the include folder, and the
    // text file is ignored.
    writeText(fatfs + QStringLiteral("/ff.c"), "int ff;\n");
    writeText(fatfs + QStringLiteral("/ff.h"), "\n");
    writeText(fatfs + QStringLiteral("/readme.txt"), "\n");
    build();
    // Reset before the assertion below, which leaves the test when it fails and would keep the
    // variable set for later tests.
    qunsetenv("KRO30_LIBRARIES");
    // The project has no sources of its own, so these are the compile of ff.c and the link.
    ASSERT_EQ(logLines().size(), 2) << readText(log).toStdString();
    EXPECT_EQ(logLines().first(),
        QStringLiteral("cc -o ") + buildDir() + QStringLiteral("/Obj/ff.o -I") + fatfs
            + QStringLiteral(" -I/opt/inc -DTOOL -DMODE -DSIZE=2 ") + fatfs + QStringLiteral("/ff.c"));
    EXPECT_EQ(viewLines().last(), QStringLiteral("Ready"));
}

// A program named by a bare name passes the tool check only as a file of the
// working folder, and that file is what runs, not the program of that name
// in PATH.
TEST_F(ProjectBuilderTest, ARelativeProgramIsTheFileTheToolCheckFound)
{
    // Shares its name with a standard command that writes nothing, so a line in the log can only
    // come from this script.
    script(QStringLiteral("true"), withLog("echo \"local $*\" >> \"$LOG\"\n", log));
    tools().CompilerCommand = QStringList{QStringLiteral("true $(SourceFile)")};
    tools().LinkerCommand.clear();
    writeText(path(QStringLiteral("a.c")), "int a;\n");
    request.sources = QStringList{path(QStringLiteral("a.c"))};
    const QString previous = QDir::currentPath();
    // The working folder belongs to the whole process. It is put back right after the build,
    // before the checks.
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("tools"))));
    build();
    QDir::setCurrent(previous);
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("local ") + path(QStringLiteral("a.c"))});
    EXPECT_EQ(viewLines().last(), QStringLiteral("Ready"));
}

TEST(CopyWhenChanged, ReplacesOnlyChangedOrNewerFiles)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString target = dir.filePath(QStringLiteral("target"));
    auto write = [](const QString& file, const QByteArray& text, const QDateTime& time) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Without the flush the buffered text would be written on closing, and that would set the
        // time back to the present.
        f.flush();
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    };
    // One moment for all rows, so the ages below differ by exactly the seconds given.
    const QDateTime now = QDateTime::currentDateTime();
    const struct
    {
        const char* name;
        QByteArray source;
        int sourceAge; // seconds before now
        QByteArray target;
        int targetAge; // -1: no target
        QByteArray expected;
    } cases[] = {
        {"missing target", "new", 0, "", -1, "new"},
        {"same size, target not older", "aaa", 100, "bbb", 50, "bbb"},
        {"same size, source newer", "aaa", 10, "bbb", 50, "aaa"},
        {"other size, target newer", "longer", 100, "bbb", 10, "longer"},
    };
    for (const auto& c : cases) {
        // Clears the target of the row before, so that the row without a target starts without
        // one.
        QFile::remove(target);
        write(source, c.source, now.addSecs(-c.sourceAge));
        if (c.targetAge >= 0)
            write(target, c.target, now.addSecs(-c.targetAge));
        // True as well when no copy was needed, as in the second row.
        EXPECT_TRUE(ProjectBuilder::copyWhenChanged(source, target)) << c.name;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(f.readAll(), c.expected) << c.name;
    }
}
