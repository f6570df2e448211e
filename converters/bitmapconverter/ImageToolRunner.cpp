/*
 * Finds an image tool by name and runs it to its end in a given work folder, blocking the caller.
 * The tool's output is passed on to this program's own stdout and stderr while it runs. run()
 * reports success only for a normal exit with code 0; each failure sets the error text and returns
 * false, leaving the printing to the caller.
 */
#include "ImageToolRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

QStringList ImageToolRunner::folders()
{
    QStringList result;
    QString const configured = qEnvironmentVariable("KRO30_TOOLS");
    // The configured folder is searched first and so overrides the Tools folder beside the
    // program. A relative path is ignored, as its meaning would change with the current directory.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        result.append(QDir::cleanPath(configured));
    result.append(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/Tools")));
    return result;
}

QString ImageToolRunner::find(QString const& tool)
{
    for (QString const& folder : folders()) {
        QFileInfo const info(folder + QLatin1Char('/') + tool);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    // An empty result means that no folder holds an executable file of that name; the system's
    // search path is not consulted.
    return {};
}

bool ImageToolRunner::run(QString const& tool, QStringList const& arguments, QString const& workDir, QString* error)
{
    QString const program = find(tool);
    if (program.isEmpty()) {
        *error = QStringLiteral("Image tool '%1' not found in %2").arg(tool, folders().join(QStringLiteral(", ")));
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workDir);
    auto forward = [&process](QProcess::ProcessChannel channel, FILE* to) {
        // readAll() reads only the current channel, so it has to be chosen before each read.
        process.setReadChannel(channel);
        QByteArray const bytes = process.readAll();
        if (!bytes.isEmpty()) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
            std::fflush(to);
        }
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] { forward(QProcess::StandardOutput, stdout); });
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] { forward(QProcess::StandardError, stderr); });
    process.start();
    // The limit applies to the start and to the run separately, so a call may take longer than
    // TimeoutMs in all.
    if (!process.waitForStarted(TimeoutMs)) {
        *error = QStringLiteral("Could not start image tool '%1': %2").arg(program, process.errorString());
        return false;
    }
    bool const finished = process.waitForFinished(TimeoutMs);
    if (!finished) {
        process.kill();
        // Waits for the killed process to end, so that it is gone before the QProcess is destroyed
        // and its last output can be read.
        process.waitForFinished(5000);
    }
    // Passes on what the signals have not delivered yet. This comes before the checks below, so
    // the tool's own messages also appear when the run failed.
    forward(QProcess::StandardOutput, stdout);
    forward(QProcess::StandardError, stderr);
    if (!finished) {
        *error = QStringLiteral("Image tool '%1' did not finish within %2 seconds").arg(program).arg(TimeoutMs / 1000);
        return false;
    }
    // Tested before the exit code, which is meaningful only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("Image tool '%1' crashed").arg(program);
        return false;
    }
    if (process.exitCode() != 0) {
        *error = QStringLiteral("Image tool '%1' failed with exit code %2").arg(program).arg(process.exitCode());
        return false;
    }
    return true;
}
