// The designer program itself, started as a process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Starts from the environment of the test run and replaces four variables. The offscreen platform
// needs no display, and the configuration folder keeps the user's settings out of the run. The
// library path leads to the build's folder, so that a copy of the program placed elsewhere can
// still load its shared libraries.
QProcessEnvironment environment(const QString& config)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LOOMWRIGHT_UNATTENDED", "1");
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("LD_LIBRARY_PATH", QFileInfo(LOOMWRIGHT_DESIGNER).absolutePath());
    return env;
}

TEST(StartupProcessTest, WithoutADataFolderTheProgramSaysSoAndExitsWithOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A copy of the program in a folder without data, started from another.
    const QString program = dir.filePath("bin/Loomwright");
    // Made before the copy, since QFile::copy does not create the target's folder. The copy keeps
    // the permissions of the original and so can be executed.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("bin")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("work")));
    ASSERT_TRUE(QFile::copy(LOOMWRIGHT_DESIGNER, program));
    QProcess process;
    process.setProcessEnvironment(environment(dir.filePath("config")));
    // Neither the program's folder nor the working folder holds data, so a search starting from
    // either finds none.
    process.setWorkingDirectory(dir.filePath("work"));
    process.start(program, QStringList());
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString log = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Cannot find KRO data folder: Cannot find the folder containing TinyCC, Libraries, etc."));
    // Counting the occurrences catches a second box for the same failure, which a plain contains()
    // would let pass.
    EXPECT_EQ(log.count("Unattended, not shown: Cannot find KRO data folder"), 1) << "exactly one box";
}

// Starts the built designer with `arguments`, waits for its event loop and
// ends it; the log it wrote, and in `output` what it wrote on standard output.
QString runUntilLaunched(const QStringList& arguments, const QString& config, QString* output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment(config));
    // waitForReadyRead() waits on the current read channel only. The log comes on standard error;
    // on the default channel each turn of the loop could wait its full second although log text
    // had arrived.
    process.setReadChannel(QProcess::StandardError);
    process.start(LOOMWRIGHT_DESIGNER, arguments);
    QString log;
    // The returned text holds none of the messages the tests look for, so their check for the
    // launch fails and prints it.
    if (!process.waitForStarted(60000))
        return "not started";
    QElapsedTimer timer;
    timer.start();
    // Ends on the launch message, on an early exit of the program or after about 60 seconds. The
    // text is collected over all turns because a message may arrive in pieces.
    while (!log.contains("KRO Launched...") && process.state() == QProcess::Running && timer.elapsed() < 60000) {
        process.waitForReadyRead(1000);
        log += QString::fromUtf8(process.readAllStandardError());
    }
    process.terminate();
    if (!process.waitForFinished(60000))
        process.kill();
    // Collects the process after a kill; when it has already finished this returns at once.
    process.waitForFinished(60000);
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    // Adds what was written between the end of the loop and the exit of the program.
    return log + QString::fromUtf8(process.readAllStandardError());
}

TEST(StartupProcessTest, TheLastArgumentNamesTheProjectToOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString project = dir.filePath("Demo.kro");
    // Creates an empty file: the temporary QFile is closed again at the end of the statement. What
    // counts here is that the path exists, not what it holds.
    QFile(project).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath("missing.kro");

    QString log = runUntilLaunched({missing, project}, dir.filePath("config"));
    EXPECT_TRUE(log.contains("KRO Launched...")) << log.toStdString();
    EXPECT_TRUE(log.contains("KRO Open Project File: " + project)) << log.toStdString();
    EXPECT_TRUE(log.contains("Data folder " + QFileInfo(LOOMWRIGHT_DESIGNER).absolutePath() + "/"));

    // The same two arguments the other way round: the missing file is now last, and the existing
    // one before it must not be opened in its place. The launch is checked first, because a
    // program that never started would not log an opened project either.
    log = runUntilLaunched({project, missing}, dir.filePath("config"));
    EXPECT_TRUE(log.contains("KRO Launched...")) << log.toStdString();
    EXPECT_FALSE(log.contains("KRO Open Project File")) << log.toStdString();
}

