/*
 * Finds the toolchain through an environment variable, checks that its Eclipse is an executable
 * file and starts it as an independent process with an extended PATH. Each check that fails shows
 * a message and ends the launch before anything is started.
 */
#include "EclipseLauncher.h"

#include "EnvironmentExpander.h"
#include "Prompt.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

void critical(QWidget* parent, const QString& title, const QString& text)
{
    qCritical().noquote() << title << text;
    Prompt::critical(parent, title, text);
}

} // namespace

EclipseLauncher::EclipseLauncher(QWidget* dialogParent, PathProvider environmentPaths, QObject* parent)
    : QObject(parent)
    , m_DialogParent(dialogParent)
    , m_EnvironmentPaths(std::move(environmentPaths))
{ }

QString EclipseLauncher::programIn(const QString& toolchainDir)
{
    // A relative toolchain folder is resolved against the working folder, so the result is
    // absolute: "/opt/tc" gives "/opt/tc/eclipse/eclipse".
    return QDir(QDir(toolchainDir).absolutePath()).filePath(QStringLiteral("eclipse/eclipse"));
}

QString EclipseLauncher::searchPath(const QStringList& entries, const QString& currentPath)
{
    QString path = currentPath;
    for (const QString& entry : entries) {
        const QString expanded = expandEnvironmentStrings(entry);
        // An empty entry would put the working folder on the search path.
        if (expanded.trimmed().isEmpty())
            continue;
        // With ":" as separator, the entries "/a" and "/b" before "/usr/bin" give
        // "/b:/a:/usr/bin". An empty path gets no separator, which would leave an empty entry at
        // its end.
        path = path.isEmpty() ? expanded : expanded + QDir::listSeparator() + path;
    }
    return path;
}

void EclipseLauncher::toolchainMissing()
{
    critical(m_DialogParent, tr("VX5XX Toolchain not found"), tr("VX5XX Toolchain was not found on this system"));
}

bool EclipseLauncher::launchEclipse()
{
    const QString toolchain = qEnvironmentVariable("VX50X_TOOLCHAIN");
    if (toolchain.isEmpty()) {
        toolchainMissing();
        return false;
    }
    const QString program = programIn(toolchain);
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        critical(m_DialogParent, tr("Eclipse not found"), tr("Eclipse for VX50x was not found on this system"));
        toolchainMissing();
        return false;
    }

    // The started program gets the extended search path in its own
    // environment; the designer's stays as it is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The provider may be unset; PATH then stays as it was.
    const QStringList entries = m_EnvironmentPaths ? m_EnvironmentPaths() : QStringList();
    environment.insert(QStringLiteral("PATH"), searchPath(entries, environment.value(QStringLiteral("PATH"))));
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments({});
    process.setWorkingDirectory(QDir::currentPath());
    process.setProcessEnvironment(environment);
    // Keeps the started program from reading the designer's own standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached, the program goes on running after the local QProcess is gone. The result tells
    // only whether it started.
    if (!process.startDetached()) {
        critical(m_DialogParent, tr("Eclipse not started"), tr("Unable to launch Eclipse for VX50x"));
        return false;
    }
    return true;
}
