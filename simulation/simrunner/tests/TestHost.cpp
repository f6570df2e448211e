/*
 * Accepts a runner's connection on a local socket, cuts the incoming bytes into messages and lets
 * a test wait for and search them. Nothing arrives unless events are processed, so waitUntil()
 * drives it all: its event loop runs onConnection() and onReadyRead(), which append to the message
 * list that the predicates then inspect. Graphics messages go on to onFrame(), which copies pixels
 * by process id and address before it answers. Indexes into the list serve as bookmarks: note its
 * size before triggering something, then search from there.
 */
#include "TestHost.h"

#include "SimFieldReader.h"
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUuid>

#include <sys/uio.h>
#include <unistd.h>

// The kernel checks the remote range, so a bad address or a vanished process gives false rather
// than a crash. A partial read counts as failure too, and may leave some bytes written to out.
bool readProcessMemory(qint64 pid, quint64 address, void* out, size_t size)
{
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(pid_t(pid), &local, 1, &remote, 1, 0) == ssize_t(size);
}

TestHost::TestHost()
    : m_name(QUuid::createUuid().toString())
    , m_pid(getpid())
{
    m_server = new QLocalServer(this);
    // Has to precede listen(), which applies the access restriction when it creates the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(m_name);
    connect(m_server, &QLocalServer::newConnection, this, &TestHost::onConnection);
}

TestHost::~TestHost()
{
    // The socket is a child of the server and is deleted only in the QObject destructor, when the
    // members here are already gone; no signal may reach this object by then.
    if (m_socket)
        m_socket->disconnect(this);
}

void TestHost::onConnection()
{
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (m_socket)
        m_socket->deleteLater();
    m_socket = socket;
    // A length left pending by the previous connection would otherwise be applied to the new
    // stream.
    m_reader.reset();
    connect(m_socket, &QLocalSocket::readyRead, this, &TestHost::onReadyRead);
}

bool TestHost::isConnected() const
{
    // The pointer stays set after the peer hangs up, so the state is needed as well;
    // waitConnected() only asks whether a connection was accepted.
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

bool TestHost::waitConnected(int milliseconds)
{
    return waitUntil([this] { return m_socket != nullptr; }, milliseconds);
}

void TestHost::closeConnection()
{
    if (m_socket) {
        // Disconnected first so that abort() cannot call back into this object. Deletion is
        // deferred because a slot of the socket may still be on the call stack.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void TestHost::send(QByteArray const& frame)
{
    if (!m_socket)
        return;
    m_socket->write(frame);
    // Starts the write now instead of at the next turn of the event loop.
    m_socket->flush();
}

void TestHost::sendPlain(qint32 type)
{
    send(SimMessageWriter(type).finish());
}

void TestHost::onReadyRead()
{
    // One readyRead may cover several messages and is not repeated for bytes already buffered, so
    // everything complete is drained here.
    for (;;) {
        SimMessageReader::Step const step = m_reader.step(*m_socket);
        if (step == SimMessageReader::Step::LengthRead)
            continue;
        if (step != SimMessageReader::Step::MessageRead)
            return;
        // Must come before onFrame(), which removes this last entry again when frames are not
        // kept.
        messages.append(Message{m_reader.type(), m_reader.payload()});
        if (m_reader.type() == RunnerMessageType::Graphics)
            onFrame(m_reader.payload());
    }
}

void TestHost::onFrame(QByteArray const& payload)
{
    SimFieldReader r(payload);
    Frame frame;
    // The cast undoes the sign: a width of 40000 arrives as -25536 and becomes 40000 again.
    frame.width = quint16(r.int16());
    frame.height = quint16(r.int16());
    quint64 const buffer = quint64(r.int64());
    frame.changed = r.boolean();
    frame.swapped = r.boolean();
    frame.mode = quint16(r.int16());
    quint64 const displayList = quint64(r.int64());
    r.int64();
    // The limits keep the buffer to 2048 * 2048 * 4 bytes, 16 MiB, whatever the payload claims.
    if (frame.changed && frame.width > 0 && frame.height > 0 && frame.width <= 2048 && frame.height <= 2048) {
        QVector<quint32>& pixels = m_keepFrames ? frame.pixels : m_scratch;
        pixels.resize(frame.width * frame.height);
        // Empty pixels in a kept, changed frame therefore mean that the read failed or the size
        // was out of range.
        if (!readProcessMemory(m_pid, buffer, pixels.data(), size_t(pixels.size()) * 4))
            pixels.clear();
        // Only whether these 8192 bytes can be read matters; their content is dropped.
        quint32 list[2048];
        frame.displayListRead = displayList && readProcessMemory(m_pid, displayList, list, sizeof list);
    }
    ++m_framesSeen;
    if (m_keepFrames)
        frames.append(frame);
    else
        messages.removeLast();
    // Sent last, so both memory reads are over before the runner gets its answer.
    if (m_answerFrames)
        sendPlain(PortalMessageType::FrameOk);
}

bool TestHost::waitUntil(std::function<bool()> const& predicate, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Wakes the wait below at least every millisecond, for conditions that
    // other threads change without an event; no busy loop otherwise.
    QTimer tick;
    tick.setInterval(1);
    tick.start();
    // The predicate is tested before the clock, so a condition that already holds succeeds even
    // with a timeout of 0, and the last events processed still count.
    while (!predicate()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int TestHost::find(qint32 type, int from) const
{
    for (int i = from; i < messages.size(); ++i)
        if (messages.at(i).type == type)
            return i;
    return -1;
}

int TestHost::count(qint32 type) const
{
    int n = 0;
    for (Message const& m : messages)
        n += m.type == type;
    return n;
}

// With from left at 0, a message received before the call satisfies the wait at once.
bool TestHost::waitForType(qint32 type, int milliseconds, int from)
{
    return waitUntil([&] { return find(type, from) >= 0; }, milliseconds);
}

QList<TestHost::Log> TestHost::logs() const
{
    QList<Log> result;
    for (Message const& m : messages) {
        if (m.type != RunnerMessageType::Log)
            continue;
        SimFieldReader r(m.payload);
        Log log;
        log.source = r.string();
        log.type = r.int32();
        log.text = r.string();
        result.append(log);
    }
    return result;
}

bool TestHost::hasLog(QString const& source, QString const& textPart) const
{
    for (Log const& log : logs())
        if (log.source == source && log.text.contains(textPart))
            return true;
    return false;
}

int TestHost::waitForBuildEnd(int from, int milliseconds)
{
    // Lies outside the BuildStatus values, so a timeout cannot be mistaken for a result. With
    // statuses 1, 1, 2 the wait skips both Building entries and returns 2.
    int status = -1;
    waitUntil(
        [&] {
            for (int i = from; i < messages.size(); ++i) {
                Message const& m = messages.at(i);
                if (m.type != RunnerMessageType::BuildStatus)
                    continue;
                int const s = SimFieldReader(m.payload).int32();
                if (s != Building) {
                    status = s;
                    return true;
                }
            }
            return false;
        },
        milliseconds);
    return status;
}

QList<int> TestHost::buildStatuses() const
{
    QList<int> result;
    for (Message const& m : messages)
        if (m.type == RunnerMessageType::BuildStatus)
            result.append(SimFieldReader(m.payload).int32());
    return result;
}
