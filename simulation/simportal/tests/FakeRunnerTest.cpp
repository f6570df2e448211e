// The host link against a fake runner: a socket client inside the test that
// records what the host link sends and answers as a runner would.
#include "PortalTestKit.h"

#include "SimFieldReader.h"
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <WidgetDocument.h>

#include <QProcess>

namespace {

namespace P = PortalMessageType;

// Fixture that puts both ends of the link in one process: `portal` is the host side under test,
// `recorder` collects what it reports, and `runner` is the socket client playing the runner. Tests
// work with positions in `runner.messages`: note the size, act, then compare the types that
// arrived from there on. `answer` goes the other way and returns once the portal has handled the
// frame. Members are destroyed in reverse order, so the library outlives the objects made from it.
class PortalFake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removed before the portal is built, so that a value set in the surrounding environment
        // does not reach these tests.
        qunsetenv("SIMPORTAL_STUB");
        library = makePreviewLibrary();
        portal = std::make_unique<TestPortal>();
        // The recorder is tied to this one portal by a raw pointer. A test that replaces the
        // portal has to make a new recorder too, as `ReplayOnConnection` does.
        recorder = std::make_unique<PortalRecorder>(portal.get());
    }
    void TearDown() override
    {
        // The portal goes first, while the document and the objects it may be previewing still
        // exist.
        portal.reset();
        document.clear();
    }

    // A failed assertion in here leaves only this helper, not the test that called it. Waiting for
    // the replay matters to callers: positions they take afterwards lie behind the replayed
    // messages, so these are not counted as the effect of a later step. The name belongs to the
    // fixture, which is why signal connections below are written as `QObject::connect`.
    void connect()
    {
        portal->start();
        ASSERT_TRUE(runner.connectTo(portal->serverName()));
        ASSERT_TRUE(runner.waitForReplay());
        ASSERT_TRUE(portal->isConnected());
    }
    // Sends a runner message and waits until the host link has handled it.
    void answer(QByteArray const& frame)
    {
        // Taken before anything is sent, since the wait below looks for growth. The frame passed
        // in must not itself be an `EmulatorVersion` message: it would raise the count and end the
        // wait before the marker was handled.
        int const before = recorder->versions.size();
        runner.send(frame);
        // A marker after it: handled in order, so once the marker is, the
        // message is too.
        runner.send(SimMessageWriter(RunnerMessageType::EmulatorVersion).string(QStringLiteral("marker")).finish());
        ASSERT_TRUE(waitUntil([&] { return recorder->versions.size() > before; }));
    }
    void buildStatus(int status) { answer(SimMessageWriter(RunnerMessageType::BuildStatus).int32(status).finish()); }
    // Lets what the host link sent arrive.
    void settle()
    {
        // The condition never holds, so the wait runs its full time and messages still on their
        // way can come in.
        waitUntil([] { return false; }, 100);
    }
    // The types received from `from` on, once at least `count` are there
    // (and a little longer, so that extra ones show).
    QList<qint32> arrived(int from, int count)
    {
        // The result of the wait is dropped on purpose: after a timeout the caller's comparison
        // shows which types are lacking. With a `count` of 0 the condition holds at once, and
        // `settle` alone gives an unwanted message the chance to appear.
        waitUntil([&] { return runner.messages.size() >= from + count; }, 20000);
        settle();
        return runner.types(from);
    }

    // A widget document: its container with the given objects, nested
    // gauges below the first one when asked.
    QSharedPointer<ContainerObject> makeContainer(bool page = false)
    {
        // The fixture keeps only the latest document. A second call replaces it, and a container
        // from the first call then lives on only through the pointers the test holds.
        document = library->createObject(QStringLiteral("_WidgetDocument"));
        if (page)
            document->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
        return document.dynamicCast<WidgetDocument>()->getWidgetContainer();
    }
    // The object is attached before the caller can change it, so with a container already in
    // preview a later `setProperty` travels as an edit of its own. To have values travel together
    // with the create, make the object through the library, set them, and add it last, as the
    // `stacked` gauge does.
    QSharedPointer<BaseObject> add(QSharedPointer<ContainerObject> const& parent, QString const& type)
    {
        QSharedPointer<BaseObject> object = library->createObject(type);
        parent->add(object);
        return object;
    }

    std::unique_ptr<MetaLibrary> library;
    std::unique_ptr<TestPortal> portal;
    std::unique_ptr<PortalRecorder> recorder;
    FakeRunner runner;
    QSharedPointer<BaseObject> document;
};

// Gives the text by which messages name an object, for comparison with the fields read from a
// payload.
QString uuidOf(QSharedPointer<BaseObject> const& object)
{
    return object->getUuid().toString();
}

