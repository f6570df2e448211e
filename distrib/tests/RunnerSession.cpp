/*
 * Starts the runner as a child process and plays the designer's part over a local connection:
 * requests go out as messages, frames and logs come back through the host. start() has to succeed
 * before the other calls can reach a runner. The frame waits share the host's frame list and empty
 * it as they look, so a picture one call has passed over is gone for the next.
 */
#include "RunnerSession.h"

#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QProcessEnvironment>

namespace {

// A frame the runner sent, without the pixels' alpha.
Frame frameOf(TestHost::Frame const& sent)
{
    Frame f;
    f.width = sent.width;
    f.height = sent.height;
    f.pixels.reserve(size_t(sent.pixels.size()));
    // Keeps only the low 24 bits, so that 0xFF2070D0 compares equal to a colour written as
    // 0x2070D0.
    for (quint32 pixel : sent.pixels)
        f.pixels.push_back(pixel & 0xFFFFFF);
    return f;
}

} // namespace

RunnerSession::~RunnerSession()
{
    // Closed first, so that a runner that ends with its connection can do so by itself; one still
    // running after ten seconds is killed.
    host.closeConnection();
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

bool RunnerSession::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KRO30_TINYCC"), QStringLiteral(SIMRUNNER_TINYCC_DIR));
    // No sound card here: the emulator would say so in the log.
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(SIMRUNNER_PROGRAM), {host.serverName()});
    if (!process.waitForStarted(30000))
        return false;
    host.setRunnerPid(process.processId());
    return host.waitConnected(30000) && host.waitForType(RunnerMessageType::EmulatorVersion);
}

int RunnerSession::build(QStringList const& files)
{
    for (QString const& path : files)
        host.send(SimMessageWriter(PortalMessageType::UpdateFile).string(path).finish());
    // Noted before Build goes out, so that the wait covers what arrives from then on and not the
    // messages of an earlier build.
    int const from = host.messages.size();
    host.sendPlain(PortalMessageType::Build);
    return host.waitForBuildEnd(from, 120000);
}

Frame RunnerSession::frameWhere(std::function<bool(Frame const&)> const& condition, int milliseconds)
{
    Frame found;
    // Drops pictures from before the call, which might satisfy the condition by showing an older
    // state.
    host.frames.clear();
    host.waitUntil(
        [&] {
            for (TestHost::Frame const& t : qAsConst(host.frames)) {
                if (!t.changed || t.pixels.isEmpty())
                    continue;
                Frame const f = frameOf(t);
                if (condition(f)) {
                    found = f;
                    return true;
                }
            }
            host.frames.clear();
            return false;
        },
        milliseconds);
    return found;
}

Frame RunnerSession::settle(Frame const& before, int count)
{
    Frame latest = before;
    int const until = host.framesSeen() + count;
    host.frames.clear();
    host.waitUntil(
        [&] {
            for (TestHost::Frame const& t : qAsConst(host.frames)) {
                if (!t.changed || t.pixels.isEmpty())
                    continue;
                latest = frameOf(t);
            }
            host.frames.clear();
            return host.framesSeen() >= until;
        },
        60000);
    // Also reached when the 60 seconds run out first: the result is then the last changed picture
    // so far.
    return latest;
}

void RunnerSession::touch(int x, int y)
{
    host.send(SimMessageWriter(PortalMessageType::TouchSetXY).int32(0).int32(x).int32(y).int32(1000).finish());
}

void RunnerSession::release()
{
    host.send(SimMessageWriter(PortalMessageType::TouchResetXY).int32(0).finish());
}

QStringList RunnerSession::errors() const
{
    QStringList result;
    for (TestHost::Log const& log : host.logs())
        if (log.type != SimLogType::Message)
            result << log.source + QStringLiteral(": ") + log.text;
    return result;
}
