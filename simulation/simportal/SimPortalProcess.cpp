// The runner process and the connection: the server, the peer check, start,
// restart with back-off, and the replay every new connection receives.
#include "SimPortal.h"

#include "RunnerExitCode.h"
#include "SimMessageReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

QString const runnerGroup = QStringLiteral("SimRunner");
QString const portalGroup = QStringLiteral("SimPortal");

// The process id of the other end of a local socket, or 0.
qint64 peerPid(QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return 0;
    return credentials.pid;
}

QString exitCodeName(int code)
{
    switch (code) {
    case RunnerExitCode::Normal:
        return QStringLiteral("ended normally");
    case RunnerExitCode::ConnectionLost:
        return QStringLiteral("connection lost");
    case RunnerExitCode::MainThreadStalled:
        return QStringLiteral("main thread stalled");
    case RunnerExitCode::StopWatchdog:
        return QStringLiteral("stop did not finish");
    case RunnerExitCode::BadMessage:
        return QStringLiteral("bad message");
    case RunnerExitCode::ProgramExit:
        return QStringLiteral("the simulated program called exit");
    }
    return QStringLiteral("unknown cause");
}

} // namespace

qint64 SimPortal::runnerPid() const
{
    if (!m_runnerProcess || m_runnerProcess->state() == QProcess::NotRunning)
        return 0;
    return m_runnerProcess->processId();
}

QString SimPortal::processPath() const
{
    QDir const folder(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    return QFileInfo(folder.filePath(QStringLiteral("SimRunner"))).absoluteFilePath();
}

bool SimPortal::acceptPeer(qint64 pid) const
{
    qint64 const own = runnerPid();
    return own > 0 && pid == own;
}

void SimPortal::start()
{
    delete m_server;
    m_server = new QLocalServer(this);
    // Only this user may connect; the name is a fresh uuid, and a stale
    // socket file of that name cannot exist.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SimPortal::onNewConnection);
    if (!m_server->listen(m_serverName)) {
        emit log(portalGroup, ErrorTypeError, QStringLiteral("Unable to start emulator host server"));
        return;
    }
    startProcess();
}

void SimPortal::hardReset()
{
    if (m_runnerProcess && m_runnerProcess->state() != QProcess::NotRunning)
        killRunner(true);
}

void SimPortal::killRunner(bool requested)
{
    m_killed = true;
    m_killRequested = requested;
    m_runnerProcess->kill();
}

void SimPortal::dropConnection()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_reader->reset();
    m_peerPid = 0;
}

void SimPortal::startProcess()
{
    m_restartTimer->stop();
    dropConnection();
    if (m_runnerProcess) {
        m_runnerProcess->disconnect(this);
        m_runnerProcess->deleteLater();
        m_runnerProcess = nullptr;
    }
    m_killed = false;
    m_killRequested = false;

    m_runnerProcess = new QProcess(this);
    // The runner's own error lines go where the designer's go; only its
    // standard output is forwarded (as the program's output).
    m_runnerProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_runnerProcess, &QProcess::readyReadStandardOutput, this, &SimPortal::forwardOutput);
    connect(m_runnerProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        [this](int code, QProcess::ExitStatus status) { onProcessFinished(code, int(status)); });
    connect(m_runnerProcess, &QProcess::started, this, &SimPortal::onProcessStarted);
    connect(m_runnerProcess, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) { onProcessError(int(error)); });
    m_runnerClock.start();
    m_runnerProcess->start(processPath(), QStringList{m_serverName}, QIODevice::ReadWrite);
}

void SimPortal::onProcessStarted()
{
    m_startFailureReported = false;
    m_readFailureReported = false;
}

void SimPortal::onProcessError(int error)
{
    if (error != QProcess::FailedToStart)
        return;
    // There is no end to restart from, so nothing spins; say so once.
    if (!m_startFailureReported) {
        m_startFailureReported = true;
        emit log(portalGroup, ErrorTypeError,
            QStringLiteral("Unable to start the simulation runner %1: %2")
                .arg(processPath(), m_runnerProcess ? m_runnerProcess->errorString() : QString()));
    }
}

