/*
 * Starts a program in a given folder, waits for it under time limits and hands back its exit code
 * with all that it printed, so that tests can check a tool as its user sees it.
 */
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs one of the image tools to its end in a folder.
struct ToolRun
{
    // Stays -1 when the program does not start, overruns its time or crashes.
    int exitCode = -1;
    QString output; // standard output and error

    static ToolRun run(QString const& program, QStringList const& arguments, QString const& folder)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        ToolRun r;
        if (!process.waitForStarted(60000) || !process.waitForFinished(120000)) {
            // Reaped here, so that no running process is left when the QProcess is destroyed.
            process.kill();
            process.waitForFinished();
            r.output = QStringLiteral("did not run: ") + process.errorString();
            return r;
        }
        r.output = QString::fromUtf8(process.readAll());
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return r;
    }
};
