// The fake key-sequence printer.
#include "FakeSarema.h"

#include "support/PtyPeer.h"

FakeSarema::~FakeSarema() = default;

// Bytes may come in any split: an unfinished line waits in inCorso for the next call. The bytes of
// the line that makes the printer busy are not counted as sent while busy.
void FakeSarema::ricevi(const QByteArray &bytes)
{
    for (char c : bytes) {
        grezzo.append(c);
        if (m_occupata)
            ++byteMentreOccupata;
        inCorso.append(c);
        if (!inCorso.endsWith("\r\n"))
            continue;
        inCorso.chop(2);
        righe << inCorso;
        inCorso.clear();
        if (turniOccupata > 0) {
            m_occupata = true;
            m_conto = turniOccupata;
            m_uscita.push_back(QByteArray(1, segnaleOccupata));
        }
    }
}

// With 0 turns the printer stays busy for good, as prossimo() counts down only from a positive
// number.
void FakeSarema::occupaPer(int turni)
{
    m_occupata = true;
    m_conto = turni;
    m_uscita.push_back(QByteArray(1, segnaleOccupata));
}

// The count starts once the busy byte has left: after occupaPer(60) on an empty queue, turn 1
// sends it and turn 61 the ready byte.
bool FakeSarema::prossimo(QByteArray &pezzo)
{
    if (m_uscita.empty() && m_conto > 0 && --m_conto == 0) {
        m_occupata = false;
        m_uscita.push_back(QByteArray(1, segnalePronta));
    }
    if (m_uscita.empty())
        return false;
    pezzo = m_uscita.front();
    m_uscita.pop_front();
    return true;
}

FakeSaremaPty::FakeSaremaPty(int porta) : m_peer(std::make_unique<PtyPeer>())
{
    m_peer->bindToPort(porta);
    m_peer->setResponder([this](const QByteArray &b) { ricevi(b); });
}

FakeSaremaPty::~FakeSaremaPty() = default;

bool FakeSaremaPty::valido() const { return m_peer->isValid(); }

void FakeSaremaPty::turno()
{
    if (trattiene())
        m_peer->poll();
    else
        m_peer->pollWaiting(1);
    QByteArray pezzo;
    if (prossimo(pezzo))
        m_peer->write(pezzo);
}

// Only reads: no signal is sent and the busy count stands still.
void FakeSaremaPty::raccogli()
{
    for (int i = 0; i < 10; ++i)
        m_peer->pollWaiting(2);
}

void FakeSaremaPty::scriviSubito(const QByteArray &b) { m_peer->write(b); }

void OrologioSarema::processPending()
{
    // Runs first, so a test can act in the middle of a driver's wait.
    if (primaDiCedere)
        primaDiCedere();
    if (fake)
        fake->turno();
    ManualClock::processPending();
}
