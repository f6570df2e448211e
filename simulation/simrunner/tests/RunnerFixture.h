#pragma once

#include "SimRunner.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <future>
#include <memory>

// A runner inside the test process, connected to a test host. Ending the
// process is recorded instead of done; the heartbeat is off.
class RunnerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the fixture's folder (sub folders made) and returns
    // its absolute path.
    QString writeFile(QString const& name, QByteArray const& text);
    void updateFile(QString const& path);
    // Sends build and waits for the final build status (not Building).
    int build();
    // Sends updateFile for each path, then build; returns the final status.
    int buildFiles(QStringList const& paths);
    // Waits until every job posted so far has run on the job thread.
    void drainJobs();
    // Waits for a RUN log line containing the text.
    bool waitForRunLog(QString const& text, int milliseconds = 30000);
    // Holds the job thread until release() (so that messages pile up).
    void hold();
    void release();

    // Set by a fixture's constructor: how long the runner holds a creation
    // for the values announced with it.
    int heldCreationWaitMs = SimRunner::Options().heldCreationWaitMs;
    QTemporaryDir dir;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<SimRunner> runner;
    QList<int> terminations;

private:
    std::shared_ptr<std::promise<void>> m_gate;
};

// The declarations a fixture C program needs of the runner's hooks.
extern char const* const runnerHooksC;
