// The member set the three Ditron drivers share: every command is the
// letter "A" and the keys an operator would press, sent in one frame. The
// drivers differ in how a frame travels and is answered (the receive event
// or a poll of the port), in a few key sequences and in how texts are
// prepared; those differences are the hooks below.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"

#include <QByteArray>
#include <QString>

class DitronTasti : public FiscalDriver
{
public:
    explicit DitronTasti(EcrState &stato);

    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                  const QString &LocMatricola, const QString &CodiceLotteria) override;
    long Display(const QString &M1, const QString &M2, int D) override;
    long InviaVarCourtesy(const QString &Riga) override;
    long InviaCourtesy(const QStringList &Righe) override;
    long InviaIntestazione(const QStringList &Righe) override;
    long InviaConferma() override;
    long PaperEndResume() override;
    QStringList GetOrdineTotali() override;
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaAperturaCassetto() override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long InviaRapportoTotali() override;
    long VerificaRegistratoreConnesso() override;
    long ClearDisplay() override;
    long InviaTesto(const QString &Testo) override;
    long ImpostaReparti(const QStringList &M) override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;
    QString Query(const QString &Comando) override;

    // The running total of the open receipt (what a payment by cheque with
    // no amount pays).
    Currency TotaleScontrino;
    // Sequence byte of the last frame built.
    int Sequenza = 0;
    QByteArray UltimoFrame;

protected:
    // Strict: a frame left unanswered ends the member with 60. Lenient: the
    // member goes on. Attesa: as strict, without the pause between commands
    // (the closing's and the reports' sequences).
    enum class Invio { Severo, Tollerante, Attesa };
    // Sends `dati` in one frame and waits for its answer: 0, 60 when no
    // answer came, or the failure the printer answered.
    virtual long Invia(const QByteArray &dati, Invio invio) = 0;
    // The pause after a member that ends with one (reports, closing, an
    // empty text); none by default.
    virtual void PausaComandi() {}
    // Keys after "A" of the fiscal closing and of the VAT journal (empty:
    // the journal is not printed).
    virtual QByteArray SequenzaChiusura() const;
    virtual QByteArray SequenzaGiornale() const;
    // What the connection test sends.
    virtual QByteArray DatiVerifica() const;
    // A sale line's description follows the line also when the line failed.
    virtual bool TestoAncheDopoErrore() const { return false; }

    // The data of a free text: "A" 19, length + 2, 3, 0, the text, 56.
    static QByteArray DatiTesto(const QByteArray &testo);
    // The sale line's keys; `senzaUno`: a quantity of exactly 1 is not keyed;
    // `percentoAperto`: 100 and -100 (and beyond) give no percent part. Adds
    // the line to TotaleScontrino.
    QByteArray DatiRiga(float Qta, Currency Prezzo, int Reparto, Currency ScontoValore, float Sconto, bool senzaUno,
                        bool percentoAperto);
    static bool RepartoValido(int Reparto);
    long SendReportEndKey();
    // Increments Sequenza and builds the frame (traced while the trace is on
    // and `traccia`).
    QByteArray BuildFrame(const QByteArray &dati, bool traccia = true);

    // A settings value of the model's section as a 16-bit integer: the
    // number the text begins with, nearest, halves to even.
    static int NumeroIni(const QString &sezione, const char *chiave, const char *predefinito);

    protocollo::Traccia m_traccia;
    int LivelloZ = 0;
};
