#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include "SimMessageReader.h"

#include <atomic>
#include <functional>

class QLocalServer;
class QLocalSocket;

// The designer's end of the socket for tests: a local server, the shared
// codec, every received message kept in order, and frames answered with
// frameOk after their pixels were read out of the runner's memory.
class TestHost : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        qint32 type = 0;
        QByteArray payload;
    };
    struct Frame
    {
        int width = 0;
        int height = 0;
        bool changed = false;
        bool swapped = false;
        int mode = 0;
        QVector<quint32> pixels; // read only for changed frames
        bool displayListRead = false;
    };

    TestHost();
    ~TestHost() override;

    QString serverName() const { return m_name; }
    // The pid whose memory frames are read from (the test's own by default).
    void setRunnerPid(qint64 pid) { m_pid = pid; }
    void setAnswerFrames(bool answer) { m_answerFrames = answer; }
    // Benchmarks read every frame into one buffer and keep only the count.
    void setKeepFrames(bool keep) { m_keepFrames = keep; }
    int framesSeen() const { return m_framesSeen.load(); }

    bool waitConnected(int milliseconds = 20000);
    bool isConnected() const;
    void closeConnection();
    void send(QByteArray const& frame);
    void sendPlain(qint32 type);

    // Processes events until the predicate holds or the time is up.
    bool waitUntil(std::function<bool()> const& predicate, int milliseconds = 30000);
    // Index of the first message of the type at or after from, or -1.
    int find(qint32 type, int from = 0) const;
    int count(qint32 type) const;
    bool waitForType(qint32 type, int milliseconds = 30000, int from = 0);
    // The log messages (source, type, text) received so far.
    struct Log
    {
        QString source;
        int type;
        QString text;
    };
    QList<Log> logs() const;
    bool hasLog(QString const& source, QString const& textPart) const;
    QList<int> buildStatuses() const;
    // Waits for the first build status past "building" among the messages
    // from index from on, and returns it; -1 if none came in time.
    int waitForBuildEnd(int from, int milliseconds);

    QList<Message> messages;
    QList<Frame> frames;

private:
    void onConnection();
    void onReadyRead();
    void onFrame(QByteArray const& payload);

    QString m_name;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_socket = nullptr;
    SimMessageReader m_reader;
    qint64 m_pid = 0;
    bool m_answerFrames = true;
    bool m_keepFrames = true;
    std::atomic<int> m_framesSeen{0};
    QVector<quint32> m_scratch;
};

// Reads bytes of another (or this) process.
bool readProcessMemory(qint64 pid, quint64 address, void* out, size_t size);
