// Which queued requests a newer one voids: the message sequences are read
// while the job thread is held, then the jobs run in order.
#include "RunnerFixture.h"

#include "SimFieldReader.h"
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QtEndian>

#include <random>

namespace {

class RunnerMessageOrder : public RunnerFixture
{
protected:
    // Every test starts with a built program and an empty message list, so counts and statuses
    // come from the test's own requests.
    void SetUp() override
    {
        RunnerFixture::SetUp();
        QString const path = writeFile(QStringLiteral("o/main.c"), "int main(void) { return 0; }\n");
        ASSERT_EQ(buildFiles({path}), BuildSucceeded);
        host->messages.clear();
    }
    int clearLogs(QString const& file) const
    {
        int n = 0;
        for (auto const& m : host->messages)
            n += m.type == RunnerMessageType::ClearLog && SimFieldReader(m.payload).string() == file;
        return n;
    }
    // Sends the sequence while the job thread is held, lets it go and waits
    // for every job.
    void play(QList<qint32> const& types)
    {
        // Without the hold, the first job could start before the later messages are read, and
        // there would be nothing left to void.
        hold();
        for (qint32 type : types)
            host->sendPlain(type);
        // Taken before the Ping is sent, so an answer from an earlier case cannot end the wait.
        int const pings = host->count(RunnerMessageType::Ping);
        host->sendPlain(PortalMessageType::Ping); // answered at once: everything before is read
        ASSERT_TRUE(host->waitUntil([&] { return host->count(RunnerMessageType::Ping) > pings; }));
        release();
        drainJobs();
    }
};

TEST_F(RunnerMessageOrder, VoidingRules)
{
    using P = QList<qint32>;
    struct Case
    {
        char const* name;
        P sequence;
        QList<int> statuses; // build statuses sent
        int runStarts; // programs started (clearLog "RUN")
    };
    // The statuses tell which jobs ran: a build sends Building and then BuildSucceeded, an empty
    // sends BuildSucceeded alone. So in the third row three statuses mean that the later build did
    // not void the empty before it.
    QList<Case> const cases = {
        {"build, build, build: only the last builds",
            P{PortalMessageType::Build, PortalMessageType::Build, PortalMessageType::Build}, {Building, BuildSucceeded},
            0},
        {"build then stopAndEmpty: only the empty", P{PortalMessageType::Build, PortalMessageType::StopAndEmpty},
            {BuildSucceeded}, 0},
        {"stopAndEmpty then build: emptied, built again", P{PortalMessageType::StopAndEmpty, PortalMessageType::Build},
            {BuildSucceeded, Building, BuildSucceeded}, 0},
        {"run then stop: nothing starts", P{PortalMessageType::Run, PortalMessageType::Stop}, {}, 0},
        {"run, preview, run: the last run starts",
            P{PortalMessageType::Run, PortalMessageType::Preview, PortalMessageType::Run}, {}, 1},
        {"stop then run: it runs", P{PortalMessageType::Stop, PortalMessageType::Run}, {}, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        host->messages.clear();
        play(c.sequence);
        EXPECT_EQ(host->buildStatuses(), c.statuses);
        EXPECT_EQ(clearLogs(QStringLiteral("RUN")), c.runStarts);
        // The count of outstanding builds must return to zero even when builds were voided: in the
        // first row three are requested and one runs.
        EXPECT_EQ(runner->buildRequests.load(), 0);
        // Only a sequence that ends with the empty leaves no program. The file list is still
        // there, so build() is enough to restore it.
        if (runner->program == nullptr) { // emptied: build again for the next case
            host->messages.clear();
            ASSERT_EQ(build(), BuildSucceeded);
        }
    }
}

TEST_F(RunnerMessageOrder, UnknownTypesAreLoggedAndSkipped)
{
    SimMessageWriter unknown(23);
    unknown.string(QStringLiteral("payload")).int32(1);
    // Three frames go out in one write, the first without a payload and the second with one. The
    // Ping is answered only if the runner steps over exactly the length of each unknown message.
    host->send(SimMessageWriter(0).finish() + unknown.finish() + SimMessageWriter(PortalMessageType::Ping).finish());
    ASSERT_TRUE(host->waitForType(RunnerMessageType::Ping));
    int unknownLogs = 0;
    for (auto const& log : host->logs()) {
        EXPECT_TRUE(log.source.isEmpty());
        EXPECT_EQ(log.text, QStringLiteral("Unknown host message received"));
        ++unknownLogs;
    }
    EXPECT_EQ(unknownLogs, 2);
}

TEST_F(RunnerMessageOrder, TouchMessagesTakeEffectAtOnce)
{
    // With the job thread held, the values checked below can only have been set where messages are
    // read.
    hold(); // the job thread plays no part
    SimMessageWriter set(PortalMessageType::TouchSetXY);
    host->send(set.int32(0).int32(12).int32(34).int32(100).finish());
    SimMessageWriter reset(PortalMessageType::TouchResetXY);
    host->send(reset.int32(0).finish());
    host->sendPlain(PortalMessageType::Ping);
    ASSERT_TRUE(host->waitForType(RunnerMessageType::Ping));
    // The reset clears the pressed flag but leaves the last coordinates, 12 and 34, in place.
    EXPECT_EQ(runner->touchX.load(), 12);
    EXPECT_EQ(runner->touchY.load(), 34);
    EXPECT_FALSE(runner->touchPressed.load());
    EXPECT_TRUE(runner->touchChanged.load());
}

TEST_F(RunnerMessageOrder, SyncWithoutAProgramIsAnsweredAfterTwoStops)
{
    SimMessageWriter request(PortalMessageType::ReqSyncInt);
    // With no program to answer it the request stays open. The first stop must leave it so, and
    // the second sends back the same number, 5.
    host->send(request.int32(5).finish());
    drainJobs();
    EXPECT_EQ(host->count(RunnerMessageType::ResSyncInt), 0);
    host->sendPlain(PortalMessageType::Stop);
    drainJobs();
    EXPECT_EQ(host->count(RunnerMessageType::ResSyncInt), 0);
    host->sendPlain(PortalMessageType::Stop);
    drainJobs();
    ASSERT_TRUE(host->waitForType(RunnerMessageType::ResSyncInt));
    EXPECT_EQ(SimFieldReader(host->messages[host->find(RunnerMessageType::ResSyncInt)].payload).int32(), 5);
}

TEST_F(RunnerMessageOrder, OversizedLengthEndsTheRunner)
{
    // The first four bytes are the big-endian length, 0x00100001 or 1048577. Only eight bytes are
    // sent in all, so the runner must refuse the length itself rather than wait for the rest.
    host->send(QByteArray::fromHex("0010000100000001"));
    ASSERT_TRUE(host->waitUntil([&] { return !terminations.isEmpty(); }));
    EXPECT_EQ(terminations.first(), 6); // RunnerExitCode::BadMessage
}

} // namespace

namespace {

// Seeded random messages of every type, with random and cut payloads, into
// a runner without a program: nothing may crash, and the runner keeps
// answering. Longer by hand: SIMRUNNER_FUZZ_MESSAGES=20000.
class RunnerMessageFuzz : public RunnerFixture
{ };

TEST_F(RunnerMessageFuzz, RandomMessagesKeepTheRunnerInStep)
{
    bool ok = false;
    // Falls back to 400 messages when the variable is unset or not a number.
    int messages = qEnvironmentVariableIntValue("SIMRUNNER_FUZZ_MESSAGES", &ok);
    if (!ok)
        messages = 400;
    // An unset seed variable reads as 0, which makes the default seed 11. The same seed and
    // message count give the same choices, so a failure can be repeated.
    std::mt19937 random(uint32_t(qEnvironmentVariableIntValue("SIMRUNNER_FUZZ_SEED")) + 11);
    // Mixes a null and an empty string, a path that was never written, and a name with a quote in
    // it, which would end an include line early.
    QStringList const words{QStringLiteral("{a}"), QStringLiteral("Box"), QString(), QString(QLatin1String("")),
        dir.filePath(QStringLiteral("missing.c")), QStringLiteral("x\"y.h")};
    for (int i = 0; i < messages; ++i) {
        // Types run from 0 to 25, so the unknown types 0 and 23 turn up among the real ones. The
        // fields are drawn without regard to the type, so most payloads do not fit it.
        SimMessageWriter w(qint32(random() % 26));
        int const fields = int(random() % 7);
        for (int f = 0; f < fields; ++f) {
            switch (random() % 5) {
            case 0:
                w.int32(qint32(random()));
                break;
            case 1:
                w.string(words.at(int(random() % uint32_t(words.size()))));
                break;
            case 2:
                w.stringList(words.mid(int(random() % 3), int(random() % 3)));
                break;
            case 3:
                w.int64(qint64(random()) << 20);
                break;
            default:
                w.rect(QRect(int(random() % 50), 0, int(random() % 50), 9));
                break;
            }
        }
        QByteArray frame = w.finish();
        if (random() % 4 == 0 && frame.size() > 8) { // a payload cut short, length patched to match
            // Keeps the eight bytes of length and type and cuts somewhere in the payload: a frame
            // of 20 bytes ends up with 8 to 19.
            frame.truncate(8 + int(random() % uint32_t(frame.size() - 8)));
            // The length does not count its own four bytes, so a frame cut to 14 bytes says 10.
            // With the old length the runner would take the start of the next message as the rest
            // of this one.
            qToBigEndian<quint32>(quint32(frame.size() - 4), frame.data());
        }
        host->send(frame);
        // A short pause at every fiftieth message lets some of them be handled while more are
        // still to come.
        if (i % 50 == 0)
            host->waitUntil([] { return false; }, 5);
    }
    // Random messages may have drawn Ping answers already, so the wait is for the count to rise,
    // not for a first answer.
    int const pings = host->count(RunnerMessageType::Ping);
    host->sendPlain(PortalMessageType::Ping);
    EXPECT_TRUE(host->waitUntil([&] { return host->count(RunnerMessageType::Ping) > pings; }, 60000));
    // Ends whatever the random messages started, so that its jobs are finished before the
    // terminations are checked.
    host->sendPlain(PortalMessageType::StopAndClear);
    drainJobs();
    EXPECT_TRUE(terminations.isEmpty());
}

} // namespace
