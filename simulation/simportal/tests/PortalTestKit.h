#pragma once

#include "SimMessageReader.h"
#include "SimPortal.h"

#include <MetaLibrary.h>

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QPixmap>

#include <functional>
#include <memory>

// Processes events until the predicate holds or the time is up.
bool waitUntil(std::function<bool()> const& predicate, int milliseconds = 30000);

// The host link with the runner program and the peer check of a test: a
// stand-in runner by default, and connections from the test's own process
// accepted (the fake runner lives there) unless acceptSelf is cleared.
class TestPortal : public SimPortal
{
public:
    QString program = QStringLiteral(SIMPORTAL_STUB_RUNNER);
    bool acceptSelf = true;

    using SimPortal::setRestartPolicy;
    QString defaultProcessPath() const { return SimPortal::processPath(); }

protected:
    QString processPath() const override { return program; }
    bool acceptPeer(qint64 pid) const override;
};

// Everything the host link emits, in order per signal.
struct PortalRecorder
{
    struct Log
    {
        QString group;
        int type;
        QString message;
    };
    struct Frame
    {
        QPixmap pixmap;
        bool changed;
        bool swapped;
    };
    explicit PortalRecorder(SimPortal* portal);

    bool hasLog(QString const& part) const;
    int countLogs(QString const& part) const;
    // The restart delays the runner's end logs announced so far, in
    // milliseconds ("at once" is 0).
    QList<int> restartDelays() const;

    QList<Log> logs;
    QList<int> sync;
    QList<Frame> frames;
    QList<QVector<quint32>> displayLists;
    QList<uint> statuses;
    QString out;
    QStringList versions;
};

// The runner's end of the socket, inside the test: connects to the host
// link, records every message and sends whatever the test writes.
class FakeRunner
{
public:
    struct Message
    {
        qint32 type;
        QByteArray payload;
    };

    bool connectTo(QString const& serverName);
    bool isConnected() const { return m_socket && m_socket->state() == QLocalSocket::ConnectedState; }
    void send(QByteArray const& frame);
    void sendPlain(qint32 type);
    // Ends the connection as a runner that ends would.
    void close();
    void read();
    QList<qint32> types(int from = 0) const;
    int find(qint32 type, int from = 0) const;
    bool waitForType(qint32 type, int from = 0, int milliseconds = 30000);
    // Waits for the replay's build (the replay ends with build and the
    // preview instances).
    bool waitForReplay();
    void clear() { messages.clear(); }

    QList<Message> messages;

private:
    std::unique_ptr<QLocalSocket> m_socket;
    SimMessageReader m_reader;
};

// A catalogue with the screen models and a few previewable types: the
// widget "Gauge" (value: vx_int32_t, secret: hidden, fixed: static, and
// the widget's own "_z"), the logic type "Counter", the render function
// "Swirl" and the plain type "Note", which has no preview form.
std::unique_ptr<MetaLibrary> makePreviewLibrary();
