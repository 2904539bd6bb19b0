// A fake Ditron register on a pseudo-terminal pair (the driver's Comm opens
// the device side). It takes the driver's frames apart (DLE STX, the
// escaped sequence byte, three zero bytes, data with DLE doubled, DLE ETX,
// check byte), counts the driver's ACKs and answers as the register would.
//
// How to script it:
//   OrologioDitron clock;             // a manual clock on whose waits the fake acts
//   FakeDitron reg(5);                // bound to Comm port 5
//   clock.aggiungi(&reg);
//   setAppClock(&clock);
//   reg.accoda(Mossa::Nak());         // one move per well-formed frame, in order
//   reg.risposta = [](const FrameDitron &f) { return Mossa::Stato(0, 0); };
//                                     // once the queue is empty (default: 'T'
//                                     // gets the serial number, anything else status 0)
//   reg.frame / reg.ackRicevuti / reg.frameErrati / reg.scarti
//
// A move is a list of pieces written one per turn of the clock: Stato is
// ACK, then the 'S' packet with its check byte; Rifiuto the same with an
// 'E' packet; SoloAck, Nak, Bel, Esc, Silenzio; Grezzo any pieces.
#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class PtyPeer;

struct FrameDitron
{
    int sequenza = 0;
    bool sequenzaEscape = false;   // a DLE stood before the sequence byte
    QByteArray dati;               // DLE doubling undone
    QByteArray grezzo;             // the bytes as they came
};

struct Mossa
{
    std::vector<QByteArray> pezzi;
    static Mossa Grezzo(std::vector<QByteArray> pezzi) { return {std::move(pezzi)}; }
    static Mossa Silenzio() { return {}; }
    static Mossa SoloAck() { return {{QByteArray(1, 0x06)}}; }
    static Mossa Nak() { return {{QByteArray(1, 0x15)}}; }
    static Mossa Bel() { return {{QByteArray(1, 0x07)}}; }
    static Mossa Esc() { return {{QByteArray(1, 0x1B)}}; }
    // ACK, then the 'S' packet (status byte, error number).
    static Mossa Stato(int stato, int errore, int sequenza = 1);
    // ACK, then the 'E' packet with the message code.
    static Mossa Rifiuto(int codice, int sequenza = 1);
    static Mossa Matricola(const QByteArray &matricola, int sequenza = 1);
};

class FakeDitron
{
public:
    explicit FakeDitron(int porta);
    ~FakeDitron();
    bool valido() const;

    // A packet of the register: DLE STX, the sequence byte (a 16 escaped),
    // three zero bytes, `corpo` with DLE doubled, DLE ETX, the check byte.
    static QByteArray Pacchetto(int sequenza, const QByteArray &corpo, bool conControllo = true);

    void accoda(Mossa m) { m_mosse.push_back(std::move(m)); }
    std::function<Mossa(const FrameDitron &)> risposta;
    QByteArray matricola = "DT12345678";

    std::vector<FrameDitron> frame;
    int ackRicevuti = 0;
    int frameErrati = 0;
    QByteArray scarti;

    // The data of every frame so far, in order (and forgets them).
    std::vector<QByteArray> prendiDati();

    void turno();
    void scriviSubito(const QByteArray &bytes);

private:
    void ricevuti(const QByteArray &bytes);
    void esamina();
    std::unique_ptr<PtyPeer> m_peer;
    QByteArray m_in;
    std::deque<Mossa> m_mosse;
    std::deque<QByteArray> m_uscita;
};

// A manual clock on whose every wait the fakes take a turn.
class OrologioDitron : public ManualClock
{
public:
    using ManualClock::ManualClock;
    void aggiungi(FakeDitron *f) { m_fake.push_back(f); }
    void wait(int ms, bool processEvents = true) override;

private:
    std::vector<FakeDitron *> m_fake;
};

// Key data as a byte list, for readable expectations: Dati({'A', 2, 27}).
QByteArray Dati(std::initializer_list<int> byte);