// Checks the replay twice: with nothing set, where the empty state is still sent in full, and with
// state stored before the connection. The same runner serves both, so the second comparison from
// index 0 relies on `connectTo` starting a new message list.
TEST_F(PortalFake, ReplayOnConnection)
{
    // Before any setter: ping, the empty state and a build.
    {
        connect();
        EXPECT_EQ(
            runner.types(), (QList<qint32>{P::Ping, P::GlobalDefinitions, P::DataPath, P::RootGlobalRect, P::Build}));
        EXPECT_EQ(SimFieldReader(runner.messages[1].payload).stringList(), QStringList());
        EXPECT_TRUE(SimFieldReader(runner.messages[2].payload).string().isNull());
        EXPECT_TRUE(SimFieldReader(runner.messages[3].payload).rect().isNull());
    }
    portal.reset();

    // Everything stored before the connection arrives with it, in order.
    portal = std::make_unique<TestPortal>();
    recorder = std::make_unique<PortalRecorder>(portal.get());
    // Both sets of definitions share one `GlobalDefinitions` message, with the toolchain's first:
    // CHIP=3, then DEBUG=1.
    portal->setToolchainDefinitions({QStringLiteral("CHIP=3")});
    portal->setProjectDefinitions({QStringLiteral("DEBUG=1")});
    portal->setDataPath(QStringLiteral("/data"));
    // Set in the order zeta, alpha but expected back as alpha, zeta: the replay goes by name, not
    // by the order of the calls.
    portal->setGlobalInt(QStringLiteral("zeta"), 1);
    portal->setGlobalInt(QStringLiteral("alpha"), 2);
    portal->updateSourceFiles({QStringLiteral("/p/a.c")}, {});
    QSharedPointer<ContainerObject> container = makeContainer();
    QSharedPointer<BaseObject> gauge = add(container, QStringLiteral("Gauge"));
    gauge->setProperty(QStringLiteral("value"), 5);
    portal->setPreviewContainer(container);
    portal->setRunState(SimPortal::Running); // not part of the replay
    connect();
    // Ten messages are due, and the create and its property change come behind the build. The wait
    // covers these two before the whole list is compared.
    waitUntil([&] { return runner.messages.size() >= 10; });
    EXPECT_EQ(runner.types(),
        (QList<qint32>{P::Ping, P::GlobalDefinitions, P::DataPath, P::RootGlobalRect, P::GlobalInt, P::GlobalInt,
            P::UpdateFile, P::Build, P::Create, P::ChangeProperty}));
    EXPECT_EQ(SimFieldReader(runner.messages[1].payload).stringList(),
        (QStringList{QStringLiteral("CHIP=3"), QStringLiteral("DEBUG=1")}));
    EXPECT_EQ(SimFieldReader(runner.messages[2].payload).string(), QStringLiteral("/data"));
    EXPECT_EQ(SimFieldReader(runner.messages[3].payload).rect(), QRect(0, 0, 400, 300));
    EXPECT_EQ(SimFieldReader(runner.messages[4].payload).string(), QStringLiteral("alpha"));
    EXPECT_EQ(SimFieldReader(runner.messages[5].payload).string(), QStringLiteral("zeta"));
    // A reader moves on with each call, so these lines have to keep the order of the fields: uuid,
    // type name, kind, parent's uuid, include files.
    SimFieldReader create(runner.messages[8].payload);
    EXPECT_EQ(create.string(), uuidOf(gauge));
    EXPECT_EQ(create.string(), QStringLiteral("Gauge"));
    EXPECT_EQ(create.uint32(), 2u);
    EXPECT_EQ(create.string(), uuidOf(container));
    EXPECT_EQ(create.stringList(), QStringList{QStringLiteral("gauge.h")});
}

// Runs one connection through a table of actions. Each step starts from the state the earlier ones
// left, so moving or removing a row changes what later rows should expect.
TEST_F(PortalFake, RunStateIsSentOnlyOnceABuildHasLinked)
{
    connect();
    struct Step
    {
        char const* name;
        std::function<void()> action;
        QList<qint32> expected;
    };
    // A run state is stored even while it may not be sent. Running, set before any build status,
    // goes out as `Run` on `BuildSucceeded`; set again after `BuildFailed`, it waits until
    // `BuildPartial`. Build requests do not block it again, as the last row still gets its `Stop`,
    // the state left by `stopAndEmpty`. An update with no files at all still asks for a build.
    QList<Step> const steps = {
        {"no build status yet", [&] { portal->setRunState(SimPortal::Running); }, {}},
        {"building", [&] { buildStatus(Building); }, {}},
        {"failed", [&] { buildStatus(BuildFailed); }, {}},
        {"succeeded sends the stored state", [&] { buildStatus(BuildSucceeded); }, {P::Run}},
        {"preview", [&] { portal->setRunState(SimPortal::Previewing); }, {P::Preview}},
        {"soft reset repeats it", [&] { portal->softReset(); }, {P::Preview}},
        {"failed build blocks it", [&] { buildStatus(BuildFailed); }, {}},
        {"blocked soft reset", [&] { portal->softReset(); }, {}},
        {"blocked run state", [&] { portal->setRunState(SimPortal::Running); }, {}},
        {"partial sends it", [&] { buildStatus(BuildPartial); }, {P::Run}},
        {"stop and empty", [&] { portal->stopAndEmpty(); }, {P::StopAndEmpty}},
        {"force build", [&] { portal->forceBuild(); }, {P::Build}},
        {"empty source update", [&] { portal->updateSourceFiles({}, {}); }, {P::Build}},
        {"source update",
            [&] {
                portal->updateSourceFiles({QStringLiteral("/a.c"), QStringLiteral("/b.c")}, {QStringLiteral("/c.c")});
            },
            {P::UpdateFile, P::UpdateFile, P::RemoveFile, P::Build}},
        {"definitions", [&] { portal->setProjectDefinitions({QStringLiteral("X=1")}); },
            {P::GlobalDefinitions, P::Build}},
        {"toolchain", [&] { portal->setToolchainDefinitions({QStringLiteral("Y=2")}); },
            {P::GlobalDefinitions, P::Build}},
        {"data path", [&] { portal->setDataPath(QStringLiteral("/d")); }, {P::DataPath}},
        {"global int", [&] { portal->setGlobalInt(QStringLiteral("n"), 3); }, {P::GlobalInt}},
        {"touch",
            [&] {
                portal->touchSetXY(0, 10, 20, 300);
                portal->touchResetXY(0);
            },
            {P::TouchSetXY, P::TouchResetXY}},
        {"no container while connected", [&] { portal->setPreviewContainer({}); }, {P::StopAndClear, P::Stop}},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        // Noted before the action, so that a reply arriving quickly still counts as this step's.
        int const from = runner.messages.size();
        step.action();
        QList<qint32> got = arrived(from, step.expected.size());
        got.removeAll(P::FrameOk);
        EXPECT_EQ(got, step.expected);
    }
    EXPECT_EQ(portal->getRunState(), SimPortal::Stopped); // stopAndEmpty cleared it
    EXPECT_EQ(portal->getProjectDefinitions(), QStringList{QStringLiteral("X=1")});
}

