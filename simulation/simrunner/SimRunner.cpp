/*
 * Connects the designer's socket with the three places where work is done: the main thread, which
 * owns the socket, the job thread, and the program's main loop, which empties programJobs in its
 * update hook. handleMessage turns most messages into jobs, which keeps their order, and changes
 * touch, frame and rectangle state directly; postToMain brings results back to be sent. Frames go
 * the other way: handOverFrame copies one on the emulator's thread, graphics() announces it, and
 * the designer's FrameOk frees the buffers for the next.
 */
#include "SimRunner.h"

#include "RunnerExitCode.h"
#include "SimHostMessage.h"
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <libtcc.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Atomic because program and emulator threads read it while the main thread sets and clears it.
std::atomic<SimRunner*> theRunner{nullptr};

RecordedProperty recordedValue(SimHostMessage const& m)
{
    RecordedProperty value;
    value.cType = m.cType;
    value.literal = m.literal;
    value.binaryKind = m.binaryKind;
    value.binaryValue = m.binaryValue;
    return value;
}

} // namespace

SimRunner* SimRunner::instance()
{
    return theRunner.load();
}

SimRunner::SimRunner(QString const& serverName, Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // The default ends the process with _exit, which runs no destructors or exit handlers and so
    // does not depend on the state of other threads. That also skips the usual flushing, hence the
    // fflush.
    if (!m_options.terminate)
        m_options.terminate = [](int code) {
            std::fflush(stdout);
            ::_exit(code);
        };

    setterMap.insert(QStringLiteral("_widgetActive"), QStringLiteral("Vx_Kro_Widget_SetActive"));
    setterMap.insert(QStringLiteral("_widgetX"), QStringLiteral("Vx_Kro_Widget_SetX"));
    setterMap.insert(QStringLiteral("_widgetY"), QStringLiteral("Vx_Kro_Widget_SetY"));
    setterMap.insert(QStringLiteral("_widgetWidth"), QStringLiteral("Vx_Kro_Widget_SetWidth"));
    setterMap.insert(QStringLiteral("_widgetHeight"), QStringLiteral("Vx_Kro_Widget_SetHeight"));

    // Published before the socket and the job thread come up, since code they lead to finds the
    // runner through instance().
    theRunner.store(this);

    // Limits how long a creation waits for its announced values: when it fires, the instance is
    // made with those that have arrived.
    m_heldCreationTimer = new QTimer(this);
    m_heldCreationTimer->setSingleShot(true);
    m_heldCreationTimer->setInterval(m_options.heldCreationWaitMs);
    connect(m_heldCreationTimer, &QTimer::timeout, this, [this] { releaseHeldCreation(); });

    m_socket = new QLocalSocket(this);
    connect(m_socket, &QLocalSocket::disconnected, this, [this] { terminate(RunnerExitCode::ConnectionLost); });
    connect(m_socket, &QLocalSocket::readyRead, this, &SimRunner::socketRead);
    if (!serverName.isEmpty())
        m_socket->connectToServer(serverName, QIODevice::ReadWrite);
    // A failed connection ends the process at the first heartbeat.
    m_socket->waitForConnected(5000);

    SimMessageWriter version(RunnerMessageType::EmulatorVersion);
    version.string(QString::fromUtf8(QB2XXEMU_version()));
    send(version.finish());

    m_jobThread.start();

    // Stamped once by hand, so the first check has a real time to compare with even if the timer
    // has not fired yet.
    m_heartbeatStamp = EventLoop::steadyNanoseconds();
    if (m_options.heartbeat) {
        m_heartbeatTimer = new QTimer(this);
        m_heartbeatTimer->setInterval(1);
        connect(m_heartbeatTimer, &QTimer::timeout, this, &SimRunner::heartbeat);
        m_heartbeatTimer->start();
        m_jobThread.postDelayed([this] { checkHeartbeat(); }, 3);
    }
}