TEST(StartupProcessTest, TheMissingTranslationIsSaidOnStandardOutputAndWarnedOfInTheLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString output;
    const QString log = runUntilLaunched({}, dir.filePath("config"), &output);
    ASSERT_TRUE(log.contains("KRO Launched...")) << log.toStdString();
    // Split into lines so that the message has to stand alone on its line; in the log on standard
    // error it carries the "[warning]" prefix instead.
    EXPECT_TRUE(output.split('\n').contains("Could not load translation")) << output.toStdString();
    EXPECT_TRUE(log.contains("[warning] Could not load translation")) << log.toStdString();
    // Only the source texts are shown.
    EXPECT_FALSE(output.contains("Setting translation"));
}

// The children of process `parent` named `name`, from /proc.
QList<qint64> childrenNamed(qint64 parent, const QString& name)
{
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        // Folders of /proc that are not processes, such as "self", do not convert to a number and
        // are skipped.
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        // A process can end between the listing and this line; its file is then gone, and it is
        // simply no match.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold spaces, so split after
        // the last parenthesis.
        const QString text = QString::fromUtf8(stat.readAll());
        const int open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // For "42 (SimRunner) S 17 ..." the parentheses are at 3 and 13, so the rest starts at 15
        // with "S 17": rest[0] is the state and rest[1] the parent. The name is the 9 characters
        // from 4 on. Linux cuts this name at 15 characters, so a longer `name` would find nothing.
        const QStringList rest = text.mid(close + 2).split(' ');
        if (text.mid(open + 1, close - open - 1) == name && rest.size() > 1 && rest[1].toLongLong() == parent)
            found << pid;
    }
    return found;
}

// Whether process `pid` still exists and has not ended (a zombie has ended).
bool alive(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(stat.readAll());
    const int close = text.lastIndexOf(')');
    // The state letter follows the parenthesis and a space. An ended process keeps its entry in
    // /proc until it is collected, so the existence of the file alone would count it as running.
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

TEST(StartupProcessTest, TheRunnerStartsAsAChildReportsTheEmulatorVersionAndEndsWithTheDesigner)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess process;
    process.setProcessEnvironment(environment(dir.filePath("config")));
    process.setReadChannel(QProcess::StandardError);
    process.start(LOOMWRIGHT_DESIGNER, QStringList());
    ASSERT_TRUE(process.waitForStarted(60000));

    // The title gets the runner's emulator version once the runner reports it.
    QString log;
    QElapsedTimer timer;
    timer.start();
    // The same wait as in runUntilLaunched, written out here because the designer has to keep
    // running for the checks that follow.
    while (!log.contains("Window title: ") && process.state() == QProcess::Running && timer.elapsed() < 60000) {
        process.waitForReadyRead(1000);
        log += QString::fromUtf8(process.readAllStandardError());
    }
    const int at = log.indexOf("Window title: ");
    ASSERT_GE(at, 0) << log.toStdString();
    const QString title = log.mid(at, log.indexOf('\n', at) - at);
    EXPECT_TRUE(title.contains(QRegularExpression("Loomwright \\S+ .*\\(.+\\)$"))) << title.toStdString();
    // Needed beside the pattern above, whose ".+" may span several parentheses: "Loomwright 1 (a)
    // ()" would match it although the last pair is empty.
    EXPECT_FALSE(title.endsWith("()")) << title.toStdString();
    EXPECT_LT(log.indexOf("KRO Launched..."), at) << "the runner is started in the background";

    // Looked up while the designer still runs: once it has exited, a surviving runner would have
    // another parent and could not be found this way. The process number kept here serves the last
    // check.
    const QList<qint64> runners = childrenNamed(process.processId(), "SimRunner");
    ASSERT_EQ(runners.size(), 1) << log.toStdString();
    EXPECT_TRUE(alive(runners.first()));

    // Asked to end from outside, the designer closes its window, which ends
    // the runner before the designer exits.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    log += QString::fromUtf8(process.readAllStandardError());
    // A process that leaves SIGTERM to its default action is reported as crashed, so a normal exit
    // shows that the designer handled the request itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << log.toStdString();
    EXPECT_FALSE(alive(runners.first())) << "runner " << runners.first() << " outlived the designer";
}

} // namespace