// Covers the plain round trip, suppression, and the numbering of the markers. Numbers from
// `makeSyncInt` count up from 1 while markers are negative, so a marker's reply cannot be mistaken
// for that of an ordinary request.
TEST_F(PortalFake, SyncNumbersAndTheirSuppression)
{
    EXPECT_EQ(portal->makeSyncInt(), 1);
    EXPECT_EQ(portal->makeSyncInt(), 2);
    EXPECT_EQ(portal->makeSyncInt(), 3);
    connect();
    runner.clear();

    portal->setSyncInt(7);
    ASSERT_TRUE(runner.waitForType(P::ReqSyncInt));
    EXPECT_EQ(SimFieldReader(runner.messages.last().payload).int32(), 7);
    answer(SimMessageWriter(RunnerMessageType::ResSyncInt).int32(7).finish());
    EXPECT_EQ(recorder->sync, QList<int>{7});

    // Suppressed: answered with 0 at once, nothing sent; replies read as 0.
    recorder->sync.clear();
    runner.clear();
    portal->suppressSyncInt();
    portal->setSyncInt(8);
    // Suppressing reports one 0 and the request for 8 another. The reply 7 below adds the third,
    // its own number being hidden.
    EXPECT_EQ(recorder->sync, (QList<int>{0, 0}));
    answer(SimMessageWriter(RunnerMessageType::ResSyncInt).int32(7).finish());
    EXPECT_EQ(recorder->sync, (QList<int>{0, 0, 0}));
    settle();
    EXPECT_EQ(runner.find(P::ReqSyncInt), -1);

    // Resuming asks for the suppression's own marker; its reply ends it.
    portal->resumeSyncInt();
    ASSERT_TRUE(runner.waitForType(P::ReqSyncInt));
    EXPECT_EQ(SimFieldReader(runner.messages.last().payload).int32(), -2);
    // Suppressing again before the reply to -2 is in makes that reply stale, so it reads as 0 and
    // the suppression goes on. The reply -3 ends it although no second resume asked for it: what
    // counts is that the number matches the current marker.
    portal->suppressSyncInt(); // marker -3 now
    answer(SimMessageWriter(RunnerMessageType::ResSyncInt).int32(-2).finish());
    EXPECT_EQ(recorder->sync.last(), 0); // an old marker
    answer(SimMessageWriter(RunnerMessageType::ResSyncInt).int32(-3).finish());
    EXPECT_EQ(recorder->sync.last(), -3);
    answer(SimMessageWriter(RunnerMessageType::ResSyncInt).int32(9).finish());
    EXPECT_EQ(recorder->sync.last(), 9); // no longer suppressed

    // The markers run -2 ... -255 and wrap to -1.
    TestPortal fresh;
    QList<int> markers;
    FakeRunner second;
    fresh.start();
    ASSERT_TRUE(second.connectTo(fresh.serverName()));
    ASSERT_TRUE(second.waitForReplay());
    for (int i = 1; i <= 256; ++i) {
        fresh.suppressSyncInt();
        if (i == 1 || i == 254 || i == 255 || i == 256) {
            // Earlier requests of the same type are still in the list, so the search has to begin
            // behind them.
            int const from = second.messages.size();
            fresh.resumeSyncInt();
            ASSERT_TRUE(second.waitForType(P::ReqSyncInt, from));
            markers.append(SimFieldReader(second.messages.last().payload).int32());
        }
    }
    EXPECT_EQ(markers, (QList<int>{-2, -255, -1, -2}));
}

