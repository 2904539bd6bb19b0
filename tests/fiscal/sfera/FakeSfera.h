// A fake Sfera register on a pseudo-terminal pair (the driver's Comm opens
// the device side). It takes every frame the driver sends (STX, the length
// byte of command and data plus 35, the command "K", "!P" or "|", the data,
// ETX, the XOR of all the bytes before), keeps it, and answers as it is
// told: by default an ACK, and for the serial-number request an ACK and an
// answer frame carrying the serial number. It counts the driver's ACKs.
//
//   PeerClock clock;  FakeSfera printer(8);  clock.addPeer(&printer.peer());
//   printer.accoda(Mossa::Nak());          // moves for the next frames, in order
//   ... drive the driver ...
//   printer.frame                           // every well-formed frame
#pragma once

#include "support/PtyPeer.h"

#include <QByteArray>
#include <deque>
#include <vector>

namespace fintosfera {

struct FrameRicevuto
{
    QByteArray comando;   // "K", "!P" or "|"
    QByteArray dati;
    QByteArray frame;
};

struct Mossa
{
    enum class Tipo { Normale, Grezzo };
    Tipo tipo = Tipo::Normale;
    QByteArray byte;   // Grezzo: written as they stand ("" = silence)

    static Mossa Normale() { return {}; }
    static Mossa Grezzo(const QByteArray &b) { return {Tipo::Grezzo, b}; }
    static Mossa Nak() { return Grezzo(QByteArray(1, '\x15')); }
    static Mossa Esc() { return Grezzo(QByteArray(1, '\x1B')); }
    static Mossa Bel() { return Grezzo(QByteArray(1, '\x07')); }
    static Mossa Silenzio() { return Grezzo(QByteArray()); }
};

class FakeSfera
{
public:
    // Binds Comm port number `porta` to the fake's device.
    explicit FakeSfera(int porta);
    bool valido() const { return m_peer.isValid(); }
    PtyPeer &peer() { return m_peer; }

    // A frame as the register reads it, with its length byte and check.
    static QByteArray Frame(const QByteArray &comando, const QByteArray &dati);

    void accoda(Mossa m) { m_mosse.push_back(std::move(m)); }
    void accoda(Mossa m, int volte)
    {
        for (int i = 0; i < volte; ++i)
            accoda(m);
    }

    QByteArray matricola = "SF00012345";
    std::vector<FrameRicevuto> frame;
    int ackRicevuti = 0;
    int frameErrati = 0;
    QByteArray scarti;

private:
    void ricevuti(const QByteArray &bytes);
    void rispondi(const FrameRicevuto &f);

    PtyPeer m_peer;
    QByteArray m_in;
    std::deque<Mossa> m_mosse;
};

} // namespace fintosfera
