// The designer program itself, started as a process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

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
    ASSERT_TRUE(QDir().mkpath(dir.filePath("bin")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("work")));
    ASSERT_TRUE(QFile::copy(LOOMWRIGHT_DESIGNER, program));
    QProcess process;
    process.setProcessEnvironment(environment(dir.filePath("config")));
    process.setWorkingDirectory(dir.filePath("work"));
    process.start(program, QStringList());
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString log = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Cannot find KRO data folder: Cannot find the folder containing TinyCC, Libraries, etc."));
    EXPECT_EQ(log.count("Unattended, not shown: Cannot find KRO data folder"), 1) << "exactly one box";
}

// Starts the built designer with `arguments`, waits for its event loop and
// ends it; the log it wrote.
QString runUntilLaunched(const QStringList& arguments, const QString& config)
{
    QProcess process;
    process.setProcessEnvironment(environment(config));
    process.setReadChannel(QProcess::StandardError);
    process.start(LOOMWRIGHT_DESIGNER, arguments);
    QString log;
    if (!process.waitForStarted(60000))
        return "not started";
    QElapsedTimer timer;
    timer.start();
    while (!log.contains("KRO Launched...") && process.state() == QProcess::Running && timer.elapsed() < 60000) {
        process.waitForReadyRead(1000);
        log += QString::fromUtf8(process.readAllStandardError());
    }
    process.kill();
    process.waitForFinished(60000);
    return log + QString::fromUtf8(process.readAllStandardError());
}

TEST(StartupProcessTest, TheLastArgumentNamesTheProjectToOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString project = dir.filePath("Demo.kro");
    QFile(project).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath("missing.kro");

    QString log = runUntilLaunched({missing, project}, dir.filePath("config"));
    EXPECT_TRUE(log.contains("KRO Launched...")) << log.toStdString();
    EXPECT_TRUE(log.contains("KRO Open Project File: " + project)) << log.toStdString();
    EXPECT_TRUE(log.contains("Data folder " + QFileInfo(LOOMWRIGHT_DESIGNER).absolutePath() + "/"));

    log = runUntilLaunched({project, missing}, dir.filePath("config"));
    EXPECT_TRUE(log.contains("KRO Launched...")) << log.toStdString();
    EXPECT_FALSE(log.contains("KRO Open Project File")) << log.toStdString();
}

} // namespace