void SimPortal::onProcessFinished(int exitCode, int exitStatus)
{
    readWhatIsLeft(); // its last words come before the news of its end
    bool const requested = m_killRequested;
    qint64 const ran = m_runnerClock.elapsed();
    int const delay = m_backoff.delayAfter(ran, requested);
    QString const when
        = delay == 0 ? QStringLiteral("restarting at once") : QStringLiteral("restarting in %1 ms").arg(delay);
    if (exitStatus == QProcess::CrashExit) {
        ErrorType const type = requested ? ErrorTypeMessage : m_killed ? ErrorTypeWarning : ErrorTypeError;
        emit log(runnerGroup, type,
            QStringLiteral("Simulation runner %1 (signal %2), %3")
                .arg(m_killed ? QStringLiteral("killed") : QStringLiteral("crashed"))
                .arg(exitCode)
                .arg(when));
    } else {
        emit log(runnerGroup, exitCode == RunnerExitCode::Normal ? ErrorTypeMessage : ErrorTypeWarning,
            QStringLiteral("Simulation runner ended with exit code %1 (%2), %3")
                .arg(exitCode)
                .arg(exitCodeName(exitCode), when));
    }
    dropConnection();
    if (delay == 0)
        QTimer::singleShot(0, this, &SimPortal::startProcess);
    else
        m_restartTimer->start(delay);
}

void SimPortal::forwardOutput()
{
    QString text = QString::fromUtf8(m_runnerProcess->readAllStandardOutput());
    text.remove(QLatin1Char('\r'));
    if (!text.isEmpty())
        emit stdOut(text);
}

void SimPortal::onNewConnection()
{
    while (QLocalSocket* incoming = m_server->nextPendingConnection()) {
        qint64 const pid = peerPid(incoming);
        if (!acceptPeer(pid)) {
            // Another process of this user found the name: it gets nothing.
            emit log(portalGroup, ErrorTypeError,
                QStringLiteral("Refused a connection from process %1, which is not the simulation runner").arg(pid));
            incoming->abort();
            incoming->deleteLater();
            continue;
        }
        dropConnection();
        m_socket = incoming;
        m_peerPid = pid;
        connect(m_socket, &QLocalSocket::readyRead, this, &SimPortal::socketRead);
        connect(m_socket, &QLocalSocket::disconnected, this, &SimPortal::onSocketDisconnected);
        ping();
        init();
        // After the replay, so that each answer still follows everything
        // asked before it.
        for (int value : QList<int>(m_unansweredSyncInts))
            reqSyncInt(value);
        // Bytes that came with the connection.
        if (m_socket && m_socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, "socketRead", Qt::QueuedConnection);
    }
}

void SimPortal::onSocketDisconnected()
{
    // The runner ends itself without its connection; until the new one
    // connects, operations only store state.
    readWhatIsLeft();
    dropConnection();
}

void SimPortal::hardResetForMessage(QString const& message)
{
    emit log(runnerGroup, ErrorTypeError, message);
    dropConnection();
    // A runner that garbles its stream may do so again at once: its restart
    // backs off like any other end the designer did not ask for.
    if (m_runnerProcess && m_runnerProcess->state() != QProcess::NotRunning)
        killRunner(false);
}

void SimPortal::init()
{
    globalDefinitions(m_toolchainDefinitions + m_projectDefinitions);
    dataPath(m_currentDataPath);
    rootGlobalRect(m_currentRootGlobalRect);
    for (auto it = m_globalInts.cbegin(); it != m_globalInts.cend(); ++it)
        globalInt(it.key(), it.value());
    for (QString const& path : m_sourceFiles)
        updateFile(path);
    build();
    QList<QSharedPointer<BaseObject>> const instances = m_previewInstances;
    for (QSharedPointer<BaseObject> const& object : instances)
        createObject(object);
}
