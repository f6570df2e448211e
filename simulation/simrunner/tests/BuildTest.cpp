/*
 * Builds small C sources through the runner and checks what the test host receives: build
 * statuses, progress pairs and framed log lines, and also which program the runner holds
 * afterwards. A test writes its sources, hands their paths over with buildFiles, then reads the
 * recorded host->messages, partly through the helpers progress and framing. Calling build alone
 * builds the file list sent before, so a test can change a file on disk in between. Where the
 * effect only shows at run time, the program is run and its exit code is read from the RUN log.
 */
#include "RunnerFixture.h"

#include "SimFieldReader.h"
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

namespace {

class RunnerBuild : public RunnerFixture
{
protected:
    // Decodes each BuildProgress payload as two int32 values, done and total. Passing the message
    // count taken before a build as from leaves out the progress of earlier builds in the same
    // test.
    QList<QPair<int, int>> progress(int from = 0) const
    {
        QList<QPair<int, int>> result;
        for (int i = from; i < host->messages.size(); ++i) {
            if (host->messages[i].type != RunnerMessageType::BuildProgress)
                continue;
            SimFieldReader r(host->messages[i].payload);
            // Read in a statement of its own because C++ does not fix the order in which function
            // arguments are evaluated; two reads inside qMakePair could swap done and total.
            int const done = r.int32();
            result.append(qMakePair(done, r.int32()));
        }
        return result;
    }
    QStringList framing(qint32 type) const
    {
        QStringList result;
        for (auto const& m : host->messages)
            if (m.type == type)
                result.append(SimFieldReader(m.payload).string());
        return result;
    }
    // A stop read before the run's job started would void the run.
    void run()
    {
        host->sendPlain(PortalMessageType::Run);
        drainJobs();
    }
    void stop()
    {
        host->sendPlain(PortalMessageType::Stop);
        drainJobs();
    }
};

// Has no main, and a build of it alone still counts as succeeded; only the undeclared name in
// badSource makes a file fail.
char const okSource[] = "int ok_value(void) { return 1; }\n";
char const badSource[] = "int broken(void) { return undeclared_name; }\n";

TEST_F(RunnerBuild, EmptySourceSetSucceedsAndUnloads)
{
    EXPECT_EQ(build(), BuildSucceeded);
    // The list is compared whole, so it also shows that no Building status is sent when there is
    // nothing to compile.
    EXPECT_EQ(host->buildStatuses(), QList<int>({BuildSucceeded}));
    EXPECT_TRUE(framing(RunnerMessageType::ClearLog).contains(QStringLiteral("BUILD")));
    EXPECT_EQ(runner->program, nullptr);
}

TEST_F(RunnerBuild, OutcomesByFileSet)
{
    struct Case
    {
        char const* name;
        QList<QPair<char const*, char const*>> files; // name, text (null: not written)
        int status;
        int total;
    };
    // One failing file gives BuildPartial among three but BuildFailed among two. In the last row
    // B.C holds the broken source, so the build can only succeed if that file is really skipped;
    // the total still counts all three paths.
    QList<Case> const cases = {
        {"headers only", {{"h1/a.h", "int a;\n"}, {"h1/b.h", "int b;\n"}}, BuildFailed, 2},
        {"three files, one fails", {{"p/a.c", okSource}, {"p/b.c", "int b(void){return 2;}\n"}, {"p/c.c", badSource}},
            BuildPartial, 3},
        {"two files, one fails", {{"q/a.c", okSource}, {"q/c.c", badSource}}, BuildFailed, 2},
        {"upper-case .C and a missing file are skipped, but counted",
            {{"r/a.c", okSource}, {"r/B.C", badSource}, {"r/missing.c", nullptr}}, BuildSucceeded, 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        host->sendPlain(PortalMessageType::RemoveAllFiles);
        drainJobs();
        // Taken after the removal has been drained, so that progress reads only messages of this
        // case's build.
        int const from = host->messages.size();
        QStringList paths;
        for (auto const& file : c.files)
            paths.append(file.second ? writeFile(QString::fromLatin1(file.first), file.second)
                                     : dir.filePath(QString::fromLatin1(file.first)));
        EXPECT_EQ(buildFiles(paths), c.status);
        auto const steps = progress(from);
        // Stops the test here because first() and last() must not be called on an empty list.
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.first(), qMakePair(0, c.total));
        EXPECT_EQ(steps.last(), qMakePair(c.total, c.total));
    }
}

TEST_F(RunnerBuild, FailedBuildKeepsTheOldProgram)
{
    QString const good = writeFile(QStringLiteral("k/main.c"), "int main(void) { return 0; }\n");
    ASSERT_EQ(buildFiles({good}), BuildSucceeded);
    TCCState* const before = runner->program;
    ASSERT_NE(before, nullptr);
    // Overwrites the same path, so build() compiles the broken text under the file list already
    // sent. The runner must then still hold the pointer saved above.
    writeFile(QStringLiteral("k/main.c"), badSource);
    EXPECT_EQ(build(), BuildFailed);
    EXPECT_EQ(runner->program, before);
}

TEST_F(RunnerBuild, CompilerMessagesAreFramedByTheirFileAndClassified)
{
    // The second function calls something undeclared, which is a warning, and the third uses an
    // undeclared name, which is an error; both must be logged under this file's path.
    QString const path = writeFile(QStringLiteral("m/main.c"),
        "int main(void) { int x = 1; return 0; }\n"
        "int user(void) { return implicit_call(); }\n"
        "int fails(void) { return missing_name < 2; }\n");
    QString const other = writeFile(QStringLiteral("m/other.c"), "int other(void) { return 0; }\n");
    host->waitUntil([] { return false; }, 10);
    EXPECT_EQ(buildFiles({path, other}), BuildFailed);
    QStringList const begins = framing(RunnerMessageType::BeginLog);
    EXPECT_TRUE(begins.contains(path));
    EXPECT_TRUE(begins.contains(QStringLiteral("LINKER")));
    bool error = false;
    bool warning = false;
    for (auto const& log : host->logs()) {
        if (log.source != path)
            continue;
        // Log type 0 is taken as an error and type 1 as a warning.
        if (log.type == 0 && log.text.contains(QStringLiteral("missing_name")))
            error = true;
        if (log.type == 1 && log.text.contains(QStringLiteral("implicit_call")))
            warning = true;
        EXPECT_FALSE(log.text.contains(QLatin1Char('\n')));
        EXPECT_FALSE(log.text.contains(QLatin1Char('<')) && !log.text.contains(QStringLiteral("<br>")));
    }
    EXPECT_TRUE(error);
    EXPECT_TRUE(warning);
}

TEST_F(RunnerBuild, DefinitionsAndIncludeFoldersReachTheCompiler)
{
    // two/main.c includes this header although it lies in folder one. Listing one/a.c is what
    // brings that folder into the include search.
    writeFile(QStringLiteral("one/shared.h"), "#define SHARED 4\n");
    QString const a = writeFile(QStringLiteral("one/a.c"), "int a(void) { return 0; }\n");
    QString const b = writeFile(QStringLiteral("two/main.c"),
        "#include \"shared.h\"\n"
        "#ifndef FLAG\n#error FLAG missing\n#endif\n"
        "int main(void) { return SHARED + VALUE; }\n");
    SimMessageWriter definitions(PortalMessageType::GlobalDefinitions);
    // VALUE must come out as 1, with the text after the second equals sign dropped, and FLAG must
    // be defined without a value or the #error stops the build. The program then returns 4 + 1 =
    // 5.
    host->send(definitions.stringList({QStringLiteral("VALUE=1=9"), QStringLiteral("FLAG")}).finish());
    ASSERT_EQ(buildFiles({a, b}), BuildSucceeded);
    run();
    EXPECT_TRUE(waitForRunLog(QStringLiteral("Simulation main function exit code '5'")));
}

TEST_F(RunnerBuild, EveryRunStartsFromTheLinkedGlobals)
{
    QString const path = writeFile(QStringLiteral("g/main.c"),
        "int counter = 7;\nint speed = 1;\n"
        "int main(void) { counter += speed; return counter; }\n");
    ASSERT_EQ(buildFiles({path}), BuildSucceeded);
    // Sent once after the build, yet it has to hold for both runs: each starts with counter 7 and
    // speed 3 and returns 10.
    SimMessageWriter global(PortalMessageType::GlobalInt);
    host->send(global.string(QStringLiteral("speed")).int32(3).finish());
    for (int i = 0; i < 2; ++i) {
        run();
        stop();
    }
    auto found = [this] {
        int n = 0;
        for (auto const& log : host->logs())
            n += log.source == QStringLiteral("RUN")
                && log.text == QStringLiteral("Simulation main function exit code '10'");
        return n;
    };
    EXPECT_TRUE(host->waitUntil([&] { return found() == 2; }));
    // 13 would mean that the second run went on from the 10 left by the first.
    EXPECT_FALSE(host->hasLog(QStringLiteral("RUN"), QStringLiteral("code '13'")));
}

TEST_F(RunnerBuild, MissingCompilerFolderFails)
{
    QString const path = writeFile(QStringLiteral("t/main.c"), "int main(void) { return 0; }\n");
    qputenv("KRO30_TINYCC", dir.filePath(QStringLiteral("nowhere")).toUtf8());
    EXPECT_EQ(buildFiles({path}), BuildFailed);
    EXPECT_TRUE(host->hasLog(QStringLiteral("BUILD"), QStringLiteral("Cannot find TinyCC distribution directory")));
    // Creates the include folder but no lib, so the folder itself is found and the second,
    // different message is reached. The variable is read anew for each build.
    writeFile(QStringLiteral("fakecc/include/x.h"), "");
    qputenv("KRO30_TINYCC", dir.filePath(QStringLiteral("fakecc")).toUtf8());
    EXPECT_EQ(build(), BuildFailed);
    EXPECT_TRUE(host->hasLog(QStringLiteral("BUILD"), QStringLiteral("is missing 'lib' or 'include' directories")));
}

} // namespace
