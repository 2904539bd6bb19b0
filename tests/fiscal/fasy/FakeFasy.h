// A fake Fasy register on a pseudo-terminal pair (the driver's Comm opens the
// device side). It checks every frame the driver sends (EOT, length byte,
// sequence character, "!", command, STX, check byte, ETX), keeps it, and
// answers as it is told: by default a single ACK. The driver's ACKs of the
// register's messages are counted. The answer is written as soon as the
// frame is read, which happens on every wait of PeerClock; the pieces of a
// Pezzi move after the first go out one per later wait (see Passo).
//
//   PeerClock clock;  FakeFasy printer(12);  clock.addPeer(&printer.peer());
//   printer.accoda(Mossa::Nak());            // moves for the next frames, in order
//   ... drive the driver ...
//   printer.comandi                          // every well-formed frame
#pragma once

#include "support/PtyPeer.h"

#include <QByteArray>
#include <QStringList>
#include <deque>
#include <vector>

namespace fintofasy {

struct FrameRicevuto
{
    unsigned char sequenza = 0;
    QByteArray comando;
    QByteArray frame;
};

struct Mossa
{
    enum class Tipo { Ack, Nak, Can, Silenzio, Pezzi };
    Tipo tipo = Tipo::Ack;
    std::vector<QByteArray> pezzi;

    static Mossa Ack() { return {Tipo::Ack, {}}; }
    static Mossa Nak() { return {Tipo::Nak, {}}; }
    static Mossa Can() { return {Tipo::Can, {}}; }
    static Mossa Silenzio() { return {Tipo::Silenzio, {}}; }
    // A message EOT testo ETX, in one piece.
    static Mossa Messaggio(const QByteArray &testo) { return {Tipo::Pezzi, {"\x04" + testo + "\x03"}}; }
    static Mossa Pezzi(std::vector<QByteArray> pezzi) { return {Tipo::Pezzi, std::move(pezzi)}; }
};

class FakeFasy
{
public:
    explicit FakeFasy(int porta);
    bool valido() const { return m_peer.isValid(); }
    PtyPeer &peer() { return m_peer; }

    void accoda(Mossa m) { m_mosse.push_back(std::move(m)); }
    // Writes the next piece still due, if any: the tests' clocks call it on every wait.
    void Passo();
    QStringList testi() const;

    std::vector<FrameRicevuto> comandi;
    int ackRicevuti = 0;
    int frameErrati = 0;
    QByteArray scarti;

private:
    void ricevuti(const QByteArray &bytes);
    void rispondi();

    PtyPeer m_peer;
    QByteArray m_in;
    std::deque<Mossa> m_mosse;
    std::deque<QByteArray> m_dovuti;
};

// A PeerClock that also lets the fake write its late pieces.
class OrologioFasy : public PeerClock
{
public:
    explicit OrologioFasy(FakeFasy &f) : m_f(f) { addPeer(&f.peer()); }
    void wait(int ms, bool processEvents = true) override
    {
        m_f.Passo();
        PeerClock::wait(ms, processEvents);
    }

private:
    FakeFasy &m_f;
};

} // namespace fintofasy