SimRunner::~SimRunner()
{
    if (m_heartbeatTimer)
        m_heartbeatTimer->stop();
    // Posted rather than called, so it runs on the job thread behind the jobs already queued.
    m_jobThread.post([this] {
        stopAndClear();
        unloadProgram();
    });
    // Has to come before stop(), which leaves queued jobs unrun: without the flush the program
    // might never be stopped and unloaded.
    m_jobThread.flush();
    m_jobThread.stop();
    m_jobThread.clear();
    // Cuts the signals, so that closing the socket during destruction does not end the process as
    // a lost connection.
    if (m_socket)
        m_socket->disconnect(this);
    theRunner.store(nullptr);
}

// A function given in the options may return, which is why socketRead returns right after calling
// this.
void SimRunner::terminate(int code)
{
    m_options.terminate(code);
}

void SimRunner::heartbeat()
{
    {
        std::lock_guard<std::mutex> lock(m_heartbeatMutex);
        m_heartbeatStamp = EventLoop::steadyNanoseconds();
    }
    if (m_socket->state() != QLocalSocket::ConnectedState)
        terminate(RunnerExitCode::ConnectionLost);
}

// Runs on the job thread every 3 seconds and measures how old the main thread's last stamp is. A
// stall that begins at 3.1 s has an age of 2.9 s at the check at 6 s and passes; the check at 9 s
// sees 5.9 s and ends the process.
void SimRunner::checkHeartbeat()
{
    qint64 age;
    {
        std::lock_guard<std::mutex> lock(m_heartbeatMutex);
        age = EventLoop::steadyNanoseconds() - m_heartbeatStamp;
    }
    if (age > 3000000000LL)
        terminate(RunnerExitCode::MainThreadStalled);
}

// Callable from any thread. Each job gets its own queued call and executeFunction takes one job
// per call, so jobs keep their order and other events can run between them.
void SimRunner::postToMain(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_mainJobsMutex);
        m_mainJobs.push_back(std::move(job));
    }
    QMetaObject::invokeMethod(this, "executeFunction", Qt::QueuedConnection);
}

// Only queues the job: while a program runs, it is taken by a later update hook, so it does not
// interrupt the program's own code.
void SimRunner::postToProgram(Job job)
{
    std::lock_guard<std::mutex> lock(programJobsMutex);
    programJobs.push_back(std::move(job));
}

void SimRunner::executeFunction()
{
    Job job;
    {
        std::lock_guard<std::mutex> lock(m_mainJobsMutex);
        if (m_mainJobs.empty())
            return;
        job = std::move(m_mainJobs.front());
        m_mainJobs.pop_front();
    }
    // Called after the lock is released, so that a job may itself call postToMain.
    job();
}

// For the main thread, which owns the socket; others go through postToMain or a queued call.
// Without a connection the frame is dropped. The flush writes right away instead of at the next
// turn of the event loop.
void SimRunner::send(QByteArray const& frame)
{
    if (m_socket->state() != QLocalSocket::ConnectedState)
        return;
    m_socket->write(frame);
    m_socket->flush();
}

void SimRunner::sendLog(QString const& source, int type, QString const& message)
{
    SimMessageWriter w(RunnerMessageType::Log);
    w.string(source).int32(type).string(message);
    send(w.finish());
}

void SimRunner::sendBeginLog(QString const& file)
{
    SimMessageWriter w(RunnerMessageType::BeginLog);
    send(w.string(file).finish());
}

void SimRunner::sendEndLog(QString const& file)
{
    SimMessageWriter w(RunnerMessageType::EndLog);
    send(w.string(file).finish());
}

void SimRunner::sendClearLog(QString const& file)
{
    SimMessageWriter w(RunnerMessageType::ClearLog);
    send(w.string(file).finish());
}

void SimRunner::sendBuildStatus(int status)
{
    SimMessageWriter w(RunnerMessageType::BuildStatus);
    send(w.int32(status).finish());
}

void SimRunner::sendResSyncInt(int value)
{
    SimMessageWriter w(RunnerMessageType::ResSyncInt);
    send(w.int32(value).finish());
}

void SimRunner::sendHandleTotals(int used, int total)
{
    SimMessageWriter w(RunnerMessageType::HandleTotals);
    send(w.int32(used).int32(total).finish());
}

void SimRunner::sendGpuAllocTotals(int used, int total)
{
    SimMessageWriter w(RunnerMessageType::GpuAllocTotals);
    send(w.int32(used).int32(total).finish());
}

