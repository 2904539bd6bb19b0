// The driver of model 25: Epson FP90, FP9X and FP260 fiscal printers on the
// serial port. Every command is one frame that the printer acknowledges and
// answers; the driver polls the port for both, letting window messages run.
// The printer's variant (the MODEL key) picks the commands of a receipt.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QString>

// The settings of section 25 of FISKORA2.INI, read once at creation.
struct ImpostazioniEpsonFP
{
    bool DEBUG = false;
    bool DISPLAYON = false;
    int CLEAN_CHARS_LEVEL = 3;
    int APRI_CASSETTO = 0;     // 1: after a receipt's close; 2: after its opening
    int TIMOUT = 1;            // seconds of each wait
    int MAXRETRY = 1;
    int INTERMSGDELAY = 10;    // hundredths before every frame
    QString MODEL = QStringLiteral("FP90");
};

class clsEpsonFP : public FiscalDriver
{
public:
    static constexpr long kModello = 25;
    explicit clsEpsonFP(EcrState &stato);

    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura, const QString &LocMatricola,
                                  const QString &CodiceLotteria) override;
    long Display(const QString &M1, const QString &M2, int D) override;
    long InviaVarCourtesy(const QString &Riga) override;
    long InviaCourtesy(const QStringList &Righe) override;
    long InviaIntestazione(const QStringList &Righe) override;
    long ClearDisplay() override;
    long InviaConferma() override;
    QStringList GetOrdineTotali() override;
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaAperturaCassetto() override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long InviaTesto(const QString &Testo) override;
    long InviaRapportoTotali() override;
    long VerificaRegistratoreConnesso() override;
    QString GetSerialNo() override;
    long ImpostaReparti(const QStringList &M) override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;
    QString Query(const QString &Comando) override;
    void SetCommObj(Comm *port) override;

    // Waits for the printer's next reaction: true on its ACK, on a whole
    // answer and on the time-out; false on a NAK (acknowledged).
    bool WaitRegistratore();

    const ImpostazioniEpsonFP &Imp() const { return m_imp; }
    // 1 sent, 2 time-out, 3 ACK, 4 NAK, 5 waiting for the answer, 6 answer whole.
    long StatoScambio = 0;
    int NumSequenza = 0;
    // What came and was not consumed; after an answer, the answer from its
    // STX up to the character before its ETX.
    QByteArray BufferRicezione;

    // The non-fiscal document.
    bool NFAperto = false;
    Currency TotaleNF;
    Currency RestoNF;
    bool TotaleNFStampato = false;

private:
    long InviaComando(const QByteArray &tipo, const QByteArray &codice, const QByteArray &dati);
    long Scambio(const QByteArray &frame);
    long Risposta();
    bool ExtractReply();
    long ShowOnDisplay(const QString &M1, const QString &M2);
    void Scrivi(const QByteArray &b);
    bool FP90oFP9X() const;
    // A description or text line: cleaned at the driver's level, without
    // control bytes or frame delimiters.
    QByteArray Pulito(const QString &testo) const;
    long InviaRigaNF(float Qta, Currency Prezzo, const QByteArray &descrizione, Currency ScontoValore, float Sconto);
    long InviaTotaleNF(Currency Importo, const QString &TotType, int TotNum);

    ImpostazioniEpsonFP m_imp;
    protocollo::TrasportoSeriale m_porta;
    protocollo::Traccia m_traccia;
    bool m_inCorso = false;
};
