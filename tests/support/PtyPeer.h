// The far end of a serial line for tests: a pseudo-terminal pair whose
// device side the program's Comm opens, while the test reads and writes the
// other side on the same thread. A fake printer answers either from the event
// loop (whenever the code under test lets events run) or from PeerClock,
// which also serves waits that do not yield.
#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QSocketNotifier;

class PtyPeer : public QObject
{
    Q_OBJECT
public:
    explicit PtyPeer(QObject *parent = nullptr);
    ~PtyPeer() override;

    bool isValid() const { return m_master >= 0; }
    // The device the program opens.
    QString devicePath() const { return m_slavePath; }
    // Maps Comm port number `port` to this device (the per-user setting).
    void bindToPort(int port) const;

    // Sends bytes to the program.
    void write(const QByteArray &bytes);
    // Everything the program sent that the test has not taken yet.
    QByteArray takeReceived();
    // Waits, on the program's clock and turning its event loop, until `n`
    // bytes were received or `timeoutMs` passed; takes and returns at most
    // `n` bytes (fewer on time-out).
    QByteArray waitForBytes(int n, int timeoutMs);

    // Called with every chunk the program sends, as soon as the peer sees it.
    // With a responder set, chunks go to it instead of the received buffer.
    void setResponder(std::function<void(const QByteArray &)> responder) { m_responder = std::move(responder); }
    // Reads what the program sent so far (without waiting).
    void poll();
    // As poll, but when nothing is there yet waits up to `realMs` real
    // milliseconds for the kernel to carry the program's bytes across.
    void pollWaiting(int realMs);

    // Line settings as the program left them on the device (a
    // pseudo-terminal keeps eight data bits and no parity whatever is set).
    int baudRate() const;
    int stopBits() const;

private:
    int m_master = -1;
    int m_slave = -1;   // kept open so the far end never sees a hang-up
    QString m_slavePath;
    QByteArray m_received;
    QSocketNotifier *m_notifier = nullptr;
    std::function<void(const QByteArray &)> m_responder;
    bool m_inPoll = false;
};

// A manual clock that lets the registered peers answer on every wait, also
// in the waits of a driver that does not let events run.
class PeerClock : public ManualClock
{
public:
    using ManualClock::ManualClock;
    void addPeer(PtyPeer *peer) { m_peers.push_back(peer); }
    void wait(int ms, bool processEvents = true) override;

private:
    std::vector<PtyPeer *> m_peers;
};