void SimRunner::sendBuildProgress(int done, int total)
{
    SimMessageWriter w(RunnerMessageType::BuildProgress);
    send(w.int32(done).int32(total).finish());
}

void SimRunner::sendWidgetGlobalRect(QString const& uuid, QRect const& rect)
{
    SimMessageWriter w(RunnerMessageType::WidgetGlobalRect);
    send(w.string(uuid).rect(rect).finish());
}

void SimRunner::runtimeLog(int type, QString message)
{
    sendLog(QStringLiteral("RUN"), type, message);
}

void SimRunner::setCurrentFile(QString currentFile)
{
    m_currentFile = currentFile;
}

void SimRunner::currentFileLog(int type, QString message)
{
    sendLog(m_currentFile, type, message);
}

// Handles at most one message per call and then queues itself again, until the reader needs more
// bytes; from there the next readyRead goes on.
void SimRunner::socketRead()
{
    SimMessageReader::Step step = m_reader.step(*m_socket);
    // A body that is already there is taken in the same pass as its length:
    // the frame acknowledgement is on the emulator's critical path. Other
    // events still run between two messages.
    if (step == SimMessageReader::Step::LengthRead) {
        SimMessageReader::Step const body = m_reader.step(*m_socket);
        // If the body is not here yet, step stays LengthRead. That queues one more pass, which
        // gets NeedMore and returns.
        if (body != SimMessageReader::Step::NeedMore)
            step = body;
    }
    switch (step) {
    case SimMessageReader::Step::NeedMore:
        return;
    case SimMessageReader::Step::TooLarge:
    case SimMessageReader::Step::Empty:
        std::fprintf(stderr, "SimRunner: %s message length from the designer, the stream cannot be trusted\n",
            step == SimMessageReader::Step::Empty ? "empty" : "oversized");
        terminate(RunnerExitCode::BadMessage);
        return;
    case SimMessageReader::Step::MessageRead:
        handleMessage(m_reader.type(), m_reader.payload());
        break;
    case SimMessageReader::Step::LengthRead:
        break;
    }
    QMetaObject::invokeMethod(this, "socketRead", Qt::QueuedConnection);
}

// Takes the next message off the socket only if it is complete, of the wanted type and for this
// object. It peeks until that is settled, so on false the stream is untouched and socketRead meets
// the message in its normal turn.
bool SimRunner::takeReadable(qint32 wanted, QString const& uuid, SimHostMessage& message)
{
    // A pending length means the reader has already consumed a length field: the next bytes are
    // then a body and must not be read as a header.
    if (!m_socket || m_reader.pendingLength() != 0)
        return false;
    QByteArray const head = m_socket->peek(8);
    if (head.size() < 8)
        return false;
    // Length and type are four bytes each, big-endian, and the length counts the type but not
    // itself. A payload of 20 bytes has length 24 and takes 28 bytes in all, with the payload
    // starting at byte 8.
    qint32 const length = qFromBigEndian<qint32>(head.constData());
    qint32 const type = qFromBigEndian<qint32>(head.constData() + 4);
    // A suspect length is left to the reader, which gives the stream up.
    if (length < 4 || type != wanted || SimMessageReader::checkLength(length) != SimMessageReader::Step::LengthRead
        || m_socket->bytesAvailable() < 4 + qint64(length))
        return false;
    QByteArray const bytes = m_socket->peek(4 + qint64(length));
    SimHostMessage decoded = SimHostMessage::decode(type, bytes.mid(8));
    if (decoded.uuid != uuid)
        return false;
    m_socket->skip(4 + qint64(length));
    message = std::move(decoded);
    return true;
}

SimRunner::PropertyValues SimRunner::takeValuesSentWith(QString const& uuid)
{
    // The designer sends an object's values right behind its creation, in
    // one go: those already here go with the creation, so that the program
    // never shows the new instance without them. The creation waits only
    // for those it announced that are not here yet: an object at its
    // defaults, or one from a designer that announces none, comes at once.
    PropertyValues values;
    SimHostMessage m;
    // Stops at the first message that is something else or belongs to another object, so no
    // message is overtaken.
    while (takeReadable(PortalMessageType::ChangeProperty, uuid, m))
        values.append(qMakePair(m.property, recordedValue(m)));
    return values;
}

