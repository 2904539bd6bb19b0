// A fake Olivetti ELA printer, written from the line's description: it
// reads the host's frames (STX, the code and the fields behind their length
// characters, four hexadecimal digits of the sum, ETX), checks them, keeps
// them in order and answers each with a frame echoing its code and carrying
// the status as the first field. The printers of the framed-text family
// (ackPrima) send ACK first and NAK a frame they cannot read; the ELA 1.6
// printer answers with the frame alone and waits for the host's ACK.
//
//   OrologioEla clock;                 // a manual clock that serves the fake
//   FakeElaSeriale printer(5);         // the pty, bound to Comm port 5
//   clock.aggiungi(&printer);
//   printer.accoda(MossaEla::Nak());   // moves for the next frames, in order
//   printer.risposta = ...;            // once the queue is empty (default: status "0")
//
// The nucleus (FakeEla) knows no line: the tests drive it on a pseudo-terminal
// in the clock's turns, a benchmark on a line of its own.
#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <deque>
#include <functional>
#include <vector>

struct ComandoEla
{
    QByteArray codice;
    std::vector<QByteArray> campi;
    QByteArray frame;
};

struct MossaEla
{
    enum class Tipo { Risposta, Nak, Silenzio, Grezzo };
    Tipo tipo = Tipo::Risposta;
    std::vector<QByteArray> campi;   // status first
    QByteArray eco;                  // the code echoed; empty: the command's own
    std::vector<QByteArray> pezzi;   // Grezzo: written one per turn

    static MossaEla Risposta(std::vector<QByteArray> campi) { return {Tipo::Risposta, std::move(campi), {}, {}}; }
    static MossaEla Eco(QByteArray codice, std::vector<QByteArray> campi)
    {
        return {Tipo::Risposta, std::move(campi), std::move(codice), {}};
    }
    static MossaEla Nak() { return {Tipo::Nak, {}, {}, {}}; }
    static MossaEla Silenzio() { return {Tipo::Silenzio, {}, {}, {}}; }
    static MossaEla Grezzo(std::vector<QByteArray> pezzi) { return {Tipo::Grezzo, {}, {}, std::move(pezzi)}; }
};

class FakeEla
{
public:
    virtual ~FakeEla();

    // A whole frame: STX, `codice` and `campi` behind their length
    // characters, the four-digit sum, ETX.
    static QByteArray FrameRisposta(const QByteArray &codice, const std::vector<QByteArray> &campi);
    // Reads a host frame; false when its sum or its lengths are wrong.
    static bool Leggi(const QByteArray &frame, ComandoEla &out);
    // The answer of the default printer: status "0"; the serial number in the
    // third field of "1302" "1", the receipt total in the fourth of "1302" "10".
    static std::vector<QByteArray> CampiPredefiniti(const ComandoEla &c);

    bool ackPrima = false;
    std::function<MossaEla(const ComandoEla &)> risposta;
    void accoda(MossaEla m) { m_mosse.push_back(std::move(m)); }

    std::vector<ComandoEla> comandi;
    int ackRicevuti = 0;
    int frameErrati = 0;
    QByteArray scarti;

    // The codes received, in order.
    std::vector<QByteArray> codici() const;

    void ricevuti(const QByteArray &bytes);
    bool haUscita() const { return !m_uscita.empty(); }
    QByteArray prossimoPezzo();

private:
    void esegui(const ComandoEla &c);
    QByteArray m_in;
    std::deque<MossaEla> m_mosse;
    std::deque<QByteArray> m_uscita;
};

// On a pseudo-terminal whose device side the driver's Comm opens.
class FakeElaSeriale : public FakeEla
{
public:
    explicit FakeElaSeriale(int porta);
    ~FakeElaSeriale() override;
    bool valido() const { return m_master >= 0; }
    // Reads what the driver sent, answers, writes one queued piece.
    void turno();
    void scriviSubito(const QByteArray &bytes);

private:
    int m_master = -1;
    int m_slave = -1;   // kept open: the device side never sees a hang-up
};

// A manual clock on whose every wait the fakes take a turn.
class OrologioEla : public ManualClock
{
public:
    using ManualClock::ManualClock;
    void aggiungi(FakeElaSeriale *f) { m_fake.push_back(f); }
    void wait(int ms, bool processEvents = true) override;
    void processPending() override;

private:
    std::vector<FakeElaSeriale *> m_fake;
};
