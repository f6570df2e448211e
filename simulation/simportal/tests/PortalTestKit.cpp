/*
 * Lets a test wait for, record and answer the host link from its own process. waitUntil() keeps
 * the Qt event loop turning, which lets socket data reach FakeRunner::read() and lets the portal's
 * work go on while its signals fill the PortalRecorder lists. Tests then query those lists by
 * text, type or index. makePreviewLibrary() separately supplies a small type catalogue for
 * previews.
 */
#include "PortalTestKit.h"

#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <ActorDocument.h>
#include <LogicDocument.h>
#include <MetaLogicObject.h>
#include <MetaParser.h>
#include <MetaRenderFunction.h>
#include <MetaWidgetObject.h>
#include <WidgetDocument.h>
#include <WorkcoreMetaObjects.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <unistd.h>

// The predicate is tested before any event is processed, so a condition that already holds returns
// at once. A predicate that is always false turns this into a pause that still serves events.
bool waitUntil(std::function<bool()> const& predicate, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents blocks here until an event comes; the 5 ms timer supplies one, so the
    // predicate and the time limit are checked even when nothing else happens.
    QTimer tick;
    tick.setInterval(5);
    tick.start();
    while (!predicate()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool TestPortal::acceptPeer(qint64 pid) const
{
    return SimPortal::acceptPeer(pid) || (acceptSelf && pid == getpid());
}

// The lambdas hold this recorder's address and stay connected as long as the portal lives, so the
// recorder must not be moved and must outlast the portal's last signal.
PortalRecorder::PortalRecorder(SimPortal* portal)
{
    QObject::connect(portal, &SimPortal::log, portal, [this](QString group, ErrorType type, QString message) {
        logs.append(Log{group, int(type), message});
    });
    QObject::connect(portal, &SimPortal::resSyncInt, portal, [this](int value) { sync.append(value); });
    QObject::connect(portal, &SimPortal::graphics, portal, [this](QPixmap pixmap, bool changed, bool swapped) {
        frames.append(Frame{pixmap, changed, swapped});
    });
    // The copy takes exactly 2048 words (8192 bytes), so the pointer must lead to at least that
    // many.
    QObject::connect(portal, &SimPortal::displayList, portal,
        [this](quint16, quint32 const* words) { displayLists.append(QVector<quint32>(words, words + 2048)); });
    QObject::connect(portal, &SimPortal::buildStatus, portal, [this](uint status) { statuses.append(status); });
    QObject::connect(portal, &SimPortal::stdOut, portal, [this](QString text) { out += text; });
    QObject::connect(portal, &SimPortal::emulatorVersion, portal, [this](QString text) { versions.append(text); });
}

bool PortalRecorder::hasLog(QString const& part) const
{
    return countLogs(part) > 0;
}

int PortalRecorder::countLogs(QString const& part) const
{
    int n = 0;
    // contains() adds 0 or 1, so a message that holds the text twice counts once.
    for (Log const& log : logs)
        n += log.message.contains(part);
    return n;
}

// Reads the delays back from the log text, in log order, and skips messages with neither phrase.
// The searched phrase has 14 characters, so "restarting in 60000 ms" leaves "60000 ms", whose
// first word gives 60000.
QList<int> PortalRecorder::restartDelays() const
{
    QList<int> result;
    for (Log const& log : logs) {
        if (log.message.endsWith(QStringLiteral("restarting at once"))) {
            result.append(0);
            continue;
        }
        int const at = log.message.indexOf(QStringLiteral("restarting in "));
        if (at >= 0)
            result.append(log.message.mid(at + 14).section(QLatin1Char(' '), 0, 0).toInt());
    }
    return result;
}

// Each connection starts with a new socket, a reset reader and an empty list, so half a message
// from an earlier connection cannot spoil the next, and message indexes start at 0 again.
bool FakeRunner::connectTo(QString const& serverName)
{
    m_socket = std::make_unique<QLocalSocket>();
    m_reader.reset();
    messages.clear();
    QObject::connect(m_socket.get(), &QLocalSocket::readyRead, [this] { read(); });
    m_socket->connectToServer(serverName);
    return waitUntil([this] { return m_socket->state() == QLocalSocket::ConnectedState; }, 20000);
}

void FakeRunner::send(QByteArray const& frame)
{
    m_socket->write(frame);
    m_socket->flush();
}

void FakeRunner::close()
{
    m_socket->disconnectFromServer();
}

void FakeRunner::sendPlain(qint32 type)
{
    send(SimMessageWriter(type).finish());
}

// One readyRead may bring several messages or part of one. The loop goes on after a length or a
// whole message and returns on any other step, to resume with the same reader at the next signal.
void FakeRunner::read()
{
    for (;;) {
        SimMessageReader::Step const step = m_reader.step(*m_socket);
        if (step == SimMessageReader::Step::LengthRead)
            continue;
        if (step != SimMessageReader::Step::MessageRead)
            return;
        messages.append(Message{m_reader.type(), m_reader.payload()});
    }
}

QList<qint32> FakeRunner::types(int from) const
{
    QList<qint32> result;
    for (int i = from; i < messages.size(); ++i)
        result.append(messages.at(i).type);
    return result;
}

// The result is an index into the whole list, not an offset from the starting point: with types 5,
// 7, 5, find(5, 1) gives 2.
int FakeRunner::find(qint32 type, int from) const
{
    for (int i = from; i < messages.size(); ++i)
        if (messages.at(i).type == type)
            return i;
    return -1;
}

bool FakeRunner::waitForType(qint32 type, int from, int milliseconds)
{
    return waitUntil([&] { return find(type, from) >= 0; }, milliseconds);
}

// The search starts at index 0, so a Build kept from an earlier replay satisfies it; call clear()
// first to wait for a new one.
bool FakeRunner::waitForReplay()
{
    if (!waitForType(PortalMessageType::Build))
        return false;
    // The preview instances follow the build in the same pass.
    waitUntil([] { return false; }, 50);
    return true;
}

std::unique_ptr<MetaLibrary> makePreviewLibrary()
{
    auto library = std::make_unique<MetaLibrary>();
    registerWorkcoreMetaObjects(library.get());
    LogicDocument::registerMetaObjects(library.get());
    ActorDocument::registerMetaObjects(library.get());
    WidgetDocument::registerMetaObjects(library.get());
    // The framework's C types (vx_int32_t, ...), so values render as C.
    MetaParser parser(library.get());
    parser.parseFile(QStringLiteral(LOOMWRIGHT_FRAMEWORK_DIR "/Vx_Kro_Types.h"));

    // Three properties of the same type and default isolate the effect of the hidden and static
    // flags.
    QSharedPointer<MetaWidgetObject> gauge(new MetaWidgetObject());
    gauge->displayName = QStringLiteral("Gauge");
    gauge->include = QStringLiteral("gauge.h");
    gauge->properties[QStringLiteral("value")].type = QStringLiteral("vx_int32_t");
    gauge->properties[QStringLiteral("value")].defaultValue = 0;
    gauge->properties[QStringLiteral("secret")].type = QStringLiteral("vx_int32_t");
    gauge->properties[QStringLiteral("secret")].defaultValue = 0;
    gauge->properties[QStringLiteral("secret")].hidden = true;
    gauge->properties[QStringLiteral("fixed")].type = QStringLiteral("vx_int32_t");
    gauge->properties[QStringLiteral("fixed")].defaultValue = 0;
    gauge->properties[QStringLiteral("fixed")].isStatic = true;
    library->add(QStringLiteral("Gauge"), QStringLiteral("Gauge"), gauge);

    QSharedPointer<MetaLogicObject> counter(new MetaLogicObject());
    counter->displayName = QStringLiteral("Counter");
    counter->include = QStringLiteral("counter.h");
    counter->properties[QStringLiteral("step")].type = QStringLiteral("vx_int32_t");
    counter->properties[QStringLiteral("step")].defaultValue = 1;
    library->add(QStringLiteral("Counter"), QStringLiteral("Counter"), counter);

    QSharedPointer<MetaRenderFunction> swirl(new MetaRenderFunction());
    swirl->displayName = QStringLiteral("Swirl");
    swirl->include = QStringLiteral("swirl.h");
    library->add(QStringLiteral("Swirl"), QStringLiteral("Swirl"), swirl);

    QSharedPointer<MetaObject> note(new MetaObject());
    note->displayName = QStringLiteral("Note");
    note->properties[QStringLiteral("text")].type = QStringLiteral("vx_int32_t");
    library->add(QStringLiteral("Note"), QStringLiteral("Note"), note);
    return library;
}
