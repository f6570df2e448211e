#pragma once

#include "EventLoop.h"
#include "FrameworkFunctions.h"
#include "PreviewInstance.h"
#include "RepeatedLineFilter.h"
#include "SimMessageReader.h"

#include "qb2xxemu.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QLocalSocket;
class QTimer;
struct SimHostMessage;
struct TCCState;

struct SimRunnerOptions
{
    // Ends the process; tests replace it. Default: _exit.
    std::function<void(int)> terminate;
    // The 1 ms heartbeat and the 3 s stall check (tests of the message
    // handling switch them off).
    bool heartbeat = true;
    // How long a creation waits for the values announced with it. They
    // travel in the same write as the creation, so only a designer that
    // breaks its word lets this run out; the new object then appears with
    // what came.
    int heldCreationWaitMs = 500;
};

// The simulation runner: connects to the designer's local server, keeps the
// project's C sources, compiles them in memory, runs the result against the
// emulator on a thread of its own and reports frames, logs and status back.
// Every request of the designer that changes the simulation runs as a job on
// the job thread, in the order received; the main thread keeps serving the
// socket. One instance per process: the compiled program reaches it through
// instance().
class SimRunner : public QObject
{
    Q_OBJECT

public:
    using Job = std::function<void()>;
    // Property values in the order received: (name, value).
    using PropertyValues = QList<QPair<QString, RecordedProperty>>;

    using Options = SimRunnerOptions;

    explicit SimRunner(QString const& serverName, Options options = Options(), QObject* parent = nullptr);
    ~SimRunner() override;

    static SimRunner* instance();

    EventLoop& jobThread() { return m_jobThread; }
    void postToMain(Job job);
    void postToProgram(Job job);
    // Ends the process with the code (through Options::terminate).
    void terminate(int code);

    // The heartbeat stamp check of the job thread: ends the process when
    // the main thread has not stamped for more than three seconds.
    void checkHeartbeat();

    // Senders of the runner's messages (main thread only).
    void sendLog(QString const& source, int type, QString const& message);
    void sendBeginLog(QString const& file);
    void sendEndLog(QString const& file);
    void sendClearLog(QString const& file);
    void sendBuildStatus(int status);
    void sendResSyncInt(int value);
    void sendHandleTotals(int used, int total);
    void sendGpuAllocTotals(int used, int total);
    void sendBuildProgress(int done, int total);
    void sendWidgetGlobalRect(QString const& uuid, QRect const& rect);

    // Handling of one decoded message (main thread). A creation takes the
    // values of its object that follow it in the socket along, and is held
    // until those it announced have come.
    void handleMessage(qint32 type, QByteArray const& payload);

    // Jobs (job thread).
    void build();
    void startProgram(bool preview, int generationValue);
    void stopSimulation();
    void stopAndClear();
    void unloadProgram();
    void stopAndEmpty();
    void removeAllSources();
    void removeSource(QString const& path);
    void setGlobalInt(QString const& name, qint32 value);
    void writeProgramGlobal(QString const& name, qint32 value);
    void syncInt(qint32 value);
    // Records the object; a running preview gets its instance together
    // with the values and the depth sent with it, in one program job, so
    // that no frame sees it before them.
    void createInstance(QString const& uuid, QString const& typeName, qint32 kind, QString const& parentUuid,
        QStringList const& includes, PropertyValues const& values = {}, std::optional<float> depth = {});
    void destroyInstance(QString const& uuid);
    void changeProperty(QString const& uuid, QString const& property, RecordedProperty const& value);
    void changeSort(QString const& uuid, float z);
    // Once a preview's program has started: makes the instances' contexts
    // and applies all their values in one program job (job thread).
    void startPreviewInstances();
    void applyPendingProperties();

    // Compiler states.
    TCCState* createTccState(bool report);
    static void classifyCompilerMessage(void* opaque, char const* text);

    // Preview instances (program thread unless said otherwise).
    void addInstance(QString const& uuid, PreviewInstance const& instance);
    void removeInstance(QString const& uuid);
    void destroyInstanceContext(QString const& uuid);
    void createInstanceContext(PreviewInstance& instance);
    void sortInstances();
    void resolveInstanceFunctions(PreviewInstance& instance, QString const& typeName);
    void reresolveAllInstances();
    void resolveFrameworkFunctions();
    void* programSymbol(QString const& name) const;

    // Program start and thread (job thread).
    void startMain();
    void runMain(int (*entry)(int, char**));
    void hardReset(int stopNumber);
    // The compiled program called exit (any thread): reports its status and
    // ends the process with RunnerExitCode::ProgramExit. Never returns.
    [[noreturn]] void programExit(int status);

public slots:
    void socketRead();
    void graphics();
    void runtimeLog(int type, QString message);
    void setCurrentFile(QString currentFile);
    void currentFileLog(int type, QString message);
    void executeFunction();
    void processGlobalRect();

public:
    // Process-wide simulation state, shared with the host symbols of the
    // compiled program and the emulator's callbacks. Lock order:
    // simulationMutex, then programJobsMutex, then pendingRectsMutex;
    // mainJobsMutex, heartbeatMutex and frameMutex are taken alone.
    QSet<QString> sources;
    QStringList definitions;
    QMap<QString, qint32> globalInts;
    QString dataPath; // program thread (and the job thread while stopped)
    std::mutex rootRectMutex;
    QRect rootGlobalRect;
    QMap<QString, QString> setterMap;

