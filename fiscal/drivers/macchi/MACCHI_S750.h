// The driver of model 23: an Italiana Macchi printer on the serial port.
// Each command goes in a frame with a three-digit sequence number and a
// hexadecimal XOR check; the driver then reads the port itself (the facade
// sets no receive threshold) until the printer acknowledges, answers with a
// framed reply or signals a condition with a single control byte, letting
// window messages run between reads.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QString>

namespace macchi {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char LF = 0x0A;
constexpr char CR = 0x0D;
constexpr char NAK = 0x15;
// The frame of a command: STX, the sequence number in three digits (none
// for "F"), the command, the XOR of all before it in two upper-case
// hexadecimal digits, ETX.
QByteArray Frame(int sequenza, const QByteArray &comando);
}

class MACCHI_S750 : public FiscalDriver
{
public:
    static constexpr long kModello = 23;
    explicit MACCHI_S750(EcrState &stato);

    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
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
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura, const QString &LocMatricola,
                                  const QString &CodiceLotteria) override;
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
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;
    QString Query(const QString &Comando) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;
    void SetCommObj(Comm *port) override;

    // The state, read by the tests.
    int FrameSeq = 0;
    QByteArray LastReply;
    QByteArray SerialNo;
    bool InitPending = true;
    bool NfOpen = false;
    int EotDelay = 10;
    int UnblockDelay = 60;
    int CloseType = 0;
    bool PrintDetail = false;

private:
    long ExchangeCommand(const QByteArray &testo, bool attendiRisposta = false, bool timeOutRiuscito = false);
    long Scambio(const QByteArray &testo, bool attendiRisposta, bool timeOutRiuscito);
    long Esamina(QByteArray &ricevuto, bool attendiRisposta);
    long DopoLf(QByteArray &ricevuto);
    long EnsureInit();
    long ReadSerial();
    long Sconto(float Qta, Currency Prezzo, Currency ScontoValore, float Sconto);

    protocollo::TrasportoSeriale m_porta;
    bool m_inCorso = false;
};
