/*
 * Runs a program through QProcess and returns its merged output as UTF-8 text.
 */
#include "TestProcess.h"

#include <QProcess>

QString TestProcess::run(QString const& program, QStringList const& arguments, int& exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program never started, so start needs no separate check.
    if (!process.waitForFinished(60000)) {
        exitCode = -1;
        return process.errorString();
    }
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}