// Follows unanswered sync requests across three deaths of the runner process. A request is dropped
// only by its reply, or, for a marker, by a newer marker.
TEST_F(PortalFake, SyncRequestsARunnerDidNotAnswerGoToTheNextOne)
{
    portal->setRestartPolicy({20, 20, 60000});
    connect();
    // The values a connection's requests carry, after its replay.
    auto requested = [this](int from = 0) {
        QList<int> values;
        for (int i = runner.find(P::Build, from); i >= 0 && i < runner.messages.size(); ++i)
            if (runner.messages[i].type == P::ReqSyncInt)
                values.append(SimFieldReader(runner.messages[i].payload).int32());
        return values;
    };
    // The runner dies; `meanwhile` runs while there is none; a new one
    // connects and receives the replay.
    auto restart = [this](std::function<void()> const& meanwhile) {
        qint64 const pid = portal->runnerPid();
        ASSERT_GT(pid, 0);
        QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-9"), QString::number(pid)});
        ASSERT_TRUE(waitUntil([&] { return !portal->isConnected(); }));
        // Runs only after the portal has noticed the loss and before the test connects again, so
        // whatever it asks for cannot be sent yet and has to be kept for the next runner.
        meanwhile();
        // The pid must be both above 0 and new: the first rules out the gap with no process at
        // all, the second the one just killed.
        ASSERT_TRUE(waitUntil([&] { return portal->runnerPid() > 0 && portal->runnerPid() != pid; }));
        ASSERT_TRUE(runner.connectTo(portal->serverName()));
        ASSERT_TRUE(runner.waitForReplay());
        // Kept sync requests come behind the replay, so they need this extra time before
        // `requested` is read.
        settle();
    };

    // Five is asked for twice on purpose. The single reply 5 settles both requests, which leaves
    // just 7 for the next runner.
    portal->setSyncInt(5);
    portal->setSyncInt(7);
    portal->setSyncInt(5);
    ASSERT_TRUE(waitUntil([&] { return requested().size() == 3; }));
    answer(SimMessageWriter(RunnerMessageType::ResSyncInt).int32(5).finish());
    // Seven is never answered: the next runner is asked for it once, after
    // the replay, and so is a request made while there was no runner; each
    // stays asked for until a runner answers it.
    restart([this] {
        portal->suppressSyncInt();
        portal->resumeSyncInt(); // the marker -2
    });
    EXPECT_EQ(requested(), (QList<int>{7, -2}));
    // Only the newest marker is awaited.
    restart([this] {
        portal->suppressSyncInt();
        portal->resumeSyncInt(); // the marker -3
    });
    EXPECT_EQ(requested(), (QList<int>{7, -3}));
    answer(SimMessageWriter(RunnerMessageType::ResSyncInt).int32(7).finish());
    answer(SimMessageWriter(RunnerMessageType::ResSyncInt).int32(-3).finish());
    // The two zeros come from the two suppressions. The reply 7 is reported as itself although the
    // reply to the marker -3 arrives after it.
    EXPECT_EQ(recorder->sync, (QList<int>{5, 0, 0, 7, -3}));
    restart([] {});
    EXPECT_EQ(requested(), QList<int>{});
}