    std::atomic<int> buildRequests{0};
    std::atomic<int> generation{0};
    int stopCount = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> building{false};
    std::atomic<bool> mainRunning{false};
    std::atomic<bool> emulatorRunning{false};
    std::atomic<bool> mainExited{false};
    std::atomic<bool> previewing{false};
    std::atomic<bool> programStarted{false};
    std::atomic<bool> applyingProperties{false};

    std::recursive_mutex simulationMutex;
    std::mutex programJobsMutex;
    std::deque<Job> programJobs;

    std::unique_ptr<std::thread> mainThread;
    std::atomic<QB2XXEMU_Emulator*> trackedEmulator{nullptr};
    std::atomic<uint16_t> emulatorMode{0};
    QB2XXEMU_MainCallback programMainCallback = nullptr;

    TCCState* program = nullptr;
    QList<TCCState*> setterStates;
    char* varFirst = nullptr;
    char* varLast = nullptr;
    QByteArray globalsSnapshot;

    void (*programStart)() = nullptr;
    void (*programUpdate)() = nullptr;
    void (*programRender)() = nullptr;
    void (*programIdle)() = nullptr;
    void (*programEnd)() = nullptr;
    FrameworkFunctions framework;
    QPair<int, int> reportedHandleTotals{0, 0};
    QPair<int, int> reportedAllocTotals{0, 0};

    // Frame hand-off (all under frameMutex). The emulator's frame is copied
    // and the emulator goes on at once: the designer's read-out and answer
    // overlap the next frame's rendering instead of holding it up. At most
    // one frame is in flight; the next one waits for the designer's answer.
    std::mutex frameMutex;
    std::condition_variable frameCondition;
    bool framePending = false; // a frame awaits frameOk
    uint16_t frameWidth = 0;
    uint16_t frameHeight = 0;
    int32_t frameFlags = 0;
    std::vector<uint32_t> framePixels; // the last changed frame, read by the designer
    std::array<uint32_t, 2048> frameDisplayList{}; // its display list
    // Emulator thread: waits until the frame before was answered, copies
    // this one and has it sent. False when the simulation stops meanwhile.
    bool handOverFrame(
        QB2XXEMU_Emulator* emulator, uint32_t const* buffer, uint32_t hsize, uint32_t vsize, int32_t flags);
    // Puts the designer's touch on touch point 0 (once per frame).
    void applyTouch(QB2XXEMU_Emulator* emulator);
    // Every change of trackedEmulator goes through here, under frameMutex,
    // so that the main thread may touch the tracked emulator under it (an
    // emulator is destroyed only once it is no longer tracked). Sets `next`
    // when `expected` is tracked; true when it did.
    bool retrackEmulator(QB2XXEMU_Emulator* expected, QB2XXEMU_Emulator* next);

    // The designer's touch, written on the main thread, read per frame.
    std::atomic<int32_t> touchX{0};
    std::atomic<int32_t> touchY{0};
    std::atomic<bool> touchPressed{false};
    std::atomic<bool> touchChanged{false};

    // Emulator log lines, forwarded once per frame each.
    RepeatedLineFilter emulatorLogFilter;

    // Preview instances.
    QMap<QString, ObjectRecord> announcedObjects; // job thread
    QMap<QString, PreviewInstance> instances; // under simulationMutex
    QList<QString> instanceOrder; // under simulationMutex
    // The (child, parent) contexts the preview last linked, in order; the
    // program thread re-links only when they change, because unlinking a
    // widget makes the framework forget the touch it holds.
    QVector<QPair<void*, void*>> linkedChildren; // program thread
    std::mutex pendingRectsMutex;
    QMap<QString, QRect> pendingRects;

private:
    void send(QByteArray const& frame);
    void heartbeat();
    void dispatch(qint32 type, QByteArray const& payload);
    // Takes the next message from the socket when it is complete, of the
    // type and for the uuid (main thread, between messages).
    bool takeReadable(qint32 type, QString const& uuid, SimHostMessage& message);
    // Takes the complete ChangeProperty messages for the uuid that are
    // already readable right behind its Create.
    PropertyValues takeValuesSentWith(QString const& uuid);
    // Hands a creation and the values gathered for it to the job thread,
    // with its depth when that is readable right behind them.
    void postCreation(SimHostMessage const& creation, PropertyValues const& values, bool depthMayFollow);
    // Hands the held creation on with the values that came so far; its
    // depth is looked for only when it would come next.
    void releaseHeldCreation(bool depthMayFollow = false);

    Options m_options;
    EventLoop m_jobThread;
    QLocalSocket* m_socket = nullptr;
    QTimer* m_heartbeatTimer = nullptr;
    SimMessageReader m_reader;
    // A creation whose announced values have not all arrived yet: it waits
    // for them, for the next message of any other kind, or for the timer,
    // whichever comes first (main thread).
    std::unique_ptr<SimHostMessage> m_heldCreation;
    PropertyValues m_heldValues;
    QTimer* m_heldCreationTimer = nullptr;
    std::mutex m_mainJobsMutex;
    std::deque<Job> m_mainJobs;
    QString m_currentFile;
    std::mutex m_heartbeatMutex;
    qint64 m_heartbeatStamp = 0;
};
