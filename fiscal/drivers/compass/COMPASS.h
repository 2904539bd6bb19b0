// The driver of model 13: a Compass register on the serial port, driven by
// text commands in ESC "P" ... ESC "\" frames with a hexadecimal check. Every
// command has one framed reply, read by the port's receive handler while
// the driver lets window messages run. Payments are kept per kind and sent
// together with the receipt's closing.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <array>

namespace compass {

constexpr char ESC = 0x1B, TAB = 0x09, LF = 0x0A, ENQ = 0x05, DLE = 0x10;
constexpr char FE = char(0xFE);

// ESC "P", the command, its check in two capital hexadecimal digits, ESC "\".
QByteArray BuildFrame(const QByteArray &comando);
// A description fit for a field: no field separator nor control byte, an LF
// closing it, cut to `lunghezza` bytes.
QByteArray CleanText(const QString &testo, int lunghezza);

} // namespace compass

class COMPASS : public FiscalDriver
{
public:
    static constexpr long kModello = 13;
    explicit COMPASS(EcrState &stato);
    ~COMPASS() override;

    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura, const QString &LocMatricola,
                                  const QString &CodiceLotteria) override;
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
    long ClearDisplay() override;
    long ImpostaReparti(const QStringList &M) override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;
    QString Query(const QString &Comando) override;
    void SetCommObj(Comm *port) override;

    void mvarCommObj_OnComm();

    // The state the tests read.
    QByteArray TaxCode;
    bool HeaderSent = false;
    std::array<Currency, 5> PayTotals{};   // totals 1..5 at 0..4
    QByteArray RxText;
    bool ReplyDone = false;
    long ReplyMode = 0;   // 0 full reply, 1 any data, 2 reply end only
    bool LateCheckDone = false;
    QDateTime CreatedAt;

private:
    long SendCommand(const QByteArray &Command, long modo = 0);
    // The two commands of a report, the second only after the first, then "*q".
    long Rapporto(const QByteArray &seconda);

    protocollo::TrasportoSeriale m_porta;
    protocollo::Traccia m_traccia;
    QMetaObject::Connection m_ricezione;
    bool m_inCorso = false;
};
