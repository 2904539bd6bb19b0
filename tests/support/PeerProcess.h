// A second program for the crash tests: started from the build, frozen at
// the moment a condition on the files holds, as if it had crashed right
// there, and then killed for real or let go on.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Starts `program` with the test's environment and the offscreen platform.
    bool start(const QString &program, const QStringList &args);
    qint64 pid() const { return m_process.processId(); }

    // Looks at `condizione` while the peer runs, and stops the peer
    // (SIGSTOP) as soon as it holds; the condition is looked at again once
    // the peer stands still, so that it holds for what the peer left. False
    // when the peer ended or `maxMs` went by first.
    bool congelaQuando(const std::function<bool()> &condizione, int maxMs = 20000);
    void riprendi();
    // SIGKILL, and waits for the end.
    void uccidi();

    QProcess &process() { return m_process; }

private:
    bool fermo() const;
    QProcess m_process;
};
