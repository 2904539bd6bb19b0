// The key-code engine of the RCH registers that the host drives by pressing
// their keys remotely (models 18 and 4): the command / poll / status / EOT /
// parameter exchange on the lent serial port, the encoders that turn digits,
// amounts and text into key codes, and the receipt members built on them.
// The two models differ only in their key table and a few options (the
// profile); each model's class plugs its own in.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

namespace tasti {

constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15, EM = 0x19;

// EOT "01" STX "p" command ETX, then the XOR of STX..ETX.
QByteArray FrameComando(const QByteArray &comando);
// SOH "01" "00" STX data EM ETX, then the XOR of STX..ETX.
QByteArray FrameParametri(const QByteArray &dati);
// EOT "01" ENQ.
QByteArray FrameSondaggio();
// XOR of every byte of `b`.
char Xor(const QByteArray &b);
// Whether `risposta` matches the ten-byte status layout, as far as it goes
// (SOH "01" any "0" STX any EM ETX any).
bool SembraStato(const QByteArray &risposta);

} // namespace tasti

// The keys and options of one model. Keys are four digits each.
struct ProfiloTasti
{
    long modello;
    const char *puntoDecimale;        // in numbers
    const char *quantita;             // after the quantity digits
    const char *subtotale;
    const char *scontoPercento;
    const char *maggiorazionePercento;
    // Value discount and surcharge, the same on a row and on the subtotal.
    const char *scontoValore;
    const char *maggiorazioneValore;
    const char *primaDelReparto;      // before the department key of a row with negative quantity
    const char *cassetto;
    const char *rapporti;             // the key of the report sequences
    const char *inizioTesto;
    const char *fineTesto;
    const char *colonna10;            // column 10 of the text matrix
    // Model 18: reads its section, traces, may probe and lock the keyboard;
    // keys the comma of a number as the decimal point.
    bool completo;
    // Model 4: numbers as the plain conversion writes them (a blank before a
    // non-negative one, "." as separator), amounts always in whole cents,
    // status "H" always ready, a register that stays busy answers 60.
    bool numeriSemplici;
};

class TastiDriver : public FiscalDriver
{
public:
    TastiDriver(EcrState &stato, const ProfiloTasti &profilo);
    ~TastiDriver() override;

    // --- Link ------------------------------------------------------------
    void SetCommObj(Comm *port) override;
    Comm *CommObj() const override;
    // One command exchange; Params "" for none. 0, 1, 10, 60 or 200.
    long SendCom(const QByteArray &Command, const QByteArray &Params);
    long VerificaRegistratoreConnesso() override;
    QString GetSerialNo() override { return QString(); }
    QString Query(const QString &Comando) override;

    static QByteArray StripParity(QByteArray &Buffer);
    QByteArray EncodeDigits(const QString &Text) const;
    QByteArray EncodeAmount(Currency Amount) const;
    QByteArray EncodeText(const QString &Text) const;

    // Settings of section 18 (always off on model 4).
    bool AUTODECIMAL = false;
    bool TEST_ECR_BUSY = false;
    bool LOCK_ECR_KBD = false;
    // The last status reply received.
    QByteArray UltimoStato() const { return m_ultimoStato; }

    // --- Members -----------------------------------------------------------
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long InviaTesto(const QString &Testo) override;
    long InviaAperturaCassetto() override;
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaRapportoTotali() override;
    QStringList GetOrdineTotali() override;

    long Display(const QString &, const QString &, int) override { return 0; }
    long InviaVarCourtesy(const QString &) override { return 0; }
    long InviaCourtesy(const QStringList &) override { return 0; }
    long InviaIntestazione(const QStringList &) override { return 0; }
    long InviaConferma() override { return 0; }
    long PaperEndResume() override;
    long ClearDisplay() override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &) override;
    long InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &) override;
    long ImpostaReparti(const QStringList &) override;
    long StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) override;
    long InviaBarcodeEx(const QString &, int, bool, const QString &) override;
    long RistampaScontrino(const QDateTime &, int) override;

private:
    enum class Turno { Continua, Fine };
    // One reply window from now: `esamina` sees the receive buffer (parity
    // stripped) on every turn and ends the window; false when the window
    // passed without an end or the exchange was interrupted meanwhile.
    template <typename F>
    bool finestra(F esamina);
    long scambio(const QByteArray &Command, const QByteArray &Params);
    long verifica();
    void svuotaLinea();
    void invia(const QByteArray &b);
    void onComm();
    long esci(long esito, const char *traccia);
    void log(const QString &t) const;
    void hex(const QByteArray &b) const;

    long inviaSequenza(const QByteArray &tasti);
    QByteArray testoNumero(double valore, const char *formato) const;
    QByteArray testoQuantita(float qta) const;
    QByteArray tastiSconto(Currency ScontoValore, float Sconto) const;
    QByteArray tastiRapporto(const QByteArray &cifre) const;
    void traceEsito(const char *testo, long esito) const;

    ProfiloTasti m_profilo;
    protocollo::TrasportoSeriale m_porta;
    QMetaObject::Connection m_connessione;
    protocollo::Traccia m_traccia;

    QByteArray m_buffer;
    QByteArray m_copiaTraccia;
    QByteArray m_ultimoStato;
    long m_stato = 0;
    bool m_inCorso = false;
    bool m_interrotto = false;
    int m_occupato = 0;
    int m_tentativi = 0;

    bool m_subtotaleInSospeso = false;
    bool m_scontrinoAperto = false;
    QString m_codiceFiscale;
};
