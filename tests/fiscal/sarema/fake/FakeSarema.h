// A fake key-sequence printer: it takes the host's bytes one by one, gathers
// them into command lines (each ended by CR LF) and holds the host back the
// way the printer does, with a busy byte (CR or XOFF) and a ready byte (VT or
// XON). It never answers with data.
//
// The core (FakeSarema) only turns bytes in into pieces out; FakeSaremaPty
// puts it on a pseudo-terminal for the tests (one piece written per turn of
// the test clock), and the standalone program drives it from a timer.
#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <QList>
#include <deque>
#include <functional>
#include <memory>

class PtyPeer;

class FakeSarema
{
public:
    virtual ~FakeSarema();

    // Lines taken, without their CR LF, in order.
    QList<QByteArray> righe;
    // Every byte the host sent.
    QByteArray grezzo;
    // Bytes of a line not ended yet.
    QByteArray inCorso;
    // Bytes that came while the fake was signalling busy.
    int byteMentreOccupata = 0;

    // After every line: the busy byte, then the ready byte that many turns
    // later (0: the printer says nothing).
    int turniOccupata = 0;
    char segnaleOccupata = 0x13;   // XOFF; CR works as well
    char segnalePronta = 0x11;     // XON; VT works as well

    bool occupata() const { return m_occupata; }
    // Busy for good: no ready signal will come.
    bool trattiene() const { return m_occupata && m_conto == 0 && m_uscita.empty(); }
    // Busy now, ready again `turni` turns later (never when 0).
    void occupaPer(int turni);
    // Bytes from the host.
    void ricevi(const QByteArray &bytes);
    // The next piece to write this turn, and whether there was one.
    bool prossimo(QByteArray &pezzo);

private:
    std::deque<QByteArray> m_uscita;
    int m_conto = 0;   // turns until the ready byte; 0: none pending
    bool m_occupata = false;
};

class FakeSaremaPty : public FakeSarema
{
public:
    // Binds Comm port number `porta` to the fake's device.
    explicit FakeSaremaPty(int porta);
    ~FakeSaremaPty() override;
    bool valido() const;
    // Reads what the host sent and writes one waiting piece. While the
    // printer holds the line for good it does not wait for the host's bytes,
    // so a long hold on the test clock passes quickly.
    void turno();
    // Takes whatever the host's bytes still on their way.
    void raccogli();
    void scriviSubito(const QByteArray &b);

private:
    std::unique_ptr<PtyPeer> m_peer;
};

// A manual clock on whose every turn of the event loop the fake takes a
// turn; `primaDiCedere` runs first (a user clicking meanwhile).
class OrologioSarema : public ManualClock
{
public:
    using ManualClock::ManualClock;
    FakeSaremaPty *fake = nullptr;
    std::function<void()> primaDiCedere;
    void processPending() override;
};