void SimRunner::postCreation(SimHostMessage const& creation, PropertyValues const& values, bool depthMayFollow)
{
    // The depth comes behind the values, in the same write: taken with the
    // creation, the new instance is never stacked at the default depth.
    std::optional<float> depth;
    SimHostMessage sort;
    if (depthMayFollow && takeReadable(PortalMessageType::ChangeSort, creation.uuid, sort))
        depth = sort.z;
    // The job owns copies, because the caller's creation and values may be gone before the job
    // thread gets to it.
    m_jobThread.post([this, creation, values, depth] {
        createInstance(
            creation.uuid, creation.typeName, creation.kind, creation.parentUuid, creation.includes, values, depth);
    });
}

// depthMayFollow must stay false while a message has been read but not yet handled: a ChangeSort
// taken from the socket here would overtake it.
void SimRunner::releaseHeldCreation(bool depthMayFollow)
{
    m_heldCreationTimer->stop();
    if (!m_heldCreation)
        return;
    // Moved out first, so that no creation counts as held any more while this one is posted.
    std::unique_ptr<SimHostMessage> const creation = std::move(m_heldCreation);
    postCreation(*creation, m_heldValues, depthMayFollow);
    m_heldValues.clear();
}

void SimRunner::handleMessage(qint32 type, QByteArray const& payload)
{
    SimHostMessage const m = SimHostMessage::decode(type, payload);
    if (m_heldCreation) {
        if (type == PortalMessageType::ChangeProperty && m.uuid == m_heldCreation->uuid) {
            m_heldValues.append(qMakePair(m.property, recordedValue(m)));
            // Values that came along with the creation count too: with 5 announced and 2 taken at
            // once, the third one arriving here releases it.
            if (quint32(m_heldValues.size()) >= m_heldCreation->valuesFollowing)
                releaseHeldCreation(true);
            return;
        }
        // Whatever comes next keeps its place behind the creation.
        releaseHeldCreation();
    }
    switch (type) {
    case PortalMessageType::Ping:
        // Answered directly on the main thread, so a long build on the job thread does not delay
        // it.
        send(SimMessageWriter(RunnerMessageType::Ping).finish());
        return;
    case PortalMessageType::UpdateFile: {
        QString const path = m.path;
        // The source list and the definitions are changed in jobs, so the job thread can use them
        // without a lock.
        m_jobThread.post([this, path] { sources.insert(path); });
        return;
    }
    case PortalMessageType::RemoveFile: {
        QString const path = m.path;
        m_jobThread.post([this, path] { removeSource(path); });
        return;
    }
    case PortalMessageType::Build:
        // Raised now, ahead of the queued job, so that a build already running can see that
        // another request has come in.
        ++buildRequests;
        m_jobThread.post([this] { build(); });
        return;
    case PortalMessageType::Run: {
        // The job carries the number it was posted with. A later Run, Preview or Stop raises
        // generation at once, so a start still in the queue can be recognised as outdated.
        int const g = ++generation;
        m_jobThread.post([this, g] { startProgram(false, g); });
        return;
    }
    case PortalMessageType::Stop:
        ++generation;
        m_jobThread.post([this] { stopSimulation(); });
        return;
    case PortalMessageType::Preview: {
        int const g = ++generation;
        m_jobThread.post([this, g] { startProgram(true, g); });
        return;
    }
    case PortalMessageType::Create: {
        PropertyValues const values = takeValuesSentWith(m.uuid);
        // With no values announced this holds at once, and the creation is posted without waiting.
        if (quint32(values.size()) >= m.valuesFollowing) {
            postCreation(m, values, true);
            return;
        }
        // Announced values still on their way: the instance waits for them
        // rather than be drawn at its type's defaults in the meantime.
        m_heldCreation = std::make_unique<SimHostMessage>(m);
        m_heldValues = values;
        m_heldCreationTimer->start();
        return;
    }
    case PortalMessageType::Destroy: {
        QString const uuid = m.uuid;
        m_jobThread.post([this, uuid] { destroyInstance(uuid); });
        return;
    }
    case PortalMessageType::ChangeProperty: {
        RecordedProperty const value = recordedValue(m);
        m_jobThread.post([this, m, value] { changeProperty(m.uuid, m.property, value); });
        return;
    }
    case PortalMessageType::StopAndClear:
        m_jobThread.post([this] { stopAndClear(); });
        return;
    case PortalMessageType::RemoveAllFiles:
        m_jobThread.post([this] { removeAllSources(); });
        return;
    case PortalMessageType::TouchSetXY:
        touchX = m.x;
        touchY = m.y;
        touchPressed = true;
        // Stays set until applyTouch uses it: a press and release that both arrive between two
        // frames still reach the chip as one touch.
        touchChanged = true;
        return;
    case PortalMessageType::TouchResetXY:
        touchPressed = false;
        return;
    case PortalMessageType::ReqSyncInt: {
        qint32 const value = m.value;
        m_jobThread.post([this, value] { syncInt(value); });
        return;
    }
    case PortalMessageType::GlobalDefinitions: {
        QStringList const list = m.definitions;
        m_jobThread.post([this, list] { definitions = list; });
        return;
    }
    case PortalMessageType::FrameOk: {
        std::lock_guard<std::mutex> lock(frameMutex);
        // An answer that comes when no frame is pending, for example because a stop has released
        // it, applies no touch.
        if (framePending) {
            framePending = false;
            // The touch the designer sent with its answer reaches the chip
            // now, before the frame after the one it saw, as if the emulator
            // had waited for the answer.
            if (QB2XXEMU_Emulator* emulator = trackedEmulator.load())
                applyTouch(emulator);
        }
        frameCondition.notify_one();
        return;
    }
    case PortalMessageType::DataPath: {
        QString const path = m.path;
        // The path changes only after the simulation has been stopped, so a running program does
        // not see its data folder change midway.
        m_jobThread.post([this, path] {
            stopSimulation();
            postToProgram([this, path] { dataPath = path; });
        });
        return;
    }
    case PortalMessageType::StopAndEmpty:
        ++buildRequests;
        m_jobThread.post([this] { stopAndEmpty(); });
        return;
    case PortalMessageType::ChangeSort: {
        QString const uuid = m.uuid;
        float const z = m.z;
        m_jobThread.post([this, uuid, z] { changeSort(uuid, z); });
        return;
    }
    case PortalMessageType::RootGlobalRect: {
        std::lock_guard<std::mutex> lock(rootRectMutex);
        rootGlobalRect = m.rect;
        return;
    }
    case PortalMessageType::GlobalInt: {
        QString const name = m.name;
        qint32 const value = m.value;
        m_jobThread.post([this, name, value] { setGlobalInt(name, value); });
        return;
    }
    default:
        sendLog(QString(""), 0, QStringLiteral("Unknown host message received"));
        return;
    }
}

