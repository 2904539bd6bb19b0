// The protocol core of the fake Micrelec Edipos printer: what the printer
// writes back, piece by piece, for the bytes the driver sends. The test
// adapter (FakeMicrelec.h) and the benchmark's line-speed printer share it.
#pragma once

#include <QByteArray>
#include <deque>
#include <functional>
#include <vector>

struct MossaMicrelec
{
    enum class Tipo { Risposta, Nak, Silenzio, SoloAck, Grezzo };
    Tipo tipo = Tipo::Risposta;
    QByteArray errore = "00";
    QByteArray device = "00";
    QByteArray fiscale = "00";
    std::vector<QByteArray> campi;
    bool insieme = false;            // ACK and answer in one write
    std::vector<QByteArray> pezzi;   // Grezzo: written one per turn

    static MossaMicrelec Risposta(std::vector<QByteArray> campi = {})
    {
        MossaMicrelec m;
        m.campi = std::move(campi);
        return m;
    }
    static MossaMicrelec Errore(const QByteArray &codice)
    {
        MossaMicrelec m;
        m.errore = codice;
        return m;
    }
    static MossaMicrelec Stato(const QByteArray &device, const QByteArray &fiscale = "00")
    {
        MossaMicrelec m;
        m.device = device;
        m.fiscale = fiscale;
        return m;
    }
    static MossaMicrelec Semplice(Tipo t)
    {
        MossaMicrelec m;
        m.tipo = t;
        return m;
    }
    static MossaMicrelec Grezzo(std::vector<QByteArray> pezzi)
    {
        MossaMicrelec m;
        m.tipo = Tipo::Grezzo;
        m.pezzi = std::move(pezzi);
        return m;
    }
};

class NucleoMicrelec
{
public:
    // STX, "ee/dd/ff/", each field and "/", checksum, ETX.
    static QByteArray FrameRisposta(const QByteArray &errore, const QByteArray &device, const QByteArray &fiscale,
                                    const std::vector<QByteArray> &campi);
    static QByteArray Checksum(const QByteArray &testo);
    // The default printer: serial number fields for "a/", RT on, VAT rates
    // 22, 10, 4, 5, 0 and departments 1-4 on codes 1-4, the others on code 1.
    static MossaMicrelec Predefinita(const QByteArray &pacchetto);

    // What the printer writes back for the bytes the driver sent.
    std::vector<QByteArray> ricevi(const QByteArray &bytes);

    std::deque<QByteArray> enq;   // answers to the next ENQs; empty: silence
    std::deque<MossaMicrelec> mosse;
    std::function<MossaMicrelec(const QByteArray &)> risposta;

    std::vector<QByteArray> pacchetti;   // every well-formed packet, in order
    std::vector<QByteArray> frame;       // and its frame
    QByteArray linea;                    // every byte the driver sent
    int can = 0, enqRicevuti = 0, ack = 0, frameErrati = 0;

private:
    void esegui(const QByteArray &pacchetto, std::vector<QByteArray> &uscita);
    QByteArray m_in;
};

