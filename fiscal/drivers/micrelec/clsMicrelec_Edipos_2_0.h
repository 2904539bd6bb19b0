// The driver of model 26: a Micrelec Edipos fiscal printer with RT functions
// on the serial port. Every command is one packet of "/"-ended fields that
// travels through SendComando (CAN, ENQ/ACK handshake, the frame, the
// printer's ACK and answer, our ACK); the members build the packets.
//
// The waits of an exchange let window messages run, except the wait for the
// first characters after the frame went out (at most 10 s). A second command
// started meanwhile is refused as busy, and a frame whose answer was lost is
// never sent again: only the status and reading packets are repeated.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"
#include "platform/Currency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace protocollo {
class TrasportoSeriale;
}

// The settings of section [26] of FISKORA2.INI, read once at creation.
struct ImpostazioniMicrelec
{
    int MAXRETRY = 3;
    int CLEAN_CHARS_LEVEL = 2;
    int MAXTEXTLEN = 20;
    bool DEBUG = false;
    int DELAY_ON_BUSY = 5;              // hundredths
    QString ABBINATOTNOMINALI;          // "C1R5": one-letter kinds and their totaliser
    QString ABBINATOTNOMINALIXML7;      // "CM2CS3": two-letter kinds and their totaliser
};

class clsMicrelec_Edipos_2_0 : public FiscalDriver
{
public:
    static constexpr long kModello = 26;
    // Reads the settings; a number beyond the 16-bit range throws AppError 6.
    explicit clsMicrelec_Edipos_2_0(EcrState &stato);
    ~clsMicrelec_Edipos_2_0() override;

    bool PrendeCodiceLotteria(MembroLotteria membro) const override;

    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                  const QString &CodiceLotteria) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                  const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore,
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
    bool IsRT() override;
    long InviaRigaOmaggio() override;
    long BuonoMonouso(Currency Importo) override;
    long StornoAcconto(Currency Importo) override;
    long ScontoPagare(Currency Importo) override;

    const ImpostazioniMicrelec &Impostazioni() const { return m_imp; }
    QString Matricola() const { return m_matricola; }

    // Busy answers one exchange takes before it gives up with 200.
    static constexpr int kMaxRisposteOccupato = 30;
    static constexpr int kDipartimenti = 11;

private:
    struct VoceIva
    {
        QString codice;
        Currency aliquota;
    };

    // --- The link ---
    long SendComando(const QString &pacchetto);
    long scambio(protocollo::TrasportoSeriale &porta, const QByteArray &frame, bool ripetibile);
    // The answer of a frame that went out was lost or could not be read.
    long rispostaPersa(long stato);
    bool WaitNotBusy();
    // The RT state of the printer: 0 and `rt` set, the exchange's status,
    // or 10 when the answer lacks its field.
    long leggiModoRT(bool &rt);
    std::optional<QString> campo(int indice) const;

    // --- Texts and numbers of the packets ---
    // A text from outside: cut to `limite` characters (none when < 0), then
    // without control bytes and "/".
    static QString CleanText(const QString &testo, int limite);
    QString rigaIva(int reparto) const;
    long sconto(Currency ScontoValore, float Sconto, const char *codaValore, const char *codaPercentuale);
    QString pacchettoPagamento(Currency Importo, const QString &TotType, int TotNum) const;
    long rigaRiferita(const QString &testa, Currency importo);
    long caricaTabIva();

    ImpostazioniMicrelec m_imp;
    protocollo::Traccia m_traccia;

    // Link state, of the last answer only.
    std::optional<QStringList> Risposta;
    int StatoDevice = 0;
    int StatoFiscale = 0;
    bool FlagBusy = false;
    bool FlagCarta = false;
    bool FlagErrore = false;
    bool FlagFiscale = false;
    QString m_matricola = QStringLiteral("-----------");
    bool m_inCorso = false;
    // The status the exchange running last set (-1: none yet), which a
    // failure inside it answers.
    long m_ultimoStato = -1;

    // Document state.
    std::array<VoceIva, kDipartimenti> TabIva;
    QString CodiceFiscaleCliente;
    bool ResoAperto = false;
    Currency ImportoUltimaRiga;
    long RepartoUltimaRiga = 0;
};
