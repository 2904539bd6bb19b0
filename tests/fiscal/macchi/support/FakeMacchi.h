// A fake Italiana Macchi printer on a pseudo-terminal pair (the driver's Comm
// opens the device side). It checks every frame the driver sends (STX, three
// sequence digits except for "F", the command, the XOR of all before it in
// two upper-case hexadecimal digits, ETX), keeps it and answers with the
// next scripted move, or by default with an ACK (for "G" an ACK and then the
// reply frame carrying the serial number). A move is a list of pieces
// written one per turn of the clock.
//
//   OrologioMacchi clock;  FakeMacchi printer(5);  clock.aggiungi(&printer);
//   printer.accoda(FakeMacchi::Nak());
//   printer.frame / printer.comandi() / printer.frameErrati
#pragma once

#include "platform/Clock.h"
#include "support/PtyPeer.h"

#include <QByteArray>
#include <QStringList>
#include <deque>
#include <vector>

struct FrameMacchi
{
    int sequenza = -1;   // -1 for "F"
    QByteArray comando;
    QByteArray grezzo;
};

class FakeMacchi
{
public:
    using Mossa = std::vector<QByteArray>;

    explicit FakeMacchi(int porta);
    bool valido() const { return m_peer.isValid(); }
    PtyPeer &peer() { return m_peer; }

    // A reply frame: STX, the text, three closing characters, ETX.
    static QByteArray Risposta(const QByteArray &testo);
    static Mossa Ack() { return {QByteArray(1, 0x06)}; }
    static Mossa Nak() { return {QByteArray(1, 0x15)}; }
    static Mossa Cr() { return {QByteArray(1, 0x0D)}; }
    static Mossa Lf() { return {QByteArray(1, 0x0A)}; }
    static Mossa Silenzio() { return {}; }

    void accoda(Mossa m) { m_mosse.push_back(std::move(m)); }
    void turno();
    void raccogli();
    // The commands in order ("F", "G", "R03PANE ...").
    QStringList comandi();

    QByteArray serie = "ABC123";
    std::vector<FrameMacchi> frame;
    int frameErrati = 0;
    QByteArray scarti;

private:
    void ricevuti(const QByteArray &bytes);

    PtyPeer m_peer;
    QByteArray m_in;
    std::deque<Mossa> m_mosse;
    std::deque<QByteArray> m_uscita;
};

class OrologioMacchi : public ManualClock
{
public:
    using ManualClock::ManualClock;
    void aggiungi(FakeMacchi *f) { m_fake.push_back(f); }
    void wait(int ms, bool processEvents = true) override;

private:
    std::vector<FakeMacchi *> m_fake;
};
