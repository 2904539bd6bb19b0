// Fake RCH PRINTF printers for tests: on a pseudo-terminal pair (the serial
// model and the Onda, each with its own frame form) and behind a loopback
// TCP server. They check every frame the driver sends (STX, "01", length,
// "N", command character and data, sequence digit, the exclusive-or check
// in two hexadecimal digits, ETX), answer NAK to a frame that is wrong, and
// answer a right one with ACK and an answer frame of the same layout.
//
//   OrologioPrintf clock;                 // a manual clock that serves the fakes
//   FakePrintfSeriale printer(5);         // the pty, bound to Comm port 5
//   clock.aggiungi(&printer);
//   setAppClock(&clock);
//   printer.accoda(MossaPrintf::Nak());   // moves for the next right frames, in order
//   printer.risposta = [](const ComandoPrintf &c) { ... };   // once the queue is empty
//   printer.testi()                       // "=C1", "<</?m" ... what came, in order
//
// A turn writes at most one queued piece, so an ACK and the answer frame that
// follows it come in two turns.
#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class PtyPeer;

struct ComandoPrintf
{
    char comando = 0;
    QByteArray dati;
    int sequenza = -1;
    QByteArray frame;
    QByteArray testo() const { return QByteArray(1, comando) + dati; }
};

struct MossaPrintf
{
    enum class Tipo { Risposta, SenzaAck, Nak, Silenzio, SoloAck, Grezzo };
    Tipo tipo = Tipo::Risposta;
    std::vector<QByteArray> pezzi;   // answer data (one frame each), or raw bytes for Grezzo

    // ACK, then one answer frame per data text, each in a turn of its own.
    static MossaPrintf Risposte(std::vector<QByteArray> dati) { return {Tipo::Risposta, std::move(dati)}; }
    static MossaPrintf Risposta(const QByteArray &dati) { return {Tipo::Risposta, {dati}}; }
    // The answer frame with no ACK before it.
    static MossaPrintf SenzaAck(const QByteArray &dati) { return {Tipo::SenzaAck, {dati}}; }
    static MossaPrintf Nak() { return {Tipo::Nak, {}}; }
    static MossaPrintf Silenzio() { return {Tipo::Silenzio, {}}; }
    static MossaPrintf SoloAck() { return {Tipo::SoloAck, {}}; }
    static MossaPrintf Grezzo(std::vector<QByteArray> pezzi) { return {Tipo::Grezzo, std::move(pezzi)}; }
};

class FakePrintf
{
public:
    explicit FakePrintf(bool onda) : m_onda(onda) {}
    virtual ~FakePrintf();

    // An answer frame: STX, "01", the data's length, "N", the data, the
    // sequence digit, the check, ETX.
    static QByteArray FrameRisposta(const QByteArray &dati, int sequenza = 0);
    // What the default printer answers: the serial number to "</?m", the RT
    // answer to "</?i/*3", closing data to "</?7", otherwise "O" and eight zeros.
    QByteArray DatiPredefiniti(const ComandoPrintf &c) const;
    inline static const char kMatricola[] = "72MEA123456";
    inline static const char kOk[] = "O00000000";
    bool rt = true;

    void accoda(MossaPrintf m) { m_mosse.push_back(std::move(m)); }
    std::function<MossaPrintf(const ComandoPrintf &)> risposta;

    std::vector<ComandoPrintf> comandi;
    int ackRicevuti = 0;
    int frameErrati = 0;
    QByteArray scarti;
    // "=C1", "<</?m" ...: command character and data of each right frame.
    QStringList testi() const;
    // Takes the texts and forgets the frames received so far.
    QStringList prendi();

    virtual void turno() = 0;

protected:
    void ricevuti(const QByteArray &bytes);
    void scriviPezzo();
    virtual void scrivi(const QByteArray &bytes) = 0;

private:
    bool leggiFrame(const QByteArray &frame, ComandoPrintf &c) const;
    void esegui(const ComandoPrintf &c);
    bool m_onda;
    QByteArray m_in;
    std::deque<MossaPrintf> m_mosse;
    std::deque<QByteArray> m_uscita;
};

class FakePrintfSeriale : public FakePrintf
{
public:
    FakePrintfSeriale(int porta, bool onda = false);
    ~FakePrintfSeriale() override;
    bool valido() const;
    void turno() override;

protected:
    void scrivi(const QByteArray &bytes) override;

private:
    std::unique_ptr<PtyPeer> m_peer;
};

class FakePrintfTcp : public FakePrintf
{
public:
    FakePrintfTcp();
    ~FakePrintfTcp() override;
    int porta() const { return m_porta; }
    // Connections accepted so far.
    int connessioni = 0;
    // Drops the driver's connection, as a printer switched off and on.
    void chiudiConnessione();
    void turno() override;

protected:
    void scrivi(const QByteArray &bytes) override;

private:
    void leggiCliente();
    int m_server = -1;
    int m_client = -1;
    int m_porta = 0;
};

// A manual clock on whose every wait the fakes take a turn; a wait moves it
// on by at least ten milliseconds, so a twenty-second window passes in two
// thousand turns.
class OrologioPrintf : public ManualClock
{
public:
    using ManualClock::ManualClock;
    void aggiungi(FakePrintf *f) { m_fake.push_back(f); }
    void wait(int ms, bool processEvents = true) override;

private:
    std::vector<FakePrintf *> m_fake;
};
