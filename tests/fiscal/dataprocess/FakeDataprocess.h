// A fake Dataprocess printer on a pseudo-terminal pair (the driver's Comm
// opens the device side). It checks every frame the driver sends (STX, two
// counter digits, "V", group digit, three-digit number, data beginning "01",
// two-digit decimal sum, ETX), keeps it, and answers as it is told: by
// default an ACK and then a frame echoing the command (the payments with an
// amount echo their outcome codes, 1171 and 1175). The answer is written
// as soon as the frame is read, which happens on every wait of PeerClock.
//
//   PeerClock clock;  FakeDataprocess printer(5);  clock.addPeer(&printer.peer());
//   printer.accoda(Mossa::Errore(2));      // moves for the next frames, in order
//   ... drive the driver ...
//   printer.comandi                         // every well-formed frame
#pragma once

#include "support/PtyPeer.h"

#include <QByteArray>
#include <deque>
#include <vector>

namespace fintodp {

struct FrameRicevuto
{
    int sequenza = 0;
    QByteArray codice;   // group and number, "1056"
    QByteArray dati;     // after the leading "01"
    QByteArray frame;
};

struct Mossa
{
    enum class Tipo { Eco, Errore, SoloAck, Silenzio, Grezzo };
    Tipo tipo = Tipo::Eco;
    QByteArray eco;                  // Eco: the code echoed ("" = the default one)
    int errore = 0;                  // Errore: the number
    std::vector<QByteArray> pezzi;   // Grezzo: written in order

    static Mossa Eco(const QByteArray &codice = QByteArray()) { return {Tipo::Eco, codice, 0, {}}; }
    static Mossa Errore(int numero) { return {Tipo::Errore, {}, numero, {}}; }
    static Mossa SoloAck() { return {Tipo::SoloAck, {}, 0, {}}; }
    static Mossa Silenzio() { return {Tipo::Silenzio, {}, 0, {}}; }
    static Mossa Grezzo(std::vector<QByteArray> pezzi) { return {Tipo::Grezzo, {}, 0, std::move(pezzi)}; }
};

class FakeDataprocess
{
public:
    // Binds Comm port number `porta` to the fake's device.
    explicit FakeDataprocess(int porta);
    bool valido() const { return m_peer.isValid(); }
    PtyPeer &peer() { return m_peer; }

    // An answer frame: STX, `sequenza` in two digits, "V", `codice`, "01", sum, ETX.
    static QByteArray FrameEco(int sequenza, const QByteArray &codice);
    // An error answer: STX, counter, "V", "ERR", "01", the number in two digits, sum, ETX.
    static QByteArray FrameErrore(int sequenza, int numero);
    // The code the printer echoes for a command.
    static QByteArray EcoDi(const QByteArray &codice);

    void accoda(Mossa m) { m_mosse.push_back(std::move(m)); }
    // Every command code the driver sent, in order ("1004", "1056" ...).
    QStringList codici() const;

    std::vector<FrameRicevuto> comandi;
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

} // namespace fintodp
