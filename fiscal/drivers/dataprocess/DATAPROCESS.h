// The driver of model 5: a Dataprocess printer on the serial port, driven by
// numbered commands. The driver polls the port for each answer itself
// (the facade sets no receive threshold), letting window messages run
// between reads.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

// The settings of section 5 of FISKORA2.INI, read once at creation.
struct ImpostazioniDataprocess
{
    bool DEBUG = false;
    bool DISABLETEXT = false;
    int MODE = 0;               // 2: cash as command 028; 1: a cash payment of 0 pays the total
    int TIMEOUT = 10;           // seconds
    int DISABLEACK = 0;         // milliseconds; above 0, no answer is read
    int CLEAN_CHARS_LEVEL = 9;
    bool TEXT2VARCOURTESY = false;
};

class DATAPROCESS : public FiscalDriver
{
public:
    static constexpr long kModello = 5;
    explicit DATAPROCESS(EcrState &stato);
    ~DATAPROCESS() override;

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

    // What the tests read of the state.
    const ImpostazioniDataprocess &Imp() const { return m_imp; }
    int Sequenza = 0;
    bool RispostaRicevuta = false;
    QByteArray CodiceAtteso;
    int UltimoErrore = 0;
    QString MessaggioErrore;
    Currency TotaleScontrino;
    int RigaCortesia = 0;
    bool ScontrinoNonFiscale = false;
    // Received characters not yet consumed.
    QByteArray RxBuffer;

private:
    // One command and its answer: the frame goes out, then the answer is
    // awaited. A command asked for while another one waits for its answer
    // (window messages run meanwhile) is refused and nothing is sent.
    long Comando(char gruppo, int numero, const QByteArray &dati = QByteArray());
    bool SendCommand(char gruppo, int numero, const QByteArray &dati);
    long ReadReply();
    void FlushInput();
    QByteArray Leggi();
    void Scrivi(const QByteArray &b);
    // The handling of what the buffer holds: 0 or 1 when the wait is over,
    // -1 when it goes on.
    long Esamina();
    long Rifiutato();
    long NonSupportato(const char *membro, long risultato);
    // A text from outside fit for a frame, in the printer's code page.
    QByteArray Testo(const QString &testo, int limite, bool maiuscolo) const;

    ImpostazioniDataprocess m_imp;
    protocollo::TrasportoSeriale m_porta;
    protocollo::Traccia m_traccia;
    QMetaObject::Connection m_ricezione;
    bool m_inCorso = false;
};
