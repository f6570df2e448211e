#pragma once

#include "RestartBackoff.h"
#include "simportal_export.h"

#include <BinaryPropertyValue.h>
#include <ErrorType.h>

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class BaseObject;
class ContainerObject;
class QLocalServer;
class QLocalSocket;
class QProcess;
class QTimer;
class SimMessageReader;

// The designer's handle on the running simulation. It owns the local server,
// the connection to the runner and the runner process; it keeps every piece
// of state the runner needs (definitions, data path, global ints, source
// files, run state, previewed objects) and replays it to every runner that
// connects, so that a crashed or hung runner loses no edit; it turns edits
// of previewed objects into messages and the runner's messages into
// signals. Everything runs on the designer's main thread.
//
// The operations the editors' tests observe, and those the shell's preview
// control calls, are virtual, so that tests can record them without a
// runner.
class SIMPORTAL_EXPORT SimPortal : public QObject
{
    Q_OBJECT

public:
    enum RunState {
        Stopped = 0,
        Running = 1,
        Previewing = 2
    };
    Q_ENUM(RunState)

    explicit SimPortal(QObject* parent = nullptr);
    ~SimPortal() override;

    // Listens on the local socket and starts the runner.
    void start();

    virtual void hardReset();
    virtual void softReset();
    virtual void forceBuild();
    virtual void stopAndEmpty();
    virtual void setRunState(RunState state);
    virtual RunState getRunState() const;

    void setProjectDefinitions(QStringList const& definitions);
    QStringList getProjectDefinitions() const;
    void setToolchainDefinitions(QStringList const& definitions);
    void setDataPath(QString const& path);
    void setGlobalInt(QString const& name, int value);
    void updateSourceFiles(QStringList const& added, QStringList const& removed);

    virtual void setPreviewContainer(QSharedPointer<ContainerObject> container);
    void addPreviewInstance(QSharedPointer<BaseObject> object);
    void removePreviewInstance(QSharedPointer<BaseObject> object);

    virtual int makeSyncInt();
    virtual void setSyncInt(int value);
    virtual void suppressSyncInt();
    virtual void resumeSyncInt();

    virtual void touchSetXY(int idx, int x, int y, int pressure);
    virtual void touchResetXY(int idx);

    // The server name the runner is started with.
    QString serverName() const { return m_serverName; }
    bool isConnected() const { return m_socket != nullptr; }
    // The process id of the runner while one runs, else 0.
    qint64 runnerPid() const;

signals:
    void stdOut(QString str);
    void log(QString group, ErrorType type, QString message);
    void beginLog(QString file);
    void endLog(QString file);
    void clearLog(QString file);
    void buildStatus(uint status);
    void buildProgress(uint complete, uint nb);
    void graphics(QPixmap pixmap, bool changed, bool swapped);
    void displayList(quint16 emulatorMode, quint32 const* displayList);
    void resSyncInt(int i);
    void handleTotals(uint totalUsed, uint total);
    void gpuAllocTotals(uint totalUsed, uint total);
    void emulatorVersion(QString version);

public slots:
    // The reader: one length field or one message per pass, re-queued while
    // there may be more, so a burst never blocks the event loop.
    void socketRead();

protected:
    // The runner program: SimRunner in the designer's own program folder,
    // as an absolute path (never looked up through PATH).
    virtual QString processPath() const;
    // Whether a connecting process is the designer's own runner child.
    virtual bool acceptPeer(qint64 pid) const;
    void setRestartPolicy(RestartBackoff::Policy const& policy) { m_backoff = RestartBackoff(policy); }

private:
    void onNewConnection();
    void onSocketDisconnected();
    void startProcess();
    void onProcessStarted();
    void onProcessFinished(int exitCode, int exitStatus);
    void onProcessError(int error);
    void forwardOutput();
    void dropConnection();
    void readWhatIsLeft();
    // Kills the runner; `requested` when the designer asked for it, which
    // restarts at once instead of backing off.
    void killRunner(bool requested);
    void init();
    void hardResetForMessage(QString const& message);

    void handleMessage(qint32 type, QByteArray const& payload);
    void handleGraphics(QByteArray const& payload);
    void updateRootRectFromPixmap();
    void updateRootRect(BaseObject* container);
    void storeRootRect(QRect const& rect);
    void sendRunState();
    bool runStateMayBeSent() const;

    void createObject(QSharedPointer<BaseObject> const& object);
    void changeObjectProperty(QSharedPointer<BaseObject> const& object, QString const& name);
    // The ChangeProperty message of a property the runner sets, else empty.
    QByteArray valueMessage(QSharedPointer<BaseObject> const& object, QString const& name) const;
    // The ChangeSort message of the object's depth property, else empty.
    static QByteArray sortMessage(QSharedPointer<BaseObject> const& object, QString const& name);
    void reqSyncInt(int value);

    void send(QByteArray const& frame);
    void ping();
    void updateFile(QString const& path);
    void removeFile(QString const& path);
    void build();
    void run();
    void stop();
    void preview();
    static QByteArray createMessage(QString const& uuid, QString const& typeName, uint kind, QString const& parentUuid,
        QStringList const& includes, quint32 valuesFollowing);
    void destroy(QString const& uuid);
    static QByteArray changePropertyMessage(QString const& uuid, QString const& property, QString const& cType,
        QString const& literal, int binaryKind, BinaryPropertyValue value);
    void stopAndClear();
    void frameOk();
    void globalDefinitions(QStringList const& definitions);
    void dataPath(QString const& path);
    static QByteArray changeSortMessage(QString const& uuid, float z);
    void rootGlobalRect(QRect const& rect);
    void globalInt(QString const& name, int value);

    RunState m_runState = Stopped;
    quint32 m_lastBuildStatus = 4; // no build status received yet
    QProcess* m_runnerProcess = nullptr;
    qint64 m_peerPid = 0; // the connected runner, whose memory frames are read from
    QSet<QString> m_sourceFiles;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_socket = nullptr;
    QString m_serverName;
    SimMessageReader* m_reader;
    QPixmap m_pixmap;
    QList<QSharedPointer<BaseObject>> m_previewInstances;
    QSharedPointer<ContainerObject> m_previewContainer;
    int m_syncCounter = 0;
    bool m_syncSuppressed = false;
    int m_suppressionSyncInt = -1;
    // Sync values asked for and not answered yet, each once, in the order
    // first asked: a runner that ends takes its answers with it, so the
    // next one is asked again after its replay.
    QList<int> m_unansweredSyncInts;
    QStringList m_toolchainDefinitions;
    QStringList m_projectDefinitions;
    QString m_currentDataPath;
    QMap<QString, qint32> m_globalInts;
    QRect m_currentRootGlobalRect;
    bool m_rootIsPage = false;
    quint32 m_displayListBuffer[2048] = {};

    // Runner lifetime.
    RestartBackoff m_backoff;
    QTimer* m_restartTimer = nullptr;
    QElapsedTimer m_runnerClock;
    bool m_killed = false; // this end killed the runner
    bool m_killRequested = false; // ... because the designer asked for it
    bool m_startFailureReported = false;
    bool m_readFailureReported = false;
};
