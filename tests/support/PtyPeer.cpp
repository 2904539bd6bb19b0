// Pseudo-terminal peer and the clock that serves it.
#include "support/PtyPeer.h"

#include "platform/Comm.h"
#include "support/CoppiaPty.h"

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer(QObject *parent) : QObject(parent)
{
    const CoppiaPty pty = ApriCoppiaPty();
    m_master = pty.master;
    m_slave = pty.slave;
    m_slavePath = pty.percorso;
    if (m_master < 0)
        return;
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyPeer::poll);
}

PtyPeer::~PtyPeer()
{
    delete m_notifier;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PtyPeer::bindToPort(int port) const
{
    Comm::SetDevicePath(port, m_slavePath);
}

namespace {
int waitingOn(int fd)
{
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}
} // namespace

void PtyPeer::write(const QByteArray &bytes)
{
    const int before = m_slave >= 0 ? waitingOn(m_slave) : 0;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
    // The kernel hands the bytes to the device side a moment later: wait for
    // them there, so that the program's next read (which may not wait at
    // all) finds them. Nothing else runs on this thread meanwhile.
    if (m_slave >= 0 && !LettoreInAltroProcesso()) {
        for (int i = 0; i < 1000 && waitingOn(m_slave) < before + int(bytes.size()); ++i) {
            pollfd p{m_slave, POLLIN, 0};
            ::poll(&p, 1, 1);
        }
    }
}

void PtyPeer::poll()
{
    if (m_inPoll || m_master < 0)
        return;
    m_inPoll = true;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        const QByteArray chunk(buf, int(n));
        if (m_responder)
            m_responder(chunk);
        else
            m_received.append(chunk);
    }
    m_inPoll = false;
}

void PtyPeer::pollWaiting(int realMs)
{
    if (m_master < 0)
        return;
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, realMs) > 0)
        poll();
}

QByteArray PtyPeer::takeReceived()
{
    poll();
    QByteArray out = m_received;
    m_received.clear();
    return out;
}

QByteArray PtyPeer::waitForBytes(int n, int timeoutMs)
{
    const QDateTime deadline = appClock().now().addMSecs(timeoutMs);
    // At most about 200 turns, so that a long time-out on a manual clock
    // still ends at once in real time.
    const int step = timeoutMs / 200 > 1 ? timeoutMs / 200 : 1;
    for (;;) {
        poll();
        if (m_received.size() >= n || appClock().now() >= deadline)
            break;
        pollWaiting(1);
        appClock().wait(step, true);
    }
    const QByteArray out = m_received.left(n);
    m_received.remove(0, out.size());
    return out;
}

namespace {
speed_t speedOf(int fd)
{
    termios t;
    return ::tcgetattr(fd, &t) == 0 ? ::cfgetospeed(&t) : B0;
}
} // namespace

int PtyPeer::baudRate() const
{
    switch (speedOf(m_slave)) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

int PtyPeer::stopBits() const
{
    termios t;
    return ::tcgetattr(m_slave, &t) == 0 && (t.c_cflag & CSTOPB) ? 2 : 1;
}

void PeerClock::wait(int ms, bool processEvents)
{
    // A driver's wait is short in real time but must still give the kernel
    // the moment it needs to hand its last frame to the peer.
    for (PtyPeer *p : m_peers)
        p->pollWaiting(ms > 0 ? 1 : 0);
    ManualClock::wait(ms, processEvents);
}
