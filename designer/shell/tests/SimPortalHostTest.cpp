// The adapter between the shell and the host link: requests reach the host
// link, its signals reach the shell with the shell's types.
#include <SimPortal.h>
#include <SimPortalHost.h>

#include <gtest/gtest.h>

#include <QPointer>
#include <QPixmap>

#include <limits>

namespace {

// Notes each request instead of carrying it out, so no runner is involved. One shared list keeps
// the order across the different calls as well as their number.
class RecordingPortal : public SimPortal
{
public:
    QStringList calls;
    void hardReset() override { calls << "hardReset"; }
    void softReset() override { calls << "softReset"; }
    void forceBuild() override { calls << "forceBuild"; }
    void stopAndEmpty() override { calls << "stopAndEmpty"; }
};

TEST(SimPortalHostTest, RequestsReachTheHostLink)
{
    // Not deleted here: the host becomes its parent, as checked below, and takes it along when it
    // leaves the scope.
    auto* portal = new RecordingPortal;
    SimPortalHost host(nullptr, portal);
    EXPECT_EQ(host.portal(), portal);
    EXPECT_EQ(portal->parent(), &host) << "the host link goes with the adapter";

    // The requests are made one after the other and compared as a whole list, so a request passed
    // to the wrong method, passed twice or dropped shows up.
    host.softReset();
    host.hardReset();
    host.forceBuild();
    host.stopAndEmpty();
    EXPECT_EQ(portal->calls, QStringList({"softReset", "hardReset", "forceBuild", "stopAndEmpty"}));

    // Without a runner nothing is connected; the source hand-over is kept
    // for when one connects.
    EXPECT_FALSE(host.isConnected());
    // Neither call has a result to compare here; the test goes through them with nothing connected
    // and then carries on with the same host.
    host.updateSourceFiles({"/p/a.c"}, {});
    host.setDataPath("/p/Build/Default/Data");

    host.setProjectDefinitions({"VX_DISP_WIDTH=320", "VX_DISP_HEIGHT=200"});
    EXPECT_EQ(portal->getProjectDefinitions(), QStringList({"VX_DISP_WIDTH=320", "VX_DISP_HEIGHT=200"}));
}

TEST(SimPortalHostTest, SignalsReachTheShell)
{
    auto* portal = new RecordingPortal;
    // Held as the base class, because the shell connects to the signals of SimulationHost and the
    // test has to listen to the same ones.
    SimulationHost* host = new SimPortalHost(nullptr, portal);
    // Turns null by itself when the portal is destroyed, which lets the last check look at it
    // without touching a dead object.
    QPointer<SimPortal> watch(portal);

    // Every signal the shell sees, as text.
    QStringList seen;
    const quint32* words = nullptr;
    // The connections name no receiver object, so each lambda runs directly inside the emission.
    // They capture the locals by reference, which holds because the host is deleted before those
    // locals go out of scope.
    QObject::connect(host, &SimulationHost::log, [&](const QString& s, ErrorType t, const QString& m) {
        seen << QString("log %1 %2 %3").arg(s).arg(int(t)).arg(m);
    });
    QObject::connect(host, &SimulationHost::beginLog, [&](const QString& s) { seen << "begin " + s; });
    QObject::connect(host, &SimulationHost::endLog, [&](const QString& s) { seen << "end " + s; });
    QObject::connect(host, &SimulationHost::clearLog, [&](const QString& s) { seen << "clear " + s; });
    QObject::connect(host, &SimulationHost::buildStatus, [&](uint v) { seen << QString("status %1").arg(v); });
    QObject::connect(
        host, &SimulationHost::buildProgress, [&](int a, int b) { seen << QString("progress %1 %2").arg(a).arg(b); });
    QObject::connect(
        host, &SimulationHost::gpuAllocTotals, [&](int a, int b) { seen << QString("ram %1 %2").arg(a).arg(b); });
    QObject::connect(
        host, &SimulationHost::handleTotals, [&](int a, int b) { seen << QString("handles %1 %2").arg(a).arg(b); });
    QObject::connect(host, &SimulationHost::stdOut, [&](const QString& s) { seen << "out " + s; });
    QObject::connect(host, &SimulationHost::emulatorVersion, [&](const QString& s) { seen << "version " + s; });
    // The two flags are written as 1 or 0, so a width of 2 with true and false reads "frame 2 1 0"
    // and swapped flags would be noticed.
    QObject::connect(host, &SimulationHost::graphics, [&](const QPixmap& p, bool changed, bool swapped) {
        seen << QString("frame %1 %2 %3").arg(p.width()).arg(changed).arg(swapped);
    });
    QObject::connect(host, &SimulationHost::displayList, [&](quint16 mode, const quint32* list) {
        seen << QString("list %1").arg(mode);
        words = list; // valid during the emission only: must arrive directly
    });

    emit portal->log("BUILD", ErrorTypeWarning, "<p>careful</p>");
    emit portal->beginLog("BUILD");
    emit portal->endLog("BUILD");
    emit portal->clearLog("LINKER");
    emit portal->buildStatus(2);
    emit portal->buildProgress(3, 7);
    // Counts beyond int stay at int's maximum instead of turning negative.
    emit portal->gpuAllocTotals(0x80000000u, 0xFFFFFFFFu);
    emit portal->handleTotals(5, 64);
    emit portal->stdOut("hello");
    emit portal->emulatorVersion("Emulator v1");
    emit portal->graphics(QPixmap(2, 2), true, false);
    // Lives on the stack until the end of the test, so its address stays valid for the comparison
    // after the emission.
    const quint32 list[2048] = {};
    emit portal->displayList(3, list);

    // The order is that of the emissions. 0x80000000 is 2147483648, one above the largest int, and
    // a plain conversion would give a negative number; both counts are therefore expected as
    // 2147483647. The error type is formatted from the enumerator, so its number may change
    // without breaking the test.
    EXPECT_EQ(seen,
        QStringList({QString("log BUILD %1 <p>careful</p>").arg(int(ErrorTypeWarning)), "begin BUILD", "end BUILD",
            "clear LINKER", "status 2", "progress 3 7", "ram 2147483647 2147483647", "handles 5 64", "out hello",
            "version Emulator v1", "frame 2 1 0", "list 3"}));
    // Compares addresses, not contents: the very array that was emitted has to arrive, not a copy
    // of it.
    EXPECT_EQ(words, list);

    delete host;
    EXPECT_TRUE(watch.isNull()) << "deleting the host deletes the host link (and so ends its runner)";
}

} // namespace
