/*
 * Sets up a runner and a test host in one process and gives tests the steps to drive them: write a
 * file, announce it, build, and wait. Requests go through the host's connection, while drainJobs
 * and hold post straight to the runner's job thread. Waiting is done through the host's waitUntil,
 * so replies can arrive meanwhile.
 */
#include "RunnerFixture.h"

#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

char const* const runnerHooksC = R"(
#include "qb2xxemu.h"
int Vx_Main__Running__KRO(void);
void Vx_Main__Start__KRO(void);
void Vx_Main__Update__KRO(void);
void Vx_Main__Render__KRO(void);
void Vx_Main__Idle__KRO(void);
void Vx_Main__End__KRO(void);
void LogError__KRO(const char *text);
void LogWarning__KRO(const char *text);
void LogMessage__KRO(const char *text);
void Vx_Sleep__KRO(int ms);
void Vx_MainReady__KRO(QB2XXEMU_Emulator *emulator);
)";

void RunnerFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    qputenv("KRO30_TINYCC", SIMRUNNER_TINYCC_DIR);
    host = std::make_unique<TestHost>();
    SimRunner::Options options;
    options.heartbeat = false;
    options.heldCreationWaitMs = heldCreationWaitMs;
    options.terminate = [this](int code) { terminations.append(code); };
    runner = std::make_unique<SimRunner>(host->serverName(), options);
    ASSERT_TRUE(host->waitConnected());
    ASSERT_TRUE(host->waitForType(RunnerMessageType::EmulatorVersion));
}

// The job thread is let go first, in case a test left it held, and the runner goes before the host
// it is connected to.
void RunnerFixture::TearDown()
{
    release();
    runner.reset();
    host.reset();
}

QString RunnerFixture::writeFile(QString const& name, QByteArray const& text)
{
    QString const path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return QFileInfo(path).absoluteFilePath();
}

void RunnerFixture::updateFile(QString const& path)
{
    SimMessageWriter w(PortalMessageType::UpdateFile);
    host->send(w.string(path).finish());
}

int RunnerFixture::build()
{
    // Only messages from this index on count, so the end of an earlier build is not taken for this
    // one's.
    int const from = host->messages.size();
    host->sendPlain(PortalMessageType::Build);
    int const status = host->waitForBuildEnd(from, 60000);
    drainJobs();
    return status;
}

int RunnerFixture::buildFiles(QStringList const& paths)
{
    for (QString const& path : paths)
        updateFile(path);
    return build();
}

void RunnerFixture::drainJobs()
{
    // Messages still in the socket reach the job thread first.
    host->waitUntil([] { return false; }, 30);
    std::atomic<bool> done{false};
    // A marker job: once it has run, the jobs queued before it have run too.
    runner->jobThread().post([&done] { done = true; });
    host->waitUntil([&done] { return done.load(); }, 60000);
    host->waitUntil([] { return false; }, 30); // main-thread jobs posted meanwhile
}

bool RunnerFixture::waitForRunLog(QString const& text, int milliseconds)
{
    return host->waitUntil([&] { return host->hasLog(QStringLiteral("RUN"), text); }, milliseconds);
}

void RunnerFixture::hold()
{
    m_gate = std::make_shared<std::promise<void>>();
    // The job keeps its own copy of the shared future, so release can drop the promise while the
    // job is still waking up.
    std::shared_future<void> future = m_gate->get_future().share();
    runner->jobThread().post([future] { future.wait(); });
}

void RunnerFixture::release()
{
    if (m_gate) {
        // A promise can be set only once. Dropping it afterwards makes a second release, such as
        // the one in TearDown, do nothing.
        m_gate->set_value();
        m_gate.reset();
    }
}
