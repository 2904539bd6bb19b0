// The fake Micrelec Edipos printer on a pseudo-terminal.
#include "FakeMicrelec.h"

#include "support/PtyPeer.h"

FakeMicrelec::FakeMicrelec(int porta) : m_peer(std::make_unique<PtyPeer>())
{
    m_peer->bindToPort(porta);
    m_peer->setResponder([this](const QByteArray &b) {
        for (QByteArray &p : ricevi(b))
            m_uscita.push_back(std::move(p));
    });
}

FakeMicrelec::~FakeMicrelec() = default;

bool FakeMicrelec::valido() const { return m_peer->isValid(); }

void FakeMicrelec::turno()
{
    // A moment of real time lets the kernel carry the driver's last bytes
    // across; a line quiet for a while is only looked at, so that a long
    // time-out on the manual clock passes quickly.
    const size_t prima = linea.size();
    if (m_quieti < kTurniAttenti)
        m_peer->pollWaiting(1);
    else
        m_peer->poll();
    m_quieti = linea.size() != prima || !m_uscita.empty() ? 0 : m_quieti + 1;
    if (m_uscita.empty())
        return;
    const QByteArray p = m_uscita.front();
    m_uscita.pop_front();
    m_peer->write(p);
}

void FakeMicrelec::scriviSubito(const QByteArray &bytes) { m_peer->write(bytes); }

void OrologioMicrelec::wait(int ms, bool processEvents)
{
    if (allaAttesa)
        allaAttesa();
    if (m_fake)
        m_fake->turno();
    ManualClock::wait(ms, processEvents);
}