// Takes one preview through its whole life: the first send, property edits, objects removed and
// added, an object without a parent, a rectangle from the runner, and the change to no container.
// Later parts use the objects and the `types` snapshot of the first.
TEST_F(PortalFake, PreviewContainerAndInstances)
{
    connect();
    QSharedPointer<ContainerObject> container = makeContainer();
    QSharedPointer<BaseObject> gauge = add(container, QStringLiteral("Gauge"));
    QSharedPointer<BaseObject> nested = add(gauge.dynamicCast<ContainerObject>(), QStringLiteral("Gauge"));
    QSharedPointer<BaseObject> counter = add(container, QStringLiteral("Counter"));
    QSharedPointer<BaseObject> swirl = add(container, QStringLiteral("Swirl"));
    // No preview form: neither create nor its differing property travel.
    add(container, QStringLiteral("Note"))->setProperty(QStringLiteral("text"), 3);
    counter->setProperty(QStringLiteral("step"), 2);
    // Without a linked build no run state would follow the preview. The messages are cleared
    // afterwards so that the list starts with the preview's own.
    buildStatus(BuildSucceeded);
    runner.clear();

    portal->setPreviewContainer(container);
    // Eight messages: one `StopAndClear`, four creates, one property change, the rectangle and the
    // run state.
    arrived(0, 8);
    // Stop and clear, the creates (the note has no preview form), the
    // container's rectangle, and the run state once a build has linked.
    QList<qint32> const types = runner.types();
    EXPECT_EQ(types.first(), P::StopAndClear);
    EXPECT_EQ(types.count(P::Create), 4);
    EXPECT_EQ(types.count(P::ChangeProperty), 1);
    EXPECT_EQ(types.mid(types.size() - 2), (QList<qint32>{P::RootGlobalRect, P::Stop}));
    struct Expected
    {
        QSharedPointer<BaseObject> object;
        quint32 kind;
        QString parent;
        QString include;
        quint32 valuesFollowing;
    };
    // The same type can have different kinds: a gauge directly below the container has 2, one
    // below another gauge has 1. Creates are matched by uuid, so the order of the rows does not
    // matter.
    QList<Expected> const creates = {{gauge, 2, uuidOf(container), QStringLiteral("gauge.h"), 0},
        {nested, 1, uuidOf(gauge), QStringLiteral("gauge.h"), 0},
        {counter, 0, uuidOf(container), QStringLiteral("counter.h"), 1},
        {swirl, 0, uuidOf(container), QStringLiteral("swirl.h"), 0}};
    // Counts the creates that were recognised. Without it, a create with an unexpected uuid would
    // pass through the loop unchecked.
    int matched = 0;
    for (int i = 0; i < runner.messages.size(); ++i) {
        FakeRunner::Message const& m = runner.messages.at(i);
        if (m.type != P::Create)
            continue;
        SimFieldReader r(m.payload);
        QString const uuid = r.string();
        for (Expected const& e : creates) {
            if (uuidOf(e.object) != uuid)
                continue;
            SCOPED_TRACE(qPrintable(e.object->getTypeName()));
            ++matched;
            EXPECT_EQ(r.string(), e.object->getTypeName());
            EXPECT_EQ(r.uint32(), e.kind);
            EXPECT_EQ(r.string(), e.parent);
            EXPECT_EQ(r.stringList(), QStringList{e.include});
            // The values it announces follow it at once.
            EXPECT_EQ(r.uint32(), e.valuesFollowing);
            EXPECT_EQ(r.remaining(), 0);
            // `types` was taken from the same messages, so the index fits both. `value` gives 0
            // past the end, so a missing message fails the comparison and does not read outside
            // the list.
            for (quint32 v = 1; v <= e.valuesFollowing; ++v)
                EXPECT_EQ(types.value(i + int(v)), P::ChangeProperty);
        }
    }
    EXPECT_EQ(matched, creates.size());
    // The counter's step differs from its default (1): sent after create.
    SimFieldReader step(runner.messages[types.indexOf(P::ChangeProperty)].payload);
    EXPECT_EQ(step.string(), uuidOf(counter));
    EXPECT_EQ(step.string(), QStringLiteral("step"));

    // Property edits: plain ones travel with literal and binary form, Static
    // and Hidden ones not at all, "_z" as changeSort.
    struct Edit
    {
        char const* property;
        QVariant value;
        QList<qint32> expected;
    };
    QList<Edit> const edits = {
        {"value", 7, {P::ChangeProperty}},
        {"secret", 3, {}},
        {"fixed", 4, {}},
        {"_z", 0.5, {P::ChangeSort}},
        {"undeclared", 1, {}},
    };
    for (Edit const& edit : edits) {
        SCOPED_TRACE(edit.property);
        int const from = runner.messages.size();
        gauge->setProperty(QString::fromLatin1(edit.property), edit.value);
        EXPECT_EQ(arrived(from, edit.expected.size()), edit.expected);
    }
    // The search starts behind the preview's own messages, because the counter's `step` change in
    // them has the same type.
    SimFieldReader value(runner.messages[runner.find(P::ChangeProperty, types.size())].payload);
    EXPECT_EQ(value.string(), uuidOf(gauge));
    EXPECT_EQ(value.string(), QStringLiteral("value"));
    EXPECT_EQ(value.string(), QStringLiteral("vx_int32_t"));
    EXPECT_EQ(value.string(), QStringLiteral("7L"));
    EXPECT_EQ(value.int32(), 2);
    EXPECT_EQ(value.int64(), 7);
    // The depth is the last field, a double with its high byte first: 0.5 is 3fe0000000000000 in
    // IEEE 754.
    QByteArray const sort = runner.messages[runner.find(P::ChangeSort)].payload;
    EXPECT_EQ(sort.right(8).toHex(), QByteArray("3fe0000000000000"));

    // Removing and adding objects below the container.
    int from = runner.messages.size();
    container->remove(counter);
    ASSERT_EQ(arrived(from, 1), QList<qint32>{P::Destroy});
    EXPECT_EQ(SimFieldReader(runner.messages.last().payload).string(), uuidOf(counter));
    from = runner.messages.size();
    // Had the counter still been watched, a `ChangeProperty` would stand before the `Create`
    // below. The new gauge has no values set and so brings none along.
    counter->setProperty(QStringLiteral("step"), 5); // no longer watched
    QSharedPointer<BaseObject> late = add(container, QStringLiteral("Gauge"));
    EXPECT_EQ(arrived(from, 1), QList<qint32>{P::Create});

    // A new object's depth comes right behind its values, so that the
    // runner can stack the new instance with them.
    from = runner.messages.size();
    QSharedPointer<BaseObject> stacked = library->createObject(QStringLiteral("Gauge"));
    stacked->setProperty(QStringLiteral("value"), 3);
    stacked->setProperty(QStringLiteral("_z"), 2.0);
    container->add(stacked);
    EXPECT_EQ(arrived(from, 3), (QList<qint32>{P::Create, P::ChangeProperty, P::ChangeSort}));
    EXPECT_EQ(SimFieldReader(runner.messages.last().payload).string(), uuidOf(stacked));

    // An object without a parent is announced with the null string (and
    // no values).
    from = runner.messages.size();
    QSharedPointer<BaseObject> orphan = library->createObject(QStringLiteral("Gauge"));
    portal->addPreviewInstance(orphan);
    ASSERT_EQ(arrived(from, 1), QList<qint32>{P::Create});
    // Compared as raw bytes because a null and an empty `QString` are equal to each other, and the
    // parent has to be the null one.
    QByteArray const orphanCreate = runner.messages.last().payload;
    EXPECT_TRUE(
        orphanCreate.endsWith(QByteArray::fromHex("ffffffff000000010000000e00670061007500670065002e006800000000")));
    portal->removePreviewInstance(orphan);

    // The runner's widget rectangles land on the objects.
    answer(SimMessageWriter(RunnerMessageType::WidgetGlobalRect)
               .string(uuidOf(nested))
               .rect(QRect(5, 6, 70, 80))
               .finish());
    EXPECT_EQ(nested->getProperty(QStringLiteral("_widgetGlobalRect")).toRect(), QRect(5, 6, 70, 80));

    // A new container drops the old one's watches.
    from = runner.messages.size();
    // The old gauge and container are changed while the test still holds them. Just two messages
    // may arrive: no edit, no create, and no rectangle either, as there is no container to take
    // one from.
    portal->setPreviewContainer({});
    gauge->setProperty(QStringLiteral("value"), 9);
    container->add(library->createObject(QStringLiteral("Gauge")));
    EXPECT_EQ(arrived(from, 2), (QList<qint32>{P::StopAndClear, P::Stop}));
}

