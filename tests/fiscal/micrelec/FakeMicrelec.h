// A fake Micrelec Edipos printer. The protocol core takes what the driver
// sends (CAN, ENQ, frames, ACK) and gives back what the printer writes, as
// pieces, one piece per write: a test adapter on a pseudo-terminal writes a
// piece on each wait of a manual clock, the benchmark's at line speed.
//
//   FakeMicrelec f(kPorta);  OrologioMicrelec clock(&f);  setAppClock(&clock);
//   f.enq = {QByteArray(1, '\x15')};          // answers to the next ENQs (default ACK)
//   f.mosse = {MossaMicrelec::Errore("05")};  // moves for the next frames
//   f.risposta = [](const QByteArray &pacchetto) { ... };  // after the queue
//   f.pacchetti / frame / linea                // what the driver sent
//
// A frame whose checksum is wrong gets a NAK and is counted in frameErrati.
#pragma once

#include "NucleoMicrelec.h"
#include "platform/Clock.h"

#include <memory>

class PtyPeer;

class FakeMicrelec : public NucleoMicrelec
{
public:
    explicit FakeMicrelec(int porta);
    ~FakeMicrelec();
    bool valido() const;
    // Reads what the driver sent and writes one piece.
    void turno();
    // Writes at once (stale bytes on the line).
    void scriviSubito(const QByteArray &bytes);
    // Pieces still to be written.
    size_t inUscita() const { return m_uscita.size(); }

private:
    static constexpr int kTurniAttenti = 20;
    std::unique_ptr<PtyPeer> m_peer;
    std::deque<QByteArray> m_uscita;
    int m_quieti = 0;   // turns in a row with nothing read or to write
};

// A manual clock on whose every wait the fake takes a turn.
class OrologioMicrelec : public ManualClock
{
public:
    explicit OrologioMicrelec(FakeMicrelec *fake) : ManualClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0))), m_fake(fake) {}
    void wait(int ms, bool processEvents = true) override;
    // Called on every wait before the fake's turn (a second command...).
    std::function<void()> allaAttesa;

private:
    FakeMicrelec *m_fake;
};
