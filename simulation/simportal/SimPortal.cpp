// The host link's state, its public operations and one writer per message
// to the runner. The runner process and the connection live in
// SimPortalProcess.cpp, the reader in SimPortalReader.cpp, the preview in
// SimPortalPreview.cpp.
#include "SimPortal.h"

#include "SimMessageReader.h"
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>
#include <QUuid>

#include <algorithm>

// The random server name keeps two portals from competing for one local server. Nothing listens or
// runs yet; that is left to start().
SimPortal::SimPortal(QObject* parent)
    : QObject(parent)
    , m_serverName(QUuid::createUuid().toString())
    , m_reader(new SimMessageReader)
{
    // Registered by name so that the log signal's ErrorType can also travel through queued
    // connections.
    qRegisterMetaType<ErrorType>("ErrorType");
    m_restartTimer = new QTimer(this);
    m_restartTimer->setSingleShot(true);
    connect(m_restartTimer, &QTimer::timeout, this, &SimPortal::startProcess);
}

SimPortal::~SimPortal()
{
    m_restartTimer->stop();
    if (m_runnerProcess) {
        // Its end must not start another runner.
        m_runnerProcess->disconnect(this);
        m_runnerProcess->kill();
        // Gives the killed child up to five seconds to end before its process object is deleted.
        m_runnerProcess->waitForFinished(5000);
        delete m_runnerProcess;
        m_runnerProcess = nullptr;
    }
    // Keeps the socket's signals from reaching a portal that is half torn down.
    if (m_socket)
        m_socket->disconnect(this);
    delete m_reader;
}

// --- Run state ----------------------------------------------------------------

bool SimPortal::runStateMayBeSent() const
{
    // Without a connection, before the first build result or after a failed build the run state is
    // only remembered in m_runState.
    return m_socket && (m_lastBuildStatus == BuildSucceeded || m_lastBuildStatus == BuildPartial);
}

// Does not check the connection itself: callers ask runStateMayBeSent() first, because send() uses
// the socket unconditionally.
void SimPortal::sendRunState()
{
    switch (m_runState) {
    case Stopped:
        stop();
        break;
    case Running:
        run();
        break;
    case Previewing:
        preview();
        break;
    }
}

void SimPortal::softReset()
{
    if (runStateMayBeSent())
        sendRunState();
}

void SimPortal::forceBuild()
{
    if (m_socket)
        build();
}

void SimPortal::stopAndEmpty()
{
    // Recorded even without a connection, so that a later softReset() does not bring the old state
    // back. Unlike setRunState(), the message below does not depend on the build status.
    m_runState = Stopped;
    if (m_socket)
        send(SimMessageWriter(PortalMessageType::StopAndEmpty).finish());
}

void SimPortal::setRunState(RunState state)
{
    // Must be stored before the call below, which reads the state from this member.
    m_runState = state;
    if (runStateMayBeSent())
        sendRunState();
}

SimPortal::RunState SimPortal::getRunState() const
{
    return m_runState;
}

// --- Stored state ---------------------------------------------------------------

void SimPortal::setProjectDefinitions(QStringList const& definitions)
{
    m_projectDefinitions = definitions;
    if (m_socket) {
        // Both lists go out as one, toolchain definitions first, and ahead of the build request so
        // that the build is asked for after them. With toolchain {A} and project {B} the message
        // holds A, B.
        globalDefinitions(m_toolchainDefinitions + m_projectDefinitions);
        build();
    }
}

QStringList SimPortal::getProjectDefinitions() const
{
    return m_projectDefinitions;
}

void SimPortal::setToolchainDefinitions(QStringList const& definitions)
{
    m_toolchainDefinitions = definitions;
    if (m_socket) {
        globalDefinitions(m_toolchainDefinitions + m_projectDefinitions);
        build();
    }
}

void SimPortal::setDataPath(QString const& path)
{
    m_currentDataPath = path;
    if (m_socket)
        dataPath(path);
}

void SimPortal::setGlobalInt(QString const& name, int value)
{
    // Replaces an earlier value of the same name, so only the latest one is stored.
    m_globalInts.insert(name, value);
    if (m_socket)
        globalInt(name, value);
}

void SimPortal::updateSourceFiles(QStringList const& added, QStringList const& removed)
{
    // The set holds a path once, but the message goes out each time, so a file already known can
    // be announced again. Additions come first: a path in both lists ends up removed.
    for (QString const& path : added) {
        m_sourceFiles.insert(path);
        if (m_socket)
            updateFile(path);
    }
    for (QString const& path : removed) {
        m_sourceFiles.remove(path);
        if (m_socket)
            removeFile(path);
    }
    // One build request covers the whole batch, and it is sent even when both lists are empty.
    if (m_socket)
        build();
}

// --- Sync numbers ----------------------------------------------------------------

int SimPortal::makeSyncInt()
{
    // Counts up from 1, leaving 0 for the answer given during suppression and the negative numbers
    // for the markers of suppressSyncInt().
    return ++m_syncCounter;
}

void SimPortal::setSyncInt(int value)
{
    // While suppressed, the caller gets 0 at once and the value is neither remembered nor sent.
    if (m_syncSuppressed) {
        emit resSyncInt(0);
        return;
    }
    reqSyncInt(value);
}

