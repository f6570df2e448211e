/*
 * Carries a signal from the handler to the event loop through a socket pair: the handler writes a
 * byte to one end, and a notifier on the other drains it and emits requested(). The descriptors
 * are global because a signal handler gets no object. They also mark the watch as taken, so a
 * second instance only warns and leaves the first one's handlers alone.
 */
#include "TerminationRequest.h"

#include <QDebug>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the handler (only async-signal-safe calls there), read by the
// notifier on the main thread.
int wakeFds[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    if (wakeFds[0] >= 0)
        (void)!::write(wakeFds[0], &byte, 1);
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

TerminationRequest::TerminationRequest(QObject* parent)
    : QObject(parent)
{
    if (wakeFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0) {
        qWarning() << "Termination signals are not watched";
        return;
    }
    // With a full buffer the write fails instead of blocking the handler; the bytes already
    // waiting still wake the notifier.
    fcntl(wakeFds[0], F_SETFL, O_NONBLOCK);
    fcntl(wakeFds[1], F_SETFL, O_NONBLOCK);
    m_Notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
    connect(m_Notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Empties the socket, so signals that arrived close together give one requested().
        while (::read(wakeFds[1], buffer, sizeof buffer) > 0) { }
        qInfo() << "Termination requested, closing";
        emit requested();
    });
    setHandler(onTerminationSignal);
}

TerminationRequest::~TerminationRequest()
{
    if (!m_Notifier)
        return;
    // The handler goes first, so later signals find no closed descriptor.
    setHandler(SIG_DFL);
    delete m_Notifier;
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}
