// Turns termination signals into a Qt signal through a socket pair, the one
// thing a signal handler may safely do.
#include "platform/SessionEnd.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_fds[2] = {-1, -1};

void onSignal(int)
{
    char c = 1;
    ssize_t r = ::write(g_fds[0], &c, 1);
    (void)r;
}
} // namespace

SessionEnd::SessionEnd(QObject *parent) : QObject(parent)
{
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::readSignal);
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

SessionEnd::~SessionEnd()
{
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
}

void SessionEnd::readSignal()
{
    char c;
    ssize_t r = ::read(g_fds[1], &c, 1);
    (void)r;
    Q_EMIT endRequested();
}
