// The driver of model 8: a Sfera cash register driven by keyboard emulation
// on the serial port. Each operation is a frame of key codes, a printed line
// or the serial-number request; the register answers each frame with one
// signal byte (and, for a request, an answer frame), which the receive
// handler reads while the driver's waits let window messages run. All the
// traffic goes to the driver's own log, SFERA.LOG in the user's state folder.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>

class clsLogFile;

class SFERA : public FiscalDriver
{
public:
    static constexpr long kModello = 8;
    explicit SFERA(EcrState &stato);
    ~SFERA() override;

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

    // The driver's event: a number (0 a signal of the register, 1 no answer,
    // 2 the port failed) and its text. Nothing in the program listens.
    std::function<void(int, const QString &)> Evento;

    // The log's file: SFERA.LOG in the user's state folder.
    static QString PercorsoLog();

    // What the tests read of the state.
    bool ReplyDone = false;
    int NumRetry = 0;
    bool FirstLine = false;
    // The text of the last answer frame (between its STX and ETX, without
    // its length byte and the command it repeats).
    QByteArray RxRest;
    QString SerialNo;

private:
    // What ended an attempt, as the receive handler saw it.
    enum class Segnale { Nessuno, Ack, Nak, Esc, Bel, Risposta };

    // One frame and its answer: up to three attempts, fewer when the register
    // refuses the frame. `pausa` seconds: the frame starts a long print and
    // the register is given that time instead of an awaited answer.
    // `ripetibile`: a frame that changes nothing on the register, sent again
    // when its answer does not come; any other frame is sent once only, since
    // the register may have taken it.
    long SendFrame(const QByteArray &comando, const QByteArray &dati, int pausa = 0, bool ripetibile = false);
    bool WaitReply(bool attendiRisposta);
    long esito();
    void mvarCommObj_OnComm();
    void esamina(QByteArray t);
    void scriviAck();
    void Log(const QString &riga, bool separatore = false);
    void Dump(const QByteArray &bytes);
    void evento(int numero, const QString &testo);
    long sconto(float Sconto, Currency ScontoValore, bool arrotonda, long altrimenti);
    QByteArray riga(const QByteArray &testo) const;

    std::unique_ptr<clsLogFile> SferaLog;
    protocollo::TrasportoSeriale m_porta;
    protocollo::Traccia m_traccia;   // masks the customer's code in the log
    QMetaObject::Connection m_ricezione;
    Segnale m_segnale = Segnale::Nessuno;
    bool m_inCorso = false;
    bool m_inRicezione = false;
    bool m_ricezioneRichiesta = false;
    bool m_controlloDovuto = false;   // the next byte is an answer's check
    bool m_inRisposta = false;        // inside an answer frame
    QByteArray m_corpoRisposta;
};
