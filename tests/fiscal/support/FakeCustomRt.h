// Fake Custom RT printers for tests: one on a pseudo-terminal pair (the
// serial model; the driver's Comm opens the device side) and one behind a
// loopback TCP server (the network model). Both check every message the
// driver sends (STX, "000", group, number, data, two-digit checksum, ETX)
// and answer as the printer would.
//
// How to script them:
//   OrologioFinto clock;                 // a manual clock that serves the fakes
//   FakeCustomRtSeriale printer(5);      // the pty, bound to Comm port 5
//   clock.aggiungi(&printer);
//   setAppClock(&clock);
//   printer.accoda(Mossa::Nak());        // moves for the next well-formed messages,
//   printer.accoda(Mossa::Errore("57")); // one move per message, in order
//   printer.risposta = [](const ComandoRicevuto &c) { ... return Mossa::Risposta("00"); };
//                                        // once the queue is empty (default: DatiPredefiniti)
//   ... drive the driver ...
//   printer.comandi                      // every well-formed message, in order
//   printer.ackRicevuti / nakRicevuti / frameErrati
//
// Moves: Risposta(data) ACK, then (on the next turn) the answer frame echoing
// the command; Errore(code) the same with "ERR" and the code; SoloAck();
// Nak(); Silenzio(); ChecksumErrato(data) an answer with a wrong checksum
// whose repeat (after the driver's NAK) is right; Grezzo({pieces}) raw bytes,
// one piece per turn. After the driver NAKs an answer the fake repeats the
// last right answer. A message with a wrong frame or checksum gets a NAK.
// The fakes act on every wait of the program's clock (OrologioFinto), so a
// driver that waits without yielding still gets its answers; a turn writes
// at most one queued piece.
#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class PtyPeer;

struct ComandoRicevuto
{
    QByteArray codice;   // group and number, "1011"
    QByteArray dati;
    QByteArray frame;
};

struct Mossa
{
    enum class Tipo { Risposta, Errore, SoloAck, Nak, Silenzio, ChecksumErrato, Grezzo };
    Tipo tipo = Tipo::Risposta;
    QByteArray dati;                 // answer data, or the error code
    std::vector<QByteArray> pezzi;   // Grezzo: written one per turn

    static Mossa Risposta(const QByteArray &dati) { return {Tipo::Risposta, dati, {}}; }
    static Mossa Errore(const QByteArray &codice) { return {Tipo::Errore, codice, {}}; }
    static Mossa SoloAck() { return {Tipo::SoloAck, {}, {}}; }
    static Mossa Nak() { return {Tipo::Nak, {}, {}}; }
    static Mossa Silenzio() { return {Tipo::Silenzio, {}, {}}; }
    static Mossa ChecksumErrato(const QByteArray &dati) { return {Tipo::ChecksumErrato, dati, {}}; }
    static Mossa Grezzo(std::vector<QByteArray> pezzi) { return {Tipo::Grezzo, {}, std::move(pezzi)}; }
};

class FakeCustomRt
{
public:
    virtual ~FakeCustomRt();

    // A whole answer frame: STX, "000", `codice` (the command echo or
    // "ERR" and code), data, checksum, ETX.
    static QByteArray FrameRisposta(const QByteArray &codiceEDati);
    // The answer data of the default printer (status "00", serial number
    // "CU12345678", clock accepted...).
    static QByteArray DatiPredefiniti(const QByteArray &codice);

    void accoda(Mossa m) { m_mosse.push_back(std::move(m)); }
    std::function<Mossa(const ComandoRicevuto &)> risposta;

    std::vector<ComandoRicevuto> comandi;
    int ackRicevuti = 0;
    int nakRicevuti = 0;
    int frameErrati = 0;
    // Bytes that were neither a message nor ACK/NAK.
    QByteArray scarti;

    // One turn: reads what the driver sent, answers, writes one queued piece.
    virtual void turno() = 0;
    // Writes bytes at once (stray bytes between exchanges).
    virtual void scriviSubito(const QByteArray &bytes) = 0;

protected:
    void ricevuti(const QByteArray &bytes);
    void scriviPezzo();
    virtual void scrivi(const QByteArray &bytes) = 0;

private:
    void esegui(const ComandoRicevuto &c);
    QByteArray m_in;
    std::deque<Mossa> m_mosse;
    std::deque<QByteArray> m_uscita;
    QByteArray m_ultimaRisposta;
};

class FakeCustomRtSeriale : public FakeCustomRt
{
public:
    // Binds Comm port number `porta` to the fake's device.
    explicit FakeCustomRtSeriale(int porta);
    ~FakeCustomRtSeriale() override;
    bool valido() const;
    void turno() override;
    void scriviSubito(const QByteArray &bytes) override { scrivi(bytes); }

protected:
    void scrivi(const QByteArray &bytes) override;

private:
    std::unique_ptr<PtyPeer> m_peer;
};

class FakeCustomRtTcp : public FakeCustomRt
{
public:
    FakeCustomRtTcp();
    ~FakeCustomRtTcp() override;
    int porta() const { return m_porta; }
    // Connections accepted so far.
    int connessioni = 0;
    // Drops the driver's connection, as a printer switched off and on.
    void chiudiConnessione();
    void turno() override;
    void scriviSubito(const QByteArray &bytes) override { scrivi(bytes); }

protected:
    void scrivi(const QByteArray &bytes) override;

private:
    int m_server = -1;
    int m_client = -1;
    int m_porta = 0;
};

// A manual clock on whose every wait the fakes take a turn.
class OrologioFinto : public ManualClock
{
public:
    using ManualClock::ManualClock;
    void aggiungi(FakeCustomRt *f) { m_fake.push_back(f); }
    void wait(int ms, bool processEvents = true) override;

private:
    std::vector<FakeCustomRt *> m_fake;
};
