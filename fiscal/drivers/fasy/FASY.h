// The driver of model 12: a Fasy register on the serial port, driven by
// keyboard sequences. Each command goes in a frame with a rolling sequence
// character and a check byte; the register answers with a single control
// byte or a framed message, read by the port's receive handler while the
// driver lets window messages run.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <memory>

class clsLogFile;

namespace fasy {

constexpr char EOT = 0x04, STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15, CAN = 0x18, SYN = 0x16, BEL = 0x07;
// The longest command a frame carries: its length byte is the length plus 47.
constexpr int kMaxComando = 208;

// The frame of `comando` with sequence character `sequenza`.
QByteArray BuildFrame(const QByteArray &comando, unsigned char sequenza);
// The lines of the log's dump of `dati`: the heading, then eight bytes a line.
QStringList RigheDump(const QString &etichetta, const QByteArray &dati);
// A number as the register reads it: 0 decimals the rounded integer; 2 or 3
// exactly that many after a decimal comma; any other count "".
QByteArray FormatNumber(double valore, int decimali);
QByteArray FormatNumber(Currency valore, int decimali);

} // namespace fasy

class FASY : public FiscalDriver
{
public:
    static constexpr long kModello = 12;
    explicit FASY(EcrState &stato);
    ~FASY() override;

    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura, const QString &LocMatricola,
                                  const QString &CodiceLotteria) override;
    long Display(const QString &M1, const QString &M2, int D) override;
    QString GetSerialNo() override;
    long InviaVarCourtesy(const QString &Riga) override;
    long InviaCourtesy(const QStringList &Righe) override;
    long InviaIntestazione(const QStringList &Righe) override;
    long InviaConferma() override;
    long PaperEndResume() override;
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
    long ClearDisplay() override;
    long ImpostaReparti(const QStringList &M) override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;
    QString Query(const QString &Comando) override;
    void SetCommObj(Comm *port) override;

    // The receive handler, run by every event of the port.
    void mvarCommObj_OnComm();

    // The state the receive handler shares with the exchange (the tests read it).
    unsigned char SeqNo = 32;
    QByteArray RxData;
    bool Awaiting = false;
    QByteArray MsgText;
    bool MsgOpen = false;
    long AnswerKind = 0;   // 4 none yet, 0 positive, 2 NAK, 1 refused, 5 message incomplete
    bool SynSeen = false;
    bool BelSeen = false;
    bool FiscalClosing = false;
    QString LastErrorText;
    bool LastDisplay = false;
    bool LogOn = false;
    int PauseCs = 1;
    std::unique_ptr<clsLogFile> FasyLog;

private:
    long SendCommand(const QByteArray &Command);
    int SendFrame(const QByteArray &Frame);
    void DumpFrame(const QString &Label, const QByteArray &Data);
    void Log(const QString &testo);
    void Scrivi(const QByteArray &b);
    void ApriLog();

    protocollo::TrasportoSeriale m_porta;
    // Only for masking the customer's code in the log.
    protocollo::Traccia m_maschere;
    QMetaObject::Connection m_ricezione;
    bool m_inCorso = false;
};