// A path that is not in the list does nothing and sends no ClearLog. The log is cleared under the
// absolute path, whatever form the designer used.
void SimRunner::removeSource(QString const& path)
{
    if (!sources.contains(path))
        return;
    QString const absolute = QFileInfo(path).absoluteFilePath();
    postToMain([this, absolute] { sendClearLog(absolute); });
    sources.remove(path);
}

void SimRunner::setGlobalInt(QString const& name, qint32 value)
{
    // Also kept in the map, so the value is not lost when there is no program, or none with this
    // global, to write it to.
    globalInts.insert(name, value);
    postToProgram([this, name, value] { writeProgramGlobal(name, value); });
}

void SimRunner::writeProgramGlobal(QString const& name, qint32 value)
{
    if (!program)
        return;
    // Writes four bytes without knowing the symbol's type, so the program must declare the name as
    // a 32-bit integer. A name it does not have is ignored.
    if (void* address = tcc_get_symbol(program, name.toUtf8().constData()))
        *static_cast<qint32*>(address) = value;
}

void SimRunner::syncInt(qint32 value)
{
    // Sends the value through the program queue, the job thread, the program queue again and then
    // the main thread. At each stop it waits behind the work queued there, so when the designer
    // gets it back, earlier work that passes between these threads in the same way is done.
    postToProgram([this, value] {
        m_jobThread.post(
            [this, value] { postToProgram([this, value] { postToMain([this, value] { sendResSyncInt(value); }); }); });
    });
}