// Shows where the root rectangle comes from for each kind of container. No build status is sent in
// this test, so no run state follows the previews, unlike in the test before.
TEST_F(PortalFake, RootRectangleOfAContainerAndOfAPage)
{
    connect();
    // A widget: the container's rectangle, sent only when it changes.
    QSharedPointer<ContainerObject> container = makeContainer();
    int const start = runner.messages.size();
    portal->setPreviewContainer(container);
    EXPECT_EQ(arrived(start, 2), (QList<qint32>{P::StopAndClear, P::RootGlobalRect}));
    int from = runner.messages.size();
    // Only the first of these two edits changes the rectangle, which was 400 by 300 at the origin,
    // so a single message with x at 10 is due.
    container->setProperty(QStringLiteral("x"), 10);
    container->setProperty(QStringLiteral("width"), 400); // unchanged
    ASSERT_EQ(arrived(from, 1), QList<qint32>{P::RootGlobalRect});
    EXPECT_EQ(SimFieldReader(runner.messages.last().payload).rect(), QRect(10, 0, 400, 300));

    // A container of another type never moves the rectangle.
    QSharedPointer<ContainerObject> other
        = library->createObject(QStringLiteral("_ActorContainer")).dynamicCast<ContainerObject>();
    ASSERT_TRUE(other);
    from = runner.messages.size();
    portal->setPreviewContainer(other);
    other->setProperty(QStringLiteral("x"), 99);
    EXPECT_EQ(arrived(from, 1), QList<qint32>{P::StopAndClear});

    // A page covers the whole emulated screen: its size follows the frames.
    QSharedPointer<ContainerObject> page = makeContainer(true);
    from = runner.messages.size();
    portal->setPreviewContainer(page);
    // Moving the page has no effect: the two messages below are those of setting the container.
    page->setProperty(QStringLiteral("x"), 50);
    // Before any frame the page covers a screen of no size.
    EXPECT_EQ(arrived(from, 2), (QList<qint32>{P::StopAndClear, P::RootGlobalRect}));
    EXPECT_TRUE(SimFieldReader(runner.messages.last().payload).rect().isNull());
    QVector<quint32> pixels(320 * 200, 0xFF112233);
    QVector<quint32> list(2048, 0);
    // The addresses are those of the test's own vectors, since the test's process plays the
    // runner. `answer` returns only once the frame has been handled, so the vectors must simply
    // not be resized between calls.
    auto frame = [&](int width, int height) {
        SimMessageWriter w(RunnerMessageType::Graphics);
        answer(w.int16(qint16(width))
                   .int16(qint16(height))
                   .int64(qint64(quintptr(pixels.data())))
                   .boolean(true)
                   .boolean(true)
                   .int16(0x815)
                   .int64(qint64(quintptr(list.data())))
                   .int64(0)
                   .finish());
    };
    struct Case
    {
        int width;
        int height;
        QList<qint32> expected;
    };
    // The first frame gives the page a size, the repeated size sends no rectangle, and the smaller
    // one sends it again. The acknowledgement comes first each time, so the rectangle is the last
    // message wherever two are expected.
    QList<Case> const cases = {{320, 200, {P::FrameOk, P::RootGlobalRect}}, {320, 200, {P::FrameOk}},
        {160, 100, {P::FrameOk, P::RootGlobalRect}}};
    for (Case const& c : cases) {
        from = runner.messages.size();
        frame(c.width, c.height);
        EXPECT_EQ(arrived(from, c.expected.size()), c.expected);
        if (c.expected.size() == 2) {
            EXPECT_EQ(SimFieldReader(runner.messages.last().payload).rect(), QRect(0, 0, c.width, c.height));
        }
    }
}

