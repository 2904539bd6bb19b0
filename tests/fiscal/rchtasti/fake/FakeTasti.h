// A fake RCH key-code register: it takes the host's command frames, polls,
// ACKs, parameter frames and EOTs, checks their layout and XOR bytes, and
// answers as the register does (ACK to a command, the ten-byte status to a
// poll, EOT after the host's ACK of the status, ACK to a parameter frame).
// The connection-test command "000" is answered with the status at once.
//
// The core (FakeTasti) only turns bytes in into pieces out; FakeTastiPty
// puts it on a pseudo-terminal for the tests (one piece written per turn of
// the test clock), and a benchmark can drive the core from its own thread.
//
// Scripting: each queue below, while not empty, replaces the register's
// normal reply of that step with its first entry (an empty entry is
// silence); `stati` gives the status letters of the next polls ('A' once it
// is empty).
#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class PtyPeer;

class FakeTasti
{
public:
    virtual ~FakeTasti();

    // The status reply with letter `s`.
    static QByteArray FrameStato(char s);
    // "u1202 1053" for "u12021053": a key sequence made readable (other data unchanged).
    static QString Leggibile(const QByteArray &dati);

    std::deque<QByteArray> risposteComando;
    std::deque<QByteArray> risposteSondaggio;
    std::deque<QByteArray> risposteFineStato;
    std::deque<QByteArray> risposteParametri;
    std::deque<QByteArray> risposteVerifica;
    std::deque<char> stati;

    // Commands taken (well-formed frames), in order, and the data of every
    // well-formed parameter frame.
    QStringList comandi;
    std::vector<QByteArray> parametri;
    int sondaggi = 0;
    int ackRicevuti = 0;
    int eotRicevuti = 0;
    int frameErrati = 0;
    // Every byte the host sent.
    QByteArray grezzo;
    // The host's traffic by step: "CMD 100", "ENQ", "ACK", "PAR u1201...", "EOT".
    QStringList passi;

    // Readable parameter data, in order.
    QStringList Sequenze() const;

    // Bytes from the host.
    void ricevi(const QByteArray &bytes);
    // The next piece to write, and whether there was one.
    bool prossimo(QByteArray &pezzo);
    bool inUscita() const { return !m_uscita.empty(); }

private:
    void rispondi(std::deque<QByteArray> &coda, const QByteArray &normale);
    QByteArray m_in;
    std::deque<QByteArray> m_uscita;
    bool m_attesaEot = false;
};

class FakeTastiPty : public FakeTasti
{
public:
    // Binds Comm port number `porta` to the fake's device.
    explicit FakeTastiPty(int porta);
    ~FakeTastiPty() override;
    bool valido() const;
    // Reads what the host sent and writes one waiting piece.
    void turno();
    void scriviSubito(const QByteArray &b);

private:
    std::unique_ptr<PtyPeer> m_peer;
};

// A manual clock on whose every wait the fake takes a turn; `primaDiAttendere`
// runs before each wait (a user clicking meanwhile).
class OrologioTasti : public ManualClock
{
public:
    using ManualClock::ManualClock;
    FakeTastiPty *fake = nullptr;
    std::function<void()> primaDiAttendere;
    void wait(int ms, bool processEvents = true) override;
};
