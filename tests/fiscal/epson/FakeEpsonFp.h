// A fake Epson FP printer on a pseudo-terminal pair (the driver's Comm opens
// the device side). It checks every frame the driver sends (STX, two
// sequence digits, "E", the command, a two-digit decimal sum, ETX), NAKs a
// frame whose sum is wrong, keeps the good ones, and answers each as it is
// told: by default an ACK and, on its next turn, an answer frame echoing the
// command ("E", the type and code, "01"). A turn comes with every wait of
// the clock below and writes at most one queued piece.
//
//   OrologioEpson clock;  FakeEpsonFp printer(5);  clock.aggiungi(&printer);
//   printer.accoda(Mossa::Errore("11"));     // moves for the next frames
//   ... drive the driver ...
//   printer.testi()                           // every command as sent ("105001")
#pragma once

#include "platform/Clock.h"
#include "support/PtyPeer.h"

#include <QByteArray>
#include <QStringList>
#include <deque>
#include <vector>

namespace fintoepson {

struct FrameRicevuto
{
    int sequenza = 0;
    QByteArray comando;   // type, code and data as sent, "105001"
    QByteArray frame;
};

struct Mossa
{
    enum class Tipo { Risposta, Errore, SoloAck, Nak, Silenzio, Grezzo, RispostaSenzaAck };
    Tipo tipo = Tipo::Risposta;
    QByteArray dati;                 // Risposta: what follows "E" ("" = the echo); Errore: code and two more
    std::vector<QByteArray> pezzi;   // Grezzo: one piece a turn

    static Mossa Risposta(const QByteArray &dati = QByteArray()) { return {Tipo::Risposta, dati, {}}; }
    static Mossa RispostaSenzaAck(const QByteArray &dati = QByteArray()) { return {Tipo::RispostaSenzaAck, dati, {}}; }
    static Mossa Errore(const QByteArray &codice) { return {Tipo::Errore, codice, {}}; }
    static Mossa SoloAck() { return {Tipo::SoloAck, {}, {}}; }
    static Mossa Nak() { return {Tipo::Nak, {}, {}}; }
    static Mossa Silenzio() { return {Tipo::Silenzio, {}, {}}; }
    static Mossa Grezzo(std::vector<QByteArray> pezzi) { return {Tipo::Grezzo, {}, std::move(pezzi)}; }
};

class FakeEpsonFp
{
public:
    explicit FakeEpsonFp(int porta);
    bool valido() const { return m_peer.isValid(); }
    PtyPeer &peer() { return m_peer; }

    // STX, the sequence in two digits, "E", `contenuto`, the sum, ETX.
    static QByteArray FrameRisposta(int sequenza, const QByteArray &contenuto);

    void accoda(Mossa m) { m_mosse.push_back(std::move(m)); }
    // Every command sent, and the commands since the last call.
    QStringList testi() const;
    QStringList prendi();

    // One turn: reads what the driver sent, answers, writes one queued piece.
    void turno();

    std::vector<FrameRicevuto> comandi;
    int ackRicevuti = 0;
    int nakRicevuti = 0;
    int frameErrati = 0;

private:
    void ricevuti(const QByteArray &bytes);
    void esegui(const FrameRicevuto &f);

    PtyPeer m_peer;
    QByteArray m_in;
    std::deque<Mossa> m_mosse;
    std::deque<QByteArray> m_uscita;
    size_t m_presi = 0;
};

// A manual clock on whose every wait the fakes take a turn.
class OrologioEpson : public ManualClock
{
public:
    void aggiungi(FakeEpsonFp *f) { m_fake.push_back(f); }
    void sostituisci(FakeEpsonFp *f) { m_fake = {f}; }
    void wait(int ms, bool processEvents = true) override;

private:
    std::vector<FakeEpsonFp *> m_fake;
};

} // namespace fintoepson
