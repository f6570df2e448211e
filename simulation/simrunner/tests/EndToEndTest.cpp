// A compiled program draws through the emulated chip; its frames reach the
// test host in lockstep and the host reads their pixels out of the runner's
// memory.
#include "DrawProgram.h"
#include "RunnerFixture.h"

#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QElapsedTimer>

namespace {

class RunnerEndToEnd : public RunnerFixture
{
protected:
    // The values reach the program as macros, so they must be sent before the build that compiles
    // them. The colour is padded to six hex digits: 0x00FF00 becomes COLOR=0x00ff00.
    void buildDrawing(int width, int height, quint32 color, int divisor, QStringList more = {})
    {
        SimMessageWriter definitions(PortalMessageType::GlobalDefinitions);
        host->send(
            definitions
                .stringList(QStringList{QStringLiteral("WIDTH=%1").arg(width), QStringLiteral("HEIGHT=%1").arg(height),
                                QStringLiteral("COLOR=0x%1").arg(color, 6, 16, QLatin1Char('0')),
                                QStringLiteral("DIVISOR=%1").arg(divisor)}
                    + more)
                .finish());
        QString const path = writeFile(QStringLiteral("draw/main.c"), QByteArray(runnerHooksC) + drawProgram);
        ASSERT_EQ(buildFiles({path}), BuildSucceeded);
    }
};

TEST_F(RunnerEndToEnd, FramesArriveInLockstepWithTheirPixels)
{
    buildDrawing(320, 200, 0x2080C0, 5);
    host->sendPlain(PortalMessageType::Run);
    // Frames may arrive before the program has drawn, so the wait is for a changed frame whose
    // first pixel has the colour. The mask drops the top byte, which is not part of the
    // comparison.
    ASSERT_TRUE(host->waitUntil(
        [&] {
            for (auto const& f : host->frames)
                if (f.changed && !f.pixels.isEmpty() && (f.pixels[0] & 0xFFFFFF) == 0x2080C0)
                    return true;
            return false;
        },
        60000));
    // Ends up at the last matching frame. It points into host->frames, so it is used only before
    // the host handles further messages, which could append to the list and move its elements.
    TestHost::Frame const* drawn = nullptr;
    for (auto const& f : host->frames)
        if (f.changed && !f.pixels.isEmpty() && (f.pixels[0] & 0xFFFFFF) == 0x2080C0)
            drawn = &f;
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->width, 320);
    EXPECT_EQ(drawn->height, 200);
    EXPECT_EQ(drawn->mode, 0x815);
    EXPECT_TRUE(drawn->displayListRead);
    // Counts the wrong pixels instead of checking each one, so a bad frame gives one failure with
    // a number rather than up to 320 * 200 = 64000 of them.
    int off = 0;
    for (quint32 pixel : drawn->pixels)
        off += (pixel & 0xFFFFFF) != 0x2080C0;
    EXPECT_EQ(off, 0);

    // The program leaves its loop once it is told to stop and returns from main by itself; a
    // WATCHDOG entry or a termination would mean it had to be forced.
    host->sendPlain(PortalMessageType::Stop);
    drainJobs();
    EXPECT_FALSE(host->hasLog(QStringLiteral("WATCHDOG"), QString()));
    EXPECT_TRUE(terminations.isEmpty());
}

TEST_F(RunnerEndToEnd, StopReleasesAFrameTheHostNeverAnswers)
{
    buildDrawing(64, 32, 0x00FF00, 5);
    // Must come before Run, so that already the first frame goes unanswered.
    host->setAnswerFrames(false);
    host->sendPlain(PortalMessageType::Run);
    ASSERT_TRUE(host->waitUntil([&] { return !host->frames.isEmpty(); }, 60000));
    // The predicate is never true, so this is a plain pause. It gives an emulator that did not
    // wait the time to send a second frame, which the next check would catch.
    host->waitUntil([] { return false; }, 200);
    EXPECT_EQ(host->frames.size(), 1); // the emulator waits for frameOk
    QElapsedTimer timer;
    timer.start();
    host->sendPlain(PortalMessageType::Stop);
    drainJobs();
    EXPECT_FALSE(host->hasLog(QStringLiteral("WATCHDOG"), QString()));
    // No thread is left once the stop job is done, although the frame it was waiting on was never
    // answered.
    EXPECT_EQ(runner->mainThread, nullptr);
    EXPECT_TRUE(terminations.isEmpty());
}

TEST_F(RunnerEndToEnd, DesignersTouchIsAppliedAfterEachFrame)
{
    // WATCH_TOUCH compiles in the part of the loop that compares the touch register with its last
    // value and logs each change.
    buildDrawing(200, 100, 0x808080, 5, {QStringLiteral("WATCH_TOUCH")});
    host->sendPlain(PortalMessageType::Run);
    ASSERT_TRUE(waitForRunLog(QStringLiteral("drawing")));
    SimMessageWriter set(PortalMessageType::TouchSetXY);
    host->send(set.int32(0).int32(10).int32(20).int32(500).finish());
    // The register holds x in its upper half and y in its lower: 10 is 000a and 20 is 0014.
    EXPECT_TRUE(waitForRunLog(QStringLiteral("touch 000a0014")));
    // The search below starts here, so the line logged for the set touch cannot pass for the one
    // that the reset causes.
    int const before = host->logs().size();
    SimMessageWriter reset(PortalMessageType::TouchResetXY);
    host->send(reset.int32(0).finish());
    EXPECT_TRUE(host->waitUntil([&] {
        auto const logs = host->logs();
        for (int i = before; i < logs.size(); ++i)
            if (logs[i].text.startsWith(QStringLiteral("touch ")))
                return true;
        return false;
    }));
    host->sendPlain(PortalMessageType::Stop);
    drainJobs();
}

TEST_F(RunnerEndToEnd, DisplayListMistakeIsLoggedOncePerFrameAndNeverBlocksAStop)
{
    // A RETURN without a CALL: the mistake stands on every line of every
    // frame. The emulator counts it within a frame; lines that still come
    // twice in one frame the runner counts itself.
    buildDrawing(64, 100, 0x0000FF, 5, {QStringLiteral("EXTRA=0x24000000")});
    host->sendPlain(PortalMessageType::Run);
    QString const mistake = QStringLiteral("Invalid RETURN() in display list");
    // Waits until repeats are being summed up, in either of the two wordings, so that the stop
    // arrives while the mistake keeps coming.
    ASSERT_TRUE(host->waitUntil(
        [&] {
            for (auto const& log : host->logs())
                if (log.text.startsWith(mistake)
                    && (log.text.contains(QStringLiteral("(repeated"))
                        || log.text.contains(QStringLiteral("times in this frame)"))))
                    return true;
            return false;
        },
        60000));
    host->sendPlain(PortalMessageType::Stop);
    drainJobs();
    // Counts only lines equal to the bare text; those with a repeat count appended start the same
    // but do not match.
    int single = 0;
    for (auto const& log : host->logs())
        single += log.text == mistake;
    // At most one plain line per frame handed over (and the one in flight).
    EXPECT_LE(single, host->frames.size() + 2);
    EXPECT_FALSE(host->hasLog(QStringLiteral("WATCHDOG"), QString()));
    EXPECT_TRUE(terminations.isEmpty());
}

} // namespace
