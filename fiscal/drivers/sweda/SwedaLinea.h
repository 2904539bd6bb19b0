// The key-line link the four Sweda drivers share: one command is one line,
// "K", the key-lock letter, the keys to press and CR; the printer answers with
// CR-ended status lines that are read and classified here (EOT done, "A…"
// refused or the date error, a device error followed by a clear). Where the
// models differ on the link (the lock letters, the device-error line, the
// fixed reply wait, the hold after a daily closing, the trace) the profile
// says so; the settings are read by each model from its own section.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The results a Sweda wait adds to the facade's codes.
namespace StatoSweda {
constexpr long RipetiTotale = -1;   // device error 3: the payment is sent again
constexpr long ErroreData = -2;     // the printer refuses its date: the closing repairs it
}

// The settings of a model's section of FISKORA2.INI, read once at creation.
// A model that does not read a key keeps the value below.
struct ImpostazioniSweda
{
    int INTER_PKT_DELAY = 0;    // hundredths, after each typed number or minus key
    int INTER_MSG_DELAY = 0;    // hundredths after each command; seconds of the hold after a closing
    int EOT_DELAY = 30;         // seconds of the reply wait
    bool DEBUG = false;
    bool TO_UPPER = false;
    int CLEAN_CHARS_LEVEL = 0;
    bool GE_MODE = false;       // the tax code goes out as "CF" rather than "FC"
    int FC_MODE = 0;            // 1: the tax code waits for the first payment
    bool DISABLE_DUAL_SBTL = false;
    bool MODO_SCONTO = false;   // an amount discount on the subtotal typed as whole cents
    int FREETEXTMODE = 2;       // 1: text + "AC"; 2: "SE" + text
    bool SPACE2UNDERCORE = false;
};

// How one model's link differs from the others.
struct ProfiloSweda
{
    long modello = 0;
    // The lock letter of the sale keys, and that of the clear line.
    char chiaveVendita = 'R';
    char chiaveClear = 'R';
    // The device-error line: "DE" and one digit, or "E" and the whole code.
    bool erroreConE = false;
    // The reply wait is 30 seconds whatever EOT_DELAY says.
    bool attesaFissa = false;
    // No pause before the clear of a device error or after a failed clear.
    bool senzaPause = false;
    // After a daily closing every wait is held INTER_MSG_DELAY seconds.
    bool tenutaDopoChiusura = false;
    // Trace lines: with the date and time in front, or the text alone; the
    // model that traces only its tax code traces nothing of the link.
    bool logConData = true;
    bool logLink = true;
    // Every piece received is dumped to the trace as it comes.
    bool hexRicevuti = false;
};

class SwedaLinea : public FiscalDriver
{
public:
    SwedaLinea(EcrState &stato, const ProfiloSweda &profilo);
    ~SwedaLinea() override;

    void SetCommObj(Comm *port) override;
    Comm *CommObj() const override;
    long VerificaRegistratoreConnesso() override;
    QString GetSerialNo() override;
    long ClearDisplay() override;

    const ImpostazioniSweda &Imp() const { return m_imp; }
    const ProfiloSweda &Profilo() const { return m_profilo; }

    // The cents of an amount, digits only: 10.5 "1050", 0.05 "005", -1.5 "-150".
    static QByteArray FormatCents(Currency importo);
    // A single-precision number as text with "." and up to seven significant
    // digits, "0" in front of a leading point: 1.5 "1.5", 0.25 "0.25".
    static QByteArray TestoSingolo(float valore);

protected:
    ImpostazioniSweda m_imp;
    // The moment of construction and the connection test's latch.
    QDateTime CreatoIl;
    bool TestConcluso = false;
    // Set by the first daily closing, for the rest of the driver's life.
    bool InChiusura = false;

    // Writes one key line: "K", `chiave`, `tasti`, CR. What an earlier
    // exchange left on the line is read and dropped first, so a late answer
    // (the drawer's) is never taken for this line's.
    void Scrivi(char chiave, const QByteArray &tasti);
    // The reply to the line just written: 0, 2 (none), 10, -1, -2, 20, 30, 1.
    long WaitEot();
    long SendClear();
    // "K" + the sale lock + keys; no pause.
    long SendKeyLine(const QByteArray &tasti);
    long SendMinusKey();
    // Types a number ("KR12. " then "KR34" + key, or "KR2" + key) with at
    // most `decimali` decimals (all when < 0); `pausa`: INTER_PKT_DELAY after
    // each line.
    long SendNumber(float valore, const QByteArray &tasto, int decimali);
    long SendNumberTesto(QByteArray numero, const QByteArray &tasto, int decimali, bool pausa);
    void PauseCs(int centesimi);
    void PausaMsg() { PauseCs(m_imp.INTER_MSG_DELAY); }

    // Opens the lent port when it is closed; true when this call opened it.
    bool ApriSeChiusa();
    void Chiudi(bool apertaQui);
    // Reads and drops whatever waits on the line (bounded).
    void SvuotaIngresso();

    // Trace: a word (after the date and time, as the model traces) and a
    // line as it is, both masked. `sempre`: also on the model that traces
    // nothing of the link.
    void Log(const QString &parola, bool sempre = false);
    void LogRiga(const QString &riga);
    protocollo::Traccia &Tracce() { return m_traccia; }

    // A member that waits lets window messages run: a second member started
    // meanwhile (a second click) is refused, so no line is sent in the middle
    // of another exchange.
    template <class F>
    long Esclusivo(F &&f)
    {
        if (m_inCorso)
            return StatoEcr::Occupato;
        m_inCorso = true;
        struct Fine
        {
            bool &b;
            ~Fine() { b = false; }
        } fine{m_inCorso};
        return f();
    }

private:
    void leggi();
    long erroreDispositivo(const QByteArray &riga);
    Comm &porta() const;

    ProfiloSweda m_profilo;
    protocollo::TrasportoSeriale m_porta;
    protocollo::Traccia m_traccia;
    QByteArray RxBuffer;
    bool RispostaRicevuta = false;
    bool m_traboccato = false;
    bool m_inCorso = false;
    // A clear sent for a device error is running: a device error in its own
    // reply is classified but answered with no further clear.
    bool m_inClearDiErrore = false;
};

// Reads the keys of a model's section: texts, 16-bit integer values (a value
// that does not fit leaves the member as it was) and numeric flags.
class SezioneSweda
{
public:
    explicit SezioneSweda(long modello);
    QString testo(const QString &chiave, const char *predefinito) const;
    void intero(const QString &chiave, const char *predefinito, int &valore) const;
    // The numeric value is not 0.
    bool nonZero(const QString &chiave, const char *predefinito) const;
    // The text is exactly "1".
    bool uno(const QString &chiave, const char *predefinito) const;

private:
    QString m_sezione;
};
