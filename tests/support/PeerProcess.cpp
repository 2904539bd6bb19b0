// Freezing and killing a peer process through signals; polled through
// /proc, so the test never sleeps.
#include "support/PeerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <signal.h>

// Drives one child process through POSIX signals: start launches it, congelaQuando polls a
// condition and leaves the child stopped once it holds, and riprendi or uccidi then settles how it
// goes on. The destructor kills a child that still exists, a stopped one too, since SIGKILL needs
// no SIGCONT first.
PeerProcess::~PeerProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        uccidi();
}

bool PeerProcess::start(const QString &program, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, args);
    return m_process.waitForStarted(10000);
}

// State letter of /proc/<pid>/stat: 'T' once SIGSTOP has taken effect.
bool PeerProcess::fermo() const
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid()));
    if (!f.open(QIODevice::ReadOnly))
        return true;   // gone: it certainly does nothing more
    const QByteArray stat = f.readAll();
    const qsizetype fine = stat.lastIndexOf(')');
    // The command name stands in parentheses and may contain ')' itself, hence the search from the
    // end. The state letter is two characters further: in "42 (a)b) T 1" fine is 7 and index 9
    // holds T. A zombie (Z) or a cut line counts as stopped too, so the wait in congelaQuando
    // ends.
    return fine < 0 || fine + 2 >= stat.size() || stat.at(fine + 2) == 'T' || stat.at(fine + 2) == 'Z';
}

bool PeerProcess::congelaQuando(const std::function<bool()> &condizione, int maxMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < maxMs) {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        if (!condizione()) {
            QThread::yieldCurrentThread();
            continue;
        }
        ::kill(pid_t(pid()), SIGSTOP);
        while (!fermo())
            QThread::yieldCurrentThread();
        if (condizione())
            return true;
        ::kill(pid_t(pid()), SIGCONT);
    }
    return false;
}

void PeerProcess::riprendi()
{
    ::kill(pid_t(pid()), SIGCONT);
}

void PeerProcess::uccidi()
{
    ::kill(pid_t(pid()), SIGKILL);
    m_process.waitForFinished(10000);
}