// Checks the pixels and display lists read from given addresses, and what is reported when a frame
// cannot be used.
TEST_F(PortalFake, FramesAreReadOutOfTheRunnersMemory)
{
    connect();
    // Each pixel holds its own index below an opaque alpha, so a wrong start or row length shows
    // as a wrong colour. The 65536 pixels cover the largest good frames used here, 64 by 32 and
    // 2048 by 2.
    QVector<quint32> pixels(2048 * 32);
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | quint32(i);
    QVector<quint32> list(2048);
    for (int i = 0; i < list.size(); ++i)
        list[i] = 0x1000u + quint32(i);
    auto frame = [&](int width, int height, quint64 buffer, bool changed, quint64 displayList) {
        int const before = runner.messages.size();
        SimMessageWriter w(RunnerMessageType::Graphics);
        answer(w.int16(qint16(width))
                   .int16(qint16(height))
                   .int64(qint64(buffer))
                   .boolean(changed)
                   .boolean(false)
                   .int16(0x815)
                   .int64(qint64(displayList))
                   .int64(0)
                   .finish());
        // Every frame is answered.
        EXPECT_TRUE(runner.waitForType(P::FrameOk, before));
    };
    quint64 const pixelAddress = quintptr(pixels.data());
    quint64 const listAddress = quintptr(list.data());

    frame(64, 32, pixelAddress, true, listAddress);
    ASSERT_EQ(recorder->frames.size(), 1);
    QImage image = recorder->frames[0].pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(64, 32));
    EXPECT_EQ(image.pixel(0, 0), 0xFF000000u);
    // Rows follow each other without a gap: the last pixel of a 64 by 32 frame is index 31 * 64 +
    // 63 = 2047.
    EXPECT_EQ(image.pixel(63, 31), 0xFF000000u | quint32(64 * 32 - 1));
    ASSERT_EQ(recorder->displayLists.size(), 1);
    EXPECT_EQ(recorder->displayLists[0], list);

    struct Case
    {
        char const* name;
        int width;
        int height;
        quint64 buffer;
        bool changed;
        quint64 displayList;
        QSize size; // of the pixmap emitted
        int lists; // display lists emitted so far
        int failures; // read-out failures logged so far
        int clears; // times a good frame cleared a reported failure
    };
    // The counts run on from row to row and from the good frame above, so the order matters. Three
    // bad frames in a row log one failure and leave the 8 by 8 pixmap in place. The first good one
    // clears it, the second has nothing left to clear, and a new failure is logged again. An
    // unchanged frame emits no display list even though it gives an address.
    QList<Case> const cases = {
        {"unchanged: the previous pixmap", 64, 32, pixelAddress, false, listAddress, {64, 32}, 1, 0, 0},
        {"one row", 64, 1, pixelAddress, true, listAddress, {64, 1}, 2, 0, 0},
        {"no display list", 8, 8, pixelAddress, true, 0, {8, 8}, 2, 0, 0},
        {"width 0", 0, 10, pixelAddress, true, listAddress, {8, 8}, 2, 1, 0},
        {"height above 2048", 10, 4096, pixelAddress, true, listAddress, {8, 8}, 2, 1, 0},
        {"unreadable pixels", 16, 16, 8, true, listAddress, {8, 8}, 2, 1, 0},
        {"largest side", 2048, 2, pixelAddress, true, listAddress, {2048, 2}, 3, 1, 1},
        {"readable again", 64, 32, pixelAddress, true, listAddress, {64, 32}, 4, 1, 1},
        {"unreadable once more", 16, 16, 8, true, listAddress, {64, 32}, 4, 2, 1},
    };
    // A good frame after a failure takes the failure's entry away; the
    // runner's other messages are in a group of their own and stay.
    QStringList cleared;
    // Connected only here, after the first good frame, so `cleared` counts the table's rows alone.
    QObject::connect(portal.get(), &SimPortal::clearLog, [&cleared](QString group) { cleared.append(group); });
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        frame(c.width, c.height, c.buffer, c.changed, c.displayList);
        EXPECT_EQ(recorder->frames.last().pixmap.size(), c.size);
        EXPECT_EQ(recorder->frames.last().changed, c.changed);
        EXPECT_EQ(recorder->displayLists.size(), c.lists);
        EXPECT_EQ(recorder->countLogs(QStringLiteral("previous frame is kept")), c.failures);
        EXPECT_EQ(cleared.size(), c.clears);
    }
    EXPECT_EQ(cleared.value(0), QStringLiteral("SimRunner::Frame"));
}

// All six signals write into one list, so their order relative to each other is checked as well as
// their values. Ping and the unknown type must leave no entry and must not end the connection.
TEST_F(PortalFake, RunnerMessagesBecomeSignals)
{
    connect();
    QList<QString> seen;
    QObject::connect(portal.get(), &SimPortal::beginLog, [&](QString f) { seen.append("begin " + f); });
    QObject::connect(portal.get(), &SimPortal::endLog, [&](QString f) { seen.append("end " + f); });
    QObject::connect(portal.get(), &SimPortal::clearLog, [&](QString f) { seen.append("clear " + f); });
    QObject::connect(portal.get(), &SimPortal::buildProgress,
        [&](uint a, uint b) { seen.append(QStringLiteral("progress %1/%2").arg(a).arg(b)); });
    QObject::connect(portal.get(), &SimPortal::handleTotals,
        [&](uint a, uint b) { seen.append(QStringLiteral("handles %1/%2").arg(a).arg(b)); });
    QObject::connect(portal.get(), &SimPortal::gpuAllocTotals,
        [&](uint a, uint b) { seen.append(QStringLiteral("memory %1/%2").arg(a).arg(b)); });
    answer(SimMessageWriter(RunnerMessageType::Log)
               .string(QStringLiteral("RUN"))
               .int32(1)
               .string(QStringLiteral("hi"))
               .finish());
    answer(SimMessageWriter(RunnerMessageType::BeginLog).string(QStringLiteral("a.c")).finish());
    answer(SimMessageWriter(RunnerMessageType::EndLog).string(QStringLiteral("a.c")).finish());
    answer(SimMessageWriter(RunnerMessageType::ClearLog).string(QStringLiteral("b.c")).finish());
    answer(SimMessageWriter(RunnerMessageType::BuildProgress).int32(2).int32(5).finish());
    answer(SimMessageWriter(RunnerMessageType::HandleTotals).int32(3).int32(32).finish());
    answer(SimMessageWriter(RunnerMessageType::GpuAllocTotals).int32(4).int32(1024).finish());
    answer(SimMessageWriter(RunnerMessageType::Ping).finish());
    answer(SimMessageWriter(99).int32(1).finish()); // unknown: ignored
    EXPECT_EQ(
        seen, (QList<QString>{"begin a.c", "end a.c", "clear b.c", "progress 2/5", "handles 3/32", "memory 4/1024"}));
    ASSERT_FALSE(recorder->logs.isEmpty());
    EXPECT_EQ(recorder->logs[0].group, QStringLiteral("RUN"));
    EXPECT_EQ(recorder->logs[0].type, 1);
    EXPECT_EQ(recorder->logs[0].message, QStringLiteral("hi"));
    EXPECT_TRUE(portal->isConnected());
}