bool SimRunner::handOverFrame(
    QB2XXEMU_Emulator* emulator, uint32_t const* buffer, uint32_t hsize, uint32_t vsize, int32_t flags)
{
    std::unique_lock<std::mutex> lock(frameMutex);
    // There is one set of frame buffers, so the emulator's thread waits until the designer has
    // answered the previous frame. A stop gets it out by clearing mainRunning and waking the
    // condition; the caller then applies the touch itself.
    frameCondition.wait(lock, [this] { return !mainRunning || !framePending; });
    if (!mainRunning)
        return false;
    // Unchanged frames are not read by the designer: nothing to copy.
    if (flags & QB2XXEMU_FRAME_CHANGED) {
        // Widened before multiplying. A frame of 480 by 272 gives 130560 pixels, or 522240 bytes.
        std::size_t const pixels = std::size_t(hsize) * vsize;
        framePixels.resize(pixels);
        std::memcpy(framePixels.data(), buffer, pixels * sizeof(uint32_t));
        if (uint32_t const* list = QB2XXEMU_getDisplayList(emulator))
            std::memcpy(frameDisplayList.data(), list, sizeof frameDisplayList);
    }
    framePending = true;
    frameWidth = uint16_t(hsize);
    frameHeight = uint16_t(vsize);
    frameFlags = flags;
    QMetaObject::invokeMethod(this, "graphics", Qt::QueuedConnection);
    return true;
}

void SimRunner::applyTouch(QB2XXEMU_Emulator* emulator)
{
    if (touchPressed || touchChanged) {
        // Cleared before the position is read: a touch that arrives in between sets it again and
        // is applied next time instead of being lost. After a quick tap this call sets the touch
        // and the next one resets it.
        touchChanged = false;
        QB2XXEMU_touchSetXY(emulator, 0, touchX, touchY, 0);
    } else {
        QB2XXEMU_touchResetXY(emulator, 0);
    }
}

bool SimRunner::retrackEmulator(QB2XXEMU_Emulator* expected, QB2XXEMU_Emulator* next)
{
    // graphics() and the FrameOk case hold the same mutex while they use the tracked handle, so
    // destroyWrapper, which untracks first, cannot destroy an emulator in the middle of that.
    std::lock_guard<std::mutex> lock(frameMutex);
    return trackedEmulator.compare_exchange_strong(expected, next);
}

void SimRunner::graphics()
{
    SimMessageWriter w(RunnerMessageType::Graphics);
    {
        // A stop may have released the frame meanwhile; then nothing is
        // sent. The copies stay put until the designer answers.
        std::lock_guard<std::mutex> lock(frameMutex);
        if (!framePending)
            return;
        QB2XXEMU_Emulator* const emulator = trackedEmulator.load();
        // Pixels and display list are not sent, only their addresses in this process. They stay
        // valid while framePending is set, since handOverFrame does not resize or overwrite the
        // buffers before then. The RAM address is that of the live emulator, not of a copy;
        // without an emulator both addresses are 0.
        w.int16(qint16(frameWidth))
            .int16(qint16(frameHeight))
            .int64(qint64(reinterpret_cast<quintptr>(framePixels.data())))
            .boolean(frameFlags & QB2XXEMU_FRAME_CHANGED)
            .boolean(frameFlags & QB2XXEMU_FRAME_SWAPPED)
            .int16(qint16(emulatorMode.load()))
            .int64(emulator ? qint64(reinterpret_cast<quintptr>(frameDisplayList.data())) : 0)
            .int64(emulator ? qint64(reinterpret_cast<quintptr>(QB2XXEMU_getRam(emulator))) : 0);
    }
    // Sent after the lock is released, so a slow socket does not keep other threads waiting for
    // frameMutex.
    send(w.finish());
}

void SimRunner::processGlobalRect()
{
    QMap<QString, QRect> rects;
    {
        std::lock_guard<std::mutex> lock(pendingRectsMutex);
        // Swapped out, so previewPass is not held up by the sending. If several calls were queued,
        // the first sends everything and the others find the map empty.
        rects.swap(pendingRects);
    }
    for (auto it = rects.cbegin(); it != rects.cend(); ++it)
        sendWidgetGlobalRect(it.key(), it.value());
}
