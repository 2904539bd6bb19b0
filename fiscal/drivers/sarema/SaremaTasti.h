// The key-sequence engine of the printers that take their commands as the
// keys an operator would press ("1250H1T", "z1Fc"): each line goes out one
// byte at a time, and after every byte the driver waits while the printer
// holds it back with its busy signal (CR or XOFF) until it releases it (VT or
// XON). The printer never answers with data.
//
// Models 3 and 19 speak the same language; what differs between them (the
// settings, what a byte that is no signal means, what a wait that runs out
// does, the pauses, the width of a description) is set by each model's class.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

namespace sarema {

constexpr char VT = 0x0B, XON = 0x11, CR = 0x0D, XOFF = 0x13, LF = 0x0A;

// Amount in cents, as a plain integer ("-" kept): 12.50 gives "1250".
QByteArray Centesimi(Currency importo);
// Quantity without sign, at most three decimals, no trailing zeros: 2.05
// gives "2.05", 10 gives "10".
QByteArray Quantita(float qta);
// Shortest decimal text of a percentage, "." as decimal mark: 0.5 gives
// "0.5", -0.5 gives "-.5".
QByteArray Percentuale(float valore);
// Upper case, every character but A-Z, 0-9, "." and blank made a blank, cut
// to `n` characters.
QByteArray CleanText(const QString &testo, int n);
// A text line: the text between double quotes, then "@".
QByteArray RigaTesto(const QByteArray &testo);
// The number a setting begins with, rounded half to even and held within
// the range of the printer's 16-bit fields.
int NumeroImpostazione(const QString &testo);

} // namespace sarema

class SaremaTasti : public FiscalDriver
{
public:
    explicit SaremaTasti(EcrState &stato);
    ~SaremaTasti() override;

    // What a wait for the ready signal does when its limit passes.
    enum class SeScade {
        Prosegue,             // the rest of the line goes out; the line is done
        ProsegueESegnala,     // the rest of the line goes out; the line answers 60
        Interrompe,           // the rest of the line is not sent; the line answers 60
    };

    // --- Link --------------------------------------------------------------
    void SetCommObj(Comm *port) override;
    Comm *CommObj() const override;
    // One command line, followed by CR LF, byte by byte. 0, 60 (a ready
    // signal that never came), 1 (the port failed) or 200 (a line already
    // going out).
    long OutSarema(const QByteArray &T, bool IsDGFE = false);
    bool Occupato() const { return m_busy; }

    // --- Members -----------------------------------------------------------
    long Display(const QString &, const QString &, int) override { return 0; }
    long InviaVarCourtesy(const QString &) override { return 0; }
    long InviaCourtesy(const QStringList &) override { return 0; }
    long InviaConferma() override { return 0; }
    long PaperEndResume() override { return 0; }
    long InviaIntestazione(const QStringList &) override { return 0; }
    QStringList GetOrdineTotali() override;
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaChiusuraScontrino(long) override { return 0; }
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaAperturaCassetto() override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long InviaTesto(const QString &Testo) override;
    long InviaRapportoTotali() override;
    long VerificaRegistratoreConnesso() override;
    QString GetSerialNo() override { return QString(); }
    long ClearDisplay() override;
    long ImpostaReparti(const QStringList &) override;
    long StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) override;
    long InviaBarcodeEx(const QString &, int, bool, const QString &) override;
    long RistampaScontrino(const QDateTime &, int) override;
    QString Query(const QString &Comando) override;

    // The customer's code kept for the next payment ("" when none).
    QString KeptCF() const { return m_keptCF; }

protected:
    // A closing or report line, then the model's pause after it.
    long chiusura(const QByteArray &linea);

    // Set by each model's class when it is made.
    int m_limitePronto = 10;          // seconds a byte may wait for the ready signal
    SeScade m_seScade = SeScade::ProsegueESegnala;
    bool m_altriBytePronti = false;   // a byte that is no signal also means ready
    bool m_tracciaUscita = true;      // "Out->" before the dump of every line
    int m_pausaRiga = 0;              // hundredths after every line
    int m_pausaChiusure = 0;          // seconds after the closings and reports
    // Characters of a sale line's description; -1: the line width in use.
    int m_larghezzaDescrizione = 10;
    bool m_omettiDescrizioneVuota = false;
    bool m_omettiQuantitaUno = false;
    bool m_messaggioDgfe = false;     // OutSarema's IsDGFE shows its message box

    QString m_keptCF;

private:
    bool attendiPronto();
    void onComm();
    void sfoga(const QByteArray &letto);

    protocollo::TrasportoSeriale m_porta;
    QMetaObject::Connection m_connessione;
    protocollo::Traccia m_traccia;
    QByteArray m_rxData;
    bool m_busy = false;
    bool m_inCorso = false;
};