// `answer` cannot be used here: its wait needs a connection that stays open. The frame sits
// between log messages so that "four" shows reading went on past it.
TEST_F(PortalFake, LastWordsOfARunnerThatEndsAreHeard)
{
    connect();
    // Written in one go just before the connection ends: more than the
    // reader takes in one pass. The frame's memory is gone with the runner.
    QByteArray words;
    for (char const* text : {"one", "two", "three"})
        words += SimMessageWriter(RunnerMessageType::Log).string(QStringLiteral("RUN")).int32(1).string(text).finish();
    // In the frame test an unreadable frame repeats the previous pixmap. Here no frame is reported
    // at all, and the exact text compared below leaves no room for a failure message either.
    words += SimMessageWriter(RunnerMessageType::Graphics)
                 .int16(64)
                 .int16(32)
                 .int64(0x1000)
                 .boolean(true)
                 .boolean(false)
                 .int16(0x815)
                 .int64(0x2000)
                 .int64(0)
                 .finish();
    words += SimMessageWriter(RunnerMessageType::Log).string(QStringLiteral("RUN")).int32(0).string("four").finish();
    runner.send(words);
    runner.close();
    ASSERT_TRUE(waitUntil([&] { return !portal->isConnected(); }));
    settle();
    QStringList heard;
    for (auto const& log : recorder->logs)
        heard << log.message;
    EXPECT_EQ(heard.join(QLatin1Char(' ')).toStdString(), "one two three four");
    EXPECT_TRUE(recorder->frames.isEmpty());
}

// Sends raw lengths at and beyond the limits. An accepted one must leave the runner running; a
// refused one must cost it its process, after which the stored state is sent to the next
// connection.
TEST_F(PortalFake, SizeRuleKillsRestartsAndReplays)
{
    struct Case
    {
        char const* name;
        quint32 length;
        char const* log; // null: accepted
    };
    QList<Case> const cases = {
        {"1 MiB", 1048576, nullptr},
        {"1 MiB + 1", 1048577, "Emulator process message too large, hard reset"},
        {"all ones", 0xFFFFFFFFu, "Emulator process message too large, hard reset"},
        {"zero", 0, "Empty message size received from emulator process, invalid format, hard reset"},
    };
    portal->setDataPath(QStringLiteral("/kept"));
    portal->setRestartPolicy({50, 400, 60000});
    connect();
    QList<int> delays;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 const pid = portal->runnerPid();
        ASSERT_GT(pid, 0);
        // The length goes high byte first and counts the four bytes of the type as well: for
        // 1048576, 1048572 zero bytes follow the type. For the refused lengths no body is sent,
        // because the length alone has to decide.
        QByteArray frame;
        frame.append(char(c.length >> 24))
            .append(char(c.length >> 16))
            .append(char(c.length >> 8))
            .append(char(c.length));
        frame.append(QByteArray("\0\0\0\x63", 4)); // type 99
        if (!c.log)
            frame.append(QByteArray(int(c.length) - 4, '\0'));
        runner.send(frame);
        if (!c.log) {
            // Handled only if the reader took exactly the announced number of bytes and stands at
            // the start of the next message.
            answer(SimMessageWriter(RunnerMessageType::Ping).finish());
            EXPECT_TRUE(portal->isConnected());
            EXPECT_EQ(portal->runnerPid(), pid);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return recorder->hasLog(QString::fromLatin1(c.log)); }));
        EXPECT_FALSE(portal->isConnected());
        // The runner is killed and a new one started, after a delay that
        // grows with each garbled stream (the designer did not ask for
        // these kills); the next connection receives the whole state again.
        ASSERT_TRUE(waitUntil([&] { return portal->runnerPid() > 0 && portal->runnerPid() != pid; }));
        EXPECT_TRUE(recorder->hasLog(QStringLiteral("killed")));
        delays += recorder->restartDelays();
        ASSERT_TRUE(runner.connectTo(portal->serverName()));
        ASSERT_TRUE(runner.waitForReplay());
        int const path = runner.find(P::DataPath);
        ASSERT_GE(path, 0);
        EXPECT_EQ(SimFieldReader(runner.messages[path].payload).string(), QStringLiteral("/kept"));
        // Two cases expect the same text, so a message left from the round before would end the
        // next round's wait too early.
        recorder->logs.clear();
    }
    // The delay starts at the policy's first value and doubles with each refused length. The
    // accepted case adds none.
    EXPECT_EQ(delays, (QList<int>{50, 100, 200}));
}

// The connection itself succeeds and is then dropped by the portal, so the test waits for the log
// entry and for the client to lose its link. The data path set afterwards shows that the refused
// client does not get later changes either.
TEST_F(PortalFake, ForeignLocalClientIsRefused)
{
    // Has to be set before `start`, as the portal can take a connection from then on.
    portal->acceptSelf = false; // the test's process is not the runner
    portal->start();
    ASSERT_TRUE(runner.connectTo(portal->serverName()));
    ASSERT_TRUE(waitUntil([&] { return recorder->hasLog(QStringLiteral("Refused a connection")); }));
    EXPECT_TRUE(waitUntil([&] { return !runner.isConnected(); }));
    EXPECT_FALSE(portal->isConnected());
    EXPECT_TRUE(runner.messages.isEmpty());
    portal->setDataPath(QStringLiteral("/x"));
    settle();
    EXPECT_TRUE(runner.messages.isEmpty());
}

} // namespace
