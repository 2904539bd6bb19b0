// A fake printer of the polled "*S" protocol on a pseudo-terminal pair (the
// driver's Comm opens the device side). Every ENQ it receives is answered
// with a poll frame (0x01, 0x30, the message number, the status letter,
// EOT); every answer frame of the host is checked (0x03, 38 + length, the
// number of the poll it answers, the two check characters, EOT) and its
// command kept.
//
//   OrologioSondaggi clock;  FakeSondaggi printer(5);  clock.aggiungi(&printer);
//   setAppClock(&clock);
//   printer.lettere = {'A', 'R'};    // status letters of the next polls
//   printer.muto = true;             // ENQ goes unanswered
//   printer.accoda({piece, piece});  // raw pieces, one per turn of the clock
//   ... drive the driver ...
//   printer.comandi / printer.vuoti / printer.frameErrati
#pragma once

#include "platform/Clock.h"
#include "support/PtyPeer.h"

#include <QByteArray>
#include <QStringList>
#include <deque>
#include <vector>

class FakeSondaggi
{
public:
    // Binds Comm port number `porta` to the fake's device.
    explicit FakeSondaggi(int porta);
    bool valido() const { return m_peer.isValid(); }
    PtyPeer &peer() { return m_peer; }

    // A poll frame as this fake writes it.
    static QByteArray Sondaggio(unsigned char numero, char lettera);
    // Writes a poll now, as the printer does on its own.
    void sonda();
    // Raw pieces written one per turn, in order.
    void accoda(std::vector<QByteArray> pezzi);
    // Reads what the driver sent and writes the next queued piece.
    void turno();
    // Takes in what the driver has sent so far (its last answer may still be
    // on its way when a member returns).
    void raccogli();
    // The commands of the answers, as text (after raccogli).
    QStringList testi();

    bool muto = false;
    // Above 0: a poll of its own every that many turns, as the printer does.
    int ogniTurni = 0;
    // Written in front of every poll (SYN, BEL).
    QByteArray riempitivo;
    std::deque<char> lettere;
    char letteraPredefinita = 'A';
    unsigned char numero = 0x41;   // number of the next poll

    std::vector<QByteArray> comandi;   // non-empty commands, in order
    std::vector<QByteArray> frame;     // every well-formed answer
    int vuoti = 0;                     // empty answers
    int enq = 0;
    int frameErrati = 0;
    QByteArray scarti;

private:
    void ricevuti(const QByteArray &bytes);
    void esamina();

    PtyPeer m_peer;
    QByteArray m_in;
    std::deque<QByteArray> m_uscita;
    // Numbers of the polls written and not answered yet, oldest first.
    std::deque<unsigned char> m_attesi;
    int m_turni = 0;
};

// A manual clock on whose every wait the fakes take a turn.
class OrologioSondaggi : public ManualClock
{
public:
    using ManualClock::ManualClock;
    void aggiungi(FakeSondaggi *f) { m_fake.push_back(f); }
    void wait(int ms, bool processEvents = true) override;

private:
    std::vector<FakeSondaggi *> m_fake;
};
