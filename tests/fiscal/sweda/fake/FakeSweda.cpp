// The fake Sweda printer on a pseudo-terminal.
#include "FakeSweda.h"

#include "platform/Comm.h"
#include "tests/support/CoppiaPty.h"

#include <QElapsedTimer>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Real milliseconds a turn may wait for the driver's bytes to cross the
// pseudo-terminal, for a few turns after the last traffic only.
constexpr int kAttesaRealeMs = 1;
constexpr int kTurniConAttesa = 20;
constexpr int kConsegnaMaxMs = 200;
} // namespace

FakeSweda::FakeSweda(int porta)
{
    // The device side is kept open (never read): the line stays up between
    // the driver's opens, and it tells how much of the fake's answer the
    // driver can read.
    const CoppiaPty pty = ApriCoppiaPty();
    m_master = pty.master;
    m_slave = pty.slave;
    m_percorso = pty.percorso;
    if (m_master < 0)
        return;
    Comm::SetDevicePath(porta, m_percorso);
}

FakeSweda::~FakeSweda()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void FakeSweda::scrivi(const QByteArray &b)
{
    if (m_master < 0 || b.isEmpty())
        return;
    int prima = 0;
    ::ioctl(m_slave, FIONREAD, &prima);
    if (::write(m_master, b.constData(), size_t(b.size())) != b.size() || LettoreInAltroProcesso())
        return;
    // Until the bytes wait on the driver's side, so that what the driver
    // reads never depends on how fast the kernel carries them.
    QElapsedTimer t;
    t.start();
    for (int ora = 0; t.elapsed() < kConsegnaMaxMs; ::usleep(100)) {
        if (::ioctl(m_slave, FIONREAD, &ora) == 0 && ora >= prima + b.size())
            break;
    }
}

void FakeSweda::scriviSubito(const QByteArray &b) { scrivi(b); }

std::vector<QByteArray> FakeSweda::prendi()
{
    std::vector<QByteArray> r;
    r.swap(righe);
    arrivi.clear();
    return r;
}

void FakeSweda::turno(const QDateTime &adesso)
{
    if (m_master < 0)
        return;
    char buf[512];
    bool letto = false;
    for (;;) {
        ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0 && !letto && m_turniVuoti < kTurniConAttesa) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, kAttesaRealeMs) > 0)
                n = ::read(m_master, buf, sizeof buf);
        }
        if (n <= 0)
            break;
        letto = true;
        inCorso.append(buf, int(n));
    }
    m_turniVuoti = letto ? 0 : m_turniVuoti + 1;
    for (qsizetype cr; (cr = inCorso.indexOf('\r')) >= 0;) {
        const QByteArray riga = inCorso.left(cr);
        inCorso.remove(0, cr + 1);
        righe.push_back(riga);
        arrivi.push_back(adesso);
        Risposta r;
        if (!m_coda.empty()) {
            r = m_coda.front();
            m_coda.pop_front();
        } else if (risposta) {
            r = risposta(riga);
        } else {
            r = Risposta::Eot();
        }
        QDateTime quando = adesso.addMSecs(r.ritardoMs);
        for (const QByteArray &p : r.pezzi) {
            m_uscita.push_back({p, quando});
            quando = quando.addMSecs(1);
        }
    }
    if (!m_uscita.empty() && m_uscita.front().quando <= adesso) {
        scrivi(m_uscita.front().dati);
        m_uscita.pop_front();
        m_turniVuoti = 0;
    }
}

void OrologioSweda::wait(int ms, bool processEvents)
{
    if (!processEvents) {
        ++atteseBloccanti;
        msBloccanti += ms;
    }
    for (FakeSweda *f : m_fake)
        f->turno(now());
    ManualClock::wait(ms, processEvents);
}