void SimPortal::suppressSyncInt()
{
    m_syncSuppressed = true;
    emit resSyncInt(0);
    // Picks a new marker for each suppression. The first call goes from -1 to -2; after -255 the
    // decrement gives -256, which is below the limit, and the marker wraps to -1.
    if (--m_suppressionSyncInt < -255)
        m_suppressionSyncInt = -1;
}

void SimPortal::resumeSyncInt()
{
    m_syncSuppressed = false;
    // Only the newest marker's answer is awaited.
    m_unansweredSyncInts.erase(
        std::remove_if(m_unansweredSyncInts.begin(), m_unansweredSyncInts.end(), [](int value) { return value < 0; }),
        m_unansweredSyncInts.end());
    // The erase above removed just the negative markers, so ordinary sync numbers keep waiting.
    // The current marker is then queued behind them, even when no runner is connected.
    reqSyncInt(m_suppressionSyncInt);
}

void SimPortal::reqSyncInt(int value)
{
    // Remembered before the connection is looked at, so a value asked for without a runner is not
    // lost. Asking twice keeps one entry but sends the message again.
    if (!m_unansweredSyncInts.contains(value))
        m_unansweredSyncInts.append(value);
    if (m_socket)
        send(SimMessageWriter(PortalMessageType::ReqSyncInt).int32(value).finish());
}

// --- Touch ------------------------------------------------------------------------

void SimPortal::touchSetXY(int idx, int x, int y, int pressure)
{
    // Touches are momentary and are dropped without a connection, not stored for a later runner.
    if (m_socket)
        send(SimMessageWriter(PortalMessageType::TouchSetXY).int32(idx).int32(x).int32(y).int32(pressure).finish());
}

void SimPortal::touchResetXY(int idx)
{
    if (m_socket)
        send(SimMessageWriter(PortalMessageType::TouchResetXY).int32(idx).finish());
}

// --- Writers: each writes unconditionally (or makes the message for a caller that
// writes it); callers check the connection -------------------------------------------

void SimPortal::send(QByteArray const& frame)
{
    // Needs a non-null socket. The flush below hands the bytes over now, as far as the system
    // takes them without blocking, and does not wait for the event loop.
    m_socket->write(frame);
    m_socket->flush();
}

void SimPortal::ping()
{
    send(SimMessageWriter(PortalMessageType::Ping).finish());
}

void SimPortal::updateFile(QString const& path)
{
    send(SimMessageWriter(PortalMessageType::UpdateFile).string(path).finish());
}

void SimPortal::removeFile(QString const& path)
{
    send(SimMessageWriter(PortalMessageType::RemoveFile).string(path).finish());
}

void SimPortal::build()
{
    send(SimMessageWriter(PortalMessageType::Build).finish());
}
void SimPortal::run()
{
    send(SimMessageWriter(PortalMessageType::Run).finish());
}
void SimPortal::stop()
{
    send(SimMessageWriter(PortalMessageType::Stop).finish());
}
void SimPortal::preview()
{
    send(SimMessageWriter(PortalMessageType::Preview).finish());
}

QByteArray SimPortal::createMessage(QString const& uuid, QString const& typeName, uint kind, QString const& parentUuid,
    QStringList const& includes, quint32 valuesFollowing)
{
    SimMessageWriter w(PortalMessageType::Create);
    // The order of these calls is the order of the fields in the message, so it has to match what
    // the receiving side reads.
    return w.string(uuid)
        .string(typeName)
        .uint32(kind)
        .string(parentUuid)
        .stringList(includes)
        .uint32(valuesFollowing)
        .finish();
}

void SimPortal::destroy(QString const& uuid)
{
    send(SimMessageWriter(PortalMessageType::Destroy).string(uuid).finish());
}

QByteArray SimPortal::changePropertyMessage(QString const& uuid, QString const& property, QString const& cType,
    QString const& literal, int binaryKind, BinaryPropertyValue value)
{
    SimMessageWriter w(PortalMessageType::ChangeProperty);
    // The value is written through its asInt64 member whatever its kind, which is why binaryKind
    // travels just before it.
    return w.string(uuid)
        .string(property)
        .string(cType)
        .string(literal)
        .int32(binaryKind)
        .int64(value.asInt64)
        .finish();
}

void SimPortal::stopAndClear()
{
    send(SimMessageWriter(PortalMessageType::StopAndClear).finish());
}
void SimPortal::frameOk()
{
    send(SimMessageWriter(PortalMessageType::FrameOk).finish());
}

void SimPortal::globalDefinitions(QStringList const& definitions)
{
    send(SimMessageWriter(PortalMessageType::GlobalDefinitions).stringList(definitions).finish());
}

void SimPortal::dataPath(QString const& path)
{
    send(SimMessageWriter(PortalMessageType::DataPath).string(path).finish());
}

QByteArray SimPortal::changeSortMessage(QString const& uuid, float z)
{
    return SimMessageWriter(PortalMessageType::ChangeSort).string(uuid).real(z).finish();
}

void SimPortal::rootGlobalRect(QRect const& rect)
{
    send(SimMessageWriter(PortalMessageType::RootGlobalRect).rect(rect).finish());
}

void SimPortal::globalInt(QString const& name, int value)
{
    send(SimMessageWriter(PortalMessageType::GlobalInt).string(name).int32(value).finish());
}
